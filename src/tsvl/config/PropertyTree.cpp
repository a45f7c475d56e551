/*
 * Keeps settings in a tree of its own and builds YAML nodes only to print it or to parse a scalar.
 * A handle points to a place and the place points to content. Writing a scalar therefore changes
 * the content for every place that shares it, while assigning a tree makes the place point to
 * other content. Look-ups create undefined children, which `children`, and through it `toYaml`,
 * leave out until something is written to them.
 */
#include "tsvl/config/PropertyTree.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <iterator>
#include <map>

namespace tsvl::utils {

using YAML::NodeType;

// Not a YAML::Node: nodes shared between several documents do not keep each other's later children alive.
struct PropertyTree::Content {
    using Child = std::pair<std::string, PropertyTree>;

    NodeType::value type = NodeType::Null;
    std::string scalar;
    std::vector<Child> children;
    /// A map can have a key for each group of a design.
    std::map<std::string, size_t, std::less<>> indexOfKey;

    // Children and index are cleared together, because the index holds positions in `children`.
    void reset(NodeType::value newType, std::string_view newScalar = {}) {
        type = newType;
        scalar = newScalar;
        children.clear();
        indexOfKey.clear();
    }
};

PropertyTree::PropertyTree() : m_place(std::make_shared<std::shared_ptr<Content>>(std::make_shared<Content>())) {}

PropertyTree PropertyTree::emptySequence() {
    const PropertyTree tree;
    tree.content().type = NodeType::Sequence;
    return tree;
}

PropertyTree PropertyTree::operator[](std::string_view key) const {
    // Even a mere look-up does this: a place that held the text "5" is an empty map afterwards.
    if (content().type != NodeType::Map)
        content().reset(NodeType::Map);

    auto& children = content().children;
    // The size before the append is the new child's position: with two children a new key gets 2.
    // For a known key `emplace` changes nothing and yields the old position.
    if (const auto [entry, isNew] = content().indexOfKey.emplace(key, children.size()); !isNew)
        return children[entry->second].second;

    // The stored child and the returned one are handles to one place, so a later write through the
    // result shows up in this tree.
    const PropertyTree child;
    child.content().type = NodeType::Undefined;
    children.emplace_back(key, child);
    return child;
}

PropertyTree& PropertyTree::operator=(const PropertyTree& other) {
    *m_place = *other.m_place;
    return *this;
}

PropertyTree& PropertyTree::operator=(std::string_view text) {
    content().reset(NodeType::Scalar, text);
    return *this;
}

void PropertyTree::push_back(const PropertyTree& element) {
    // A null or undefined place becomes a sequence here. The element is kept as a handle, so
    // `asList` needs a new one for each value.
    if (content().type == NodeType::Map || isScalar())
        throw YAML::BadPushback();
    content().type = NodeType::Sequence;
    content().children.emplace_back(std::string(), element);
}

bool PropertyTree::empty() const {
    return std::ranges::none_of(content().children, &PropertyTree::isDefined, &Content::Child::second);
}

bool PropertyTree::isDefined() const {
    return content().type != NodeType::Undefined;
}

bool PropertyTree::isScalar() const {
    return content().type == NodeType::Scalar;
}

std::vector<std::pair<std::string, PropertyTree>> PropertyTree::children() const {
    std::vector<Content::Child> defined;
    std::ranges::copy_if(content().children, std::back_inserter(defined), &PropertyTree::isDefined,
                         &Content::Child::second);
    return defined;
}

template<class T>
T PropertyTree::as() const {
    if (!isScalar())
        throw YAML::TypedBadConversion<T>(YAML::Mark::null_mark());
    return toYaml().as<T>();
}

// The template's body is visible only here, so reading another type needs its own line, or linking
// fails.
template uint64_t PropertyTree::as() const;
template bool PropertyTree::as() const;
template std::string PropertyTree::as() const;

YAML::Node PropertyTree::toYaml() const {
    if (isScalar())
        return YAML::Node(content().scalar);

    YAML::Node node(content().type);
    for (const auto& [key, child] : children()) {
        // `force_insert` does not look for an equal key, which is fine since `indexOfKey` has kept
        // the keys unique.
        if (content().type == NodeType::Map)
            node.force_insert(key, child.toYaml());
        else
            node.push_back(child.toYaml());
    }
    return node;
}

std::ostream& operator<<(std::ostream& stream, const PropertyTree& tree) {
    return stream << tree.toYaml();
}

} // namespace tsvl::utils
