/*
 * Describes a tree in which each group owns its child groups but merely points to its signal nodes
 * and its parent. Destroying a group therefore destroys the groups below it, while the nodes live
 * on without a group.
 */
#pragma once

#include "tsvl/hlim/CreationSerial.h"

#include <memory>
#include <string>
#include <vector>

namespace tsvl::hlim {

class Node_Signal;

/// A tree that collects signal nodes which belong together, apart from the node groups. Nodes join and leave through
/// `Node_Signal::moveToSignalGroup`.
class SignalGroup : public CreationSerial {
public:
    enum class GroupType : uint32_t { STRUCT, ARRAY };

    explicit SignalGroup(GroupType groupType) : m_groupType(groupType) {}
    // This also rules out moving, so the `m_parent` pointers of the children stay valid.
    SignalGroup(const SignalGroup&) = delete;
    ~SignalGroup();

    // The new group belongs to this one; the returned pointer must not be deleted.
    SignalGroup* addChildSignalGroup(GroupType groupType);
    /// Whether `ancestor` stands anywhere above this group.
    [[nodiscard]] bool isChildOf(const SignalGroup* ancestor) const;

    [[nodiscard]] const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] const std::string& getComment() const { return m_comment; }
    void setComment(std::string comment) { m_comment = std::move(comment); }

    [[nodiscard]] GroupType getGroupType() const { return m_groupType; }
    [[nodiscard]] const std::vector<Node_Signal*>& getNodes() const { return m_nodes; }
    [[nodiscard]] const std::vector<std::unique_ptr<SignalGroup>>& getChildren() const { return m_children; }
    [[nodiscard]] SignalGroup* getParent() const { return m_parent; }

private:
    friend class Node_Signal;

    std::string m_name;
    std::string m_comment;
    GroupType m_groupType;
    std::vector<Node_Signal*> m_nodes;
    std::vector<std::unique_ptr<SignalGroup>> m_children;
    // Null for a group that was not made by `addChildSignalGroup`.
    SignalGroup* m_parent = nullptr;
};

} // namespace tsvl::hlim
