#pragma once

#include "tsvl/hlim/ConnectionType.h"

#include <compare>
#include <cstddef>
#include <functional>

namespace tsvl::hlim {

class BaseNode;

/// An output of a node where it names a driver, an input where it names a consumer. `NodePort{}` names nothing.
struct NodePort {
    static constexpr size_t NO_PORT = ~size_t{0};

    BaseNode* node = nullptr;
    size_t port = NO_PORT;

    bool operator==(const NodePort&) const = default;
    /// By the nodes' creation serials, then by port: a std::set or std::map of ports must not outlive their nodes.
    std::strong_ordering operator<=>(const NodePort& other) const;
};

/// All of these need `output.node` to be set.
[[nodiscard]] const ConnectionType& getOutputConnectionType(NodePort output);
[[nodiscard]] size_t getOutputWidth(NodePort output);
[[nodiscard]] bool outputIsBVec(NodePort output);
[[nodiscard]] bool outputIsDependency(NodePort output);

} // namespace tsvl::hlim

/// For look-ups only: the order of a hash container differs from run to run.
template<>
struct std::hash<tsvl::hlim::NodePort> {
    size_t operator()(const tsvl::hlim::NodePort& port) const noexcept {
        return std::hash<const void*>{}(port.node) * 31 + port.port;
    }
};
