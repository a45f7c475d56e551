#pragma once

#include "tsvl/hlim/CreationSerial.h"

#include <span>
#include <vector>

namespace tsvl::hlim {
class BaseNode;
class MemoryGroup;
class NodeGroup;
} // namespace tsvl::hlim

/// Cuts a memory into pieces that fit a primitive. Each function takes the node group of a detected memory. The splits
/// need it lowered, with one width for all ports; their pieces are memory groups again, the children of that group.
namespace tsvl::scl::arch {

/// Whether all write ports and the registers behind all read ports run on one clock.
[[nodiscard]] bool memoryIsSingleClock(const hlim::NodeGroup* group);

/// A copy of a memory with its ports and latency registers, for a part of its content. The enables, addresses and write
/// data are still to be connected.
struct SplitMemoryGroup {
    hlim::MemoryGroup* subGroup = nullptr;
    /// From each copied node to its copy.
    hlim::SerialMap<hlim::BaseNode, hlim::BaseNode*> nodeMap;
};

/// One piece for each run of words between the ascending `splits`.
[[nodiscard]] std::vector<SplitMemoryGroup> splitMemoryByDepth(hlim::NodeGroup* group, std::span<const size_t> splits);
/// One piece for each run of a word's bits between the ascending `splits`.
[[nodiscard]] std::vector<SplitMemoryGroup> splitMemoryByWidth(hlim::NodeGroup* group, std::span<const size_t> splits);

/// Turns the group into an entity that selects one of two pieces by address bit `log2SplitDepth`, the highest one.
void splitMemoryAtAddrBitWithMux(hlim::NodeGroup* group, size_t log2SplitDepth);
/// Turns the group into an entity that spreads each word over pieces of `maxWidth` bits. The last one takes the rest.
void splitMemoryEveryNBits(hlim::NodeGroup* group, size_t maxWidth);

} // namespace tsvl::scl::arch
