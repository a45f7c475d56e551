#pragma once

#include "tsvl/config/ConfigTree.h"
#include "tsvl/config/PropertyTree.h"
#include "tsvl/hlim/CreationSerial.h"
#include "tsvl/utils/StackTrace.h"
#include "tsvl/utils/Text.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::hlim {

class BaseNode;
class Circuit;

/// The base of what a group may carry for passes and components. Its classes are told apart by dynamic_cast.
class NodeGroupMetaInfo {
public:
    virtual ~NodeGroupMetaInfo() = default;
};

/// One level of the design's hierarchy. A group owns its children and its meta information, but not its nodes, which
/// join and leave through `BaseNode::moveToGroup`.
class NodeGroup : public CreationSerial {
public:
    enum class GroupType : uint32_t {
        ENTITY = 1, ///< A design unit of its own.
        AREA = 2,   ///< A named region inside an entity.
        SFU = 3     ///< A special-function unit, made for each detected memory.
    };
    using enum GroupType;

    NodeGroup(Circuit& circuit, GroupType groupType);
    NodeGroup(const NodeGroup&) = delete;
    ~NodeGroup();

    NodeGroup* addChildNodeGroup(GroupType groupType);
    /// Gives the group a new instance name there. The old parent's last child takes the freed place.
    void moveInto(NodeGroup* newParent);

    /// Below the root, also makes the instance name: `name` and a number that the parent counts up for each name.
    void setName(std::string name);
    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] const std::string& getInstanceName() const { return m_instanceName; }
    /// "/" for the root, "/outer0/inner0" two levels below it.
    [[nodiscard]] std::string getInstancePath() const;

    [[nodiscard]] const std::string& getComment() const { return m_comment; }
    void setComment(std::string comment) { m_comment = std::move(comment); }

    [[nodiscard]] GroupType getGroupType() const { return m_groupType; }
    void setGroupType(GroupType groupType) { m_groupType = groupType; }

    [[nodiscard]] const utils::StackTrace& getStackTrace() const { return m_stackTrace; }
    [[gnu::always_inline]] void recordStackTrace() { m_stackTrace.record(10, 1); }

    [[nodiscard]] Circuit& getCircuit() const { return m_circuit; }
    [[nodiscard]] NodeGroup* getParent() const { return m_parent; }
    [[nodiscard]] const std::vector<BaseNode*>& getNodes() const { return m_nodes; }
    [[nodiscard]] const std::vector<std::unique_ptr<NodeGroup>>& getChildren() const { return m_children; }

    /// Null when there is no such child.
    [[nodiscard]] NodeGroup* findChild(std::string_view instanceName) const;
    /// Whether `ancestor` stands anywhere above this group.
    [[nodiscard]] bool isChildOf(const NodeGroup* ancestor) const;
    [[nodiscard]] bool isEmpty(bool recursive) const;

    /// The name, every setting read through `config`, and whatever designs and passes add.
    [[nodiscard]] utils::PropertyTree& getProperties() { return m_properties; }
    [[nodiscard]] const utils::PropertyTree& getProperties() const { return m_properties; }
    /// Only the settings read through `config`.
    [[nodiscard]] const utils::PropertyTree& getUsedSettings() const { return m_usedSettings; }

    [[nodiscard]] NodeGroupMetaInfo* getMetaInfo() const { return m_metaInfo.get(); }
    /// Replaces the meta information.
    template<class T, class... Arguments>
    T* createMetaInfo(Arguments&&... arguments) {
        m_metaInfo = std::make_unique<T>(std::forward<Arguments>(arguments)...);
        return static_cast<T*>(m_metaInfo.get());
    }
    void dropMetaInfo() { m_metaInfo.reset(); }

    /// The setting `key` of the first pattern that sets it and matches this group's path, or an empty tree. What is
    /// read from it, defaults included, is recorded in both property trees. A `key` that no `SettingNames` declares is
    /// an internal error, and so is a look-up below it of a key that its `SettingNames` does not tell.
    [[nodiscard]] utils::YamlConfigTree config(std::string_view key);
    /// Records that the design uses `value` in place of the setting `key`, if that has been read, and warns of a
    /// configured value that differs from it, for the `reason` given.
    template<class T>
    void overrideSetting(std::string_view key, const T& value, std::string_view reason) {
        utils::PropertyTree used;
        used = value;
        if (const utils::PropertyTree recorded = m_usedSettings[key];
            recorded.isDefined() && recorded.as<std::string>("") != used.as<std::string>())
            config(key).replaceBy(value, reason);
    }
    /// Adds a map from instance-path patterns to settings to those that all groups of the process look up. A name that
    /// one of them gives a part of the design has to keep within `names`.
    static void setConfigTree(const utils::YamlConfigTree& instances, const utils::NameLengthLimit& names = {});
    /// What `setConfigTree` was last told of the names that the settings give.
    [[nodiscard]] static const utils::NameLengthLimit& configuredNames();
    /// Forgets what `setConfigTree` has added.
    static void clearConfigTree();

    /// Names settings that groups read through `config`: one at namespace scope in each file that reads them, or that
    /// defines the constant that they are read by. Being static, they are all known before the first group reads.
    struct SettingNames {
        /// Settings that are read whole, as numbers, texts or lists.
        SettingNames(std::initializer_list<std::string_view> names);
        /// A setting that is a map, and what is read in it.
        SettingNames(std::string_view name, utils::ConfigKeys keys);
    };
    /// What any group may read under one instance pattern: the names that `SettingNames` declare.
    [[nodiscard]] static utils::ConfigKeys declaredSettingKeys();
    /// Counts the settings under names that no `SettingNames` declares as read to their end, so that a run that stops
    /// early can tell them, while a declared one may yet be read by a group that is still to come.
    static void settleUndeclaredSettings();

private:
    friend class BaseNode;

    void takeNextInstanceName();

    Circuit& m_circuit;
    std::string m_name;
    std::string m_instanceName;
    std::string m_comment;
    GroupType m_groupType;
    utils::PropertyTree m_properties;
    utils::PropertyTree m_usedSettings;
    std::map<std::string, size_t> m_childNameCounters;
    std::vector<BaseNode*> m_nodes;
    std::vector<std::unique_ptr<NodeGroup>> m_children;
    NodeGroup* m_parent = nullptr;
    utils::StackTrace m_stackTrace;
    std::unique_ptr<NodeGroupMetaInfo> m_metaInfo;
};

} // namespace tsvl::hlim
