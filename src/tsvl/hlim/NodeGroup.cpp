#include "tsvl/hlim/NodeGroup.h"

#include "tsvl/hlim/InstancePattern.h"
#include "tsvl/hlim/Node.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <unordered_set>

namespace tsvl::hlim {
namespace {

struct InstanceSetting {
    InstancePattern pattern;
    utils::YamlConfigTree value;
};

/// By key, and for each key in the order of addition.
auto& instanceSettings() {
    static std::map<std::string, std::vector<InstanceSetting>, std::less<>> settings;
    return settings;
}

struct PatternSettings {
    InstancePattern pattern;
    utils::YamlConfigTree settings;
};

/// The patterns of the settings that no group's path has matched yet.
auto& unmatchedPatterns() {
    static std::vector<PatternSettings> patterns;
    return patterns;
}

/// The paths that have been tested against them.
auto& testedPaths() {
    static std::unordered_set<std::string> paths;
    return paths;
}

utils::NameLengthLimit& nameLimit() {
    static utils::NameLengthLimit names;
    return names;
}

/// A pattern that matches a group counts as read, so that a key below it that nothing reads is named, and a pattern
/// that matches no group at all is named as a whole.
void markPatternsMatching(const std::string& instancePath) {
    if (unmatchedPatterns().empty() || !testedPaths().insert(instancePath).second)
        return;
    std::vector<PatternSettings> unmatched;
    for (PatternSettings& entry : unmatchedPatterns()) {
        if (entry.pattern.matches(instancePath))
            entry.settings.markRead();
        else
            unmatched.push_back(std::move(entry));
    }
    unmatchedPatterns() = std::move(unmatched);
}

utils::YamlConfigTree findInstanceSetting(std::string_view key, const std::string& instancePath) {
    markPatternsMatching(instancePath);
    const auto candidates = instanceSettings().find(key);
    if (candidates == instanceSettings().end())
        return {};
    const std::vector<InstanceSetting>& settings = candidates->second;
    const auto first = std::ranges::find_if(
        settings, [&](const InstanceSetting& setting) { return setting.pattern.matches(instancePath); });
    if (first == settings.end())
        return {};
    first->value.markRead();
    // A later pattern that sets it too is passed over here, and if it is everywhere, it is not misspelt.
    for (auto later = std::next(first); later != settings.end(); ++later)
        if (later->pattern.matches(instancePath))
            later->value.markOverriddenBy(first->value);
    return first->value;
}

/// The names of all settings that any group may read, and what is read in those that are maps.
auto& declaredSettings() {
    static std::map<std::string, utils::ConfigKeys, std::less<>> names;
    return names;
}

utils::PropertyTree emptyMap() {
    const utils::PropertyTree tree;
    // Asking for a child makes a map, in which that child does not count until it is written to.
    std::ignore = tree[""];
    return tree;
}

} // namespace

NodeGroup::NodeGroup(Circuit& circuit, GroupType groupType)
    : m_circuit(circuit), m_groupType(groupType), m_properties(emptyMap()), m_usedSettings(emptyMap()) {}

NodeGroup::~NodeGroup() {
    while (!m_nodes.empty())
        m_nodes.back()->moveToGroup(nullptr);
}

NodeGroup* NodeGroup::addChildNodeGroup(GroupType groupType) {
    NodeGroup* child = m_children.emplace_back(std::make_unique<NodeGroup>(m_circuit, groupType)).get();
    child->m_parent = this;
    return child;
}

void NodeGroup::moveInto(NodeGroup* newParent) {
    if (newParent == m_parent)
        return;
    TSVL_CHECK(m_parent && newParent);
    TSVL_CHECK(newParent != this && !newParent->isChildOf(this));

    auto& siblings = m_parent->m_children;
    const auto self = std::ranges::find(siblings, this, &std::unique_ptr<NodeGroup>::get);
    std::swap(*self, siblings.back());
    newParent->m_children.push_back(std::move(siblings.back()));
    siblings.pop_back();

    m_parent = newParent;
    takeNextInstanceName();
}

void NodeGroup::setName(std::string name) {
    if (name == m_name)
        return;
    m_name = std::move(name);
    m_properties["name"] = m_name;
    if (m_parent)
        takeNextInstanceName();
    else if (m_instanceName.empty())
        m_instanceName = m_name;
}

void NodeGroup::takeNextInstanceName() {
    m_instanceName = m_name + std::to_string(m_parent->m_childNameCounters[m_name]++);
}

std::string NodeGroup::getInstancePath() const {
    std::string path;
    for (const NodeGroup* group = this; group->m_parent; group = group->m_parent)
        path.insert(0, '/' + group->m_instanceName);
    return path.empty() ? "/" : path;
}

NodeGroup* NodeGroup::findChild(std::string_view instanceName) const {
    const auto child = std::ranges::find(m_children, instanceName, &NodeGroup::m_instanceName);
    return child == m_children.end() ? nullptr : child->get();
}

bool NodeGroup::isChildOf(const NodeGroup* ancestor) const {
    return m_parent && (m_parent == ancestor || m_parent->isChildOf(ancestor));
}

bool NodeGroup::isEmpty(bool recursive) const {
    return m_nodes.empty() &&
           (!recursive || std::ranges::all_of(m_children, [](const auto& child) { return child->isEmpty(true); }));
}

utils::YamlConfigTree NodeGroup::config(std::string_view key) {
    TSVL_CHECK(declaredSettings().contains(key), "The setting '" + std::string(key) +
                                                     "' is read, but no SettingNames declares it, so that a run that "
                                                     "stops before the read would take it for a misspelt one.");
    utils::YamlConfigTree setting = findInstanceSetting(key, getInstancePath());
    setting.limitLookUpsTo(declaredSettings().find(key)->second);
    setting.addUsedValuesNode(m_properties[key]);
    setting.addUsedValuesNode(m_usedSettings[key]);
    return setting;
}

void NodeGroup::setConfigTree(const utils::YamlConfigTree& instances, const utils::NameLengthLimit& names) {
    nameLimit() = names;
    // A setting counts as read once a group picks it, so that one that no group picks can be told.
    for (const auto& [pattern, settings] : instances.pendingMapEntries()) {
        unmatchedPatterns().push_back({InstancePattern(pattern), settings});
        for (const auto& [key, value] : settings.pendingMapEntries())
            instanceSettings()[key].push_back({InstancePattern(pattern), value});
    }
}

NodeGroup::SettingNames::SettingNames(std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
        declaredSettings().try_emplace(std::string(name), utils::ConfigKeys::leaf());
}

NodeGroup::SettingNames::SettingNames(std::string_view name, utils::ConfigKeys keys) {
    declaredSettings().insert_or_assign(std::string(name), std::move(keys));
}

utils::ConfigKeys NodeGroup::declaredSettingKeys() {
    utils::ConfigKeys keys;
    for (const auto& [name, below] : declaredSettings())
        keys.with(name, below);
    return keys;
}

void NodeGroup::settleUndeclaredSettings() {
    for (const auto& [key, settings] : instanceSettings())
        if (!declaredSettings().contains(key))
            for (const InstanceSetting& setting : settings)
                setting.value.settle();
}

const utils::NameLengthLimit& NodeGroup::configuredNames() {
    return nameLimit();
}

void NodeGroup::clearConfigTree() {
    instanceSettings().clear();
    unmatchedPatterns().clear();
    testedPaths().clear();
    nameLimit() = {};
}

} // namespace tsvl::hlim
