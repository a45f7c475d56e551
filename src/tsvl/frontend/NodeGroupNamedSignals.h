#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl {

/// The signal nodes of one group, without its children, that the design gave a name. It holds no references on them.
class NodeGroupNamedSignals {
public:
    explicit NodeGroupNamedSignals(hlim::NodeGroup* nodeGroup);

    [[nodiscard]] bool containsSignal(std::string_view name) const { return m_namedSignalNodes.contains(name); }
    /// In the group's order; empty for an unknown name.
    [[nodiscard]] std::span<hlim::Node_Signal* const> getSignals(std::string_view name) const;

    /// For all of these, exactly one node must have the name.
    [[nodiscard]] Bit getBit(std::string_view name) const;
    [[nodiscard]] BVec getBVec(std::string_view name) const;
    [[nodiscard]] Bit hookBitBefore(std::string_view name) const;
    [[nodiscard]] BVec hookBVecBefore(std::string_view name) const;
    [[nodiscard]] Bit hookBitAfter(std::string_view name) const;
    [[nodiscard]] BVec hookBVecAfter(std::string_view name) const;

private:
    [[nodiscard]] hlim::Node_Signal* findUnique(std::string_view name) const;

    std::map<std::string, std::vector<hlim::Node_Signal*>, std::less<>> m_namedSignalNodes;
};

} // namespace tsvl
