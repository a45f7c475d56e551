#pragma once

#include "tsvl/frontend/BVec.h"

#include <optional>

namespace vigil {

/// A port of a memory that the design wires by hand.
struct CoupledMemoryPort {
    tsvl::BVec address;
    std::optional<tsvl::BVec> readData{};
    std::optional<tsvl::Bit> writeEnable{};
    std::optional<tsvl::BVec> writeData{};
    /// The cycles from the address to the read data; none if they vary.
    std::optional<size_t> readLatency{};
};

/// The read data, replaced by the newest word that was written to their address while they were under way. The core
/// has no need of it: the memory passes give its memories their bypasses.
[[nodiscard]] tsvl::BVec coupleReadModifyWrite(const CoupledMemoryPort& read, const CoupledMemoryPort& write);

} // namespace vigil
