#pragma once

#include "generator/documentation/Port.h"
#include "tsvl/hlim/NodeGroup.h"

#include <optional>

namespace documentation {

/// The pins that stand in for a memory of one read port and one write port.
struct ExternalMemoryPins {
    /// From the group that `findExternalInterface` gives.
    explicit ExternalMemoryPins(const tsvl::hlim::NodeGroup& interface);

    [[nodiscard]] std::vector<Port> all() const;

    std::optional<Port> readEnable;
    Port readAddress;
    Port readData;
    std::optional<Port> writeEnable;
    Port writeAddress;
    Port writeData;
};

/// The child of a memory's group that describes the pins it was replaced by; null for a memory inside the core. The
/// memory's "type" doesn't tell, as that is only what was asked for.
[[nodiscard]] const tsvl::hlim::NodeGroup* findExternalInterface(const tsvl::hlim::NodeGroup& memory);

[[nodiscard]] tsvl::BitWidth totalSizeOf(const tsvl::hlim::NodeGroup& memory);

} // namespace documentation
