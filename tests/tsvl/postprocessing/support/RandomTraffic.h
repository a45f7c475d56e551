#pragma once

#include "tsvl/hlim/support/GraphBuilder.h"

#include <functional>
#include <string>
#include <vector>

namespace tsvl::test {

/// A GraphBuilder with a clock and the registers that retiming tells apart.
struct ClockedGraph : GraphBuilder {
    hlim::Clock* clk = clock();

    /// Behind `stages` registers that may be retimed both ways.
    NodePort movable(NodePort data, size_t stages = 1, NodePort resetValue = {}, NodePort enable = {});
};

using GraphAction = std::function<void(ClockedGraph&)>;

/// For each cycle after reset, the bits of all outputs as text, while the inputs get seeded random values.
[[nodiscard]] std::vector<std::string> runRandomTraffic(ClockedGraph& graph, size_t cycles, uint64_t seed);

/// Builds the design twice and transforms one copy. From the first cycle on, that must give every output bit that is
/// defined in the other, and at least half of the bits must be.
void expectSameDefinedBits(const GraphAction& design, const GraphAction& transform, size_t cycles, uint64_t seed = 1);

void postprocess(ClockedGraph& graph);

} // namespace tsvl::test
