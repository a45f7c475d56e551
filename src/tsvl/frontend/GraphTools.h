#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"
#include "tsvl/state/BitVectorState.h"

/// Signals on the connections of a circuit that is already built.
namespace tsvl {

namespace internal {
inline constexpr std::string_view NOT_A_BIT = "Attempting to create Bit hook from a signal node that is not a Bit";
inline constexpr std::string_view NOT_A_BVEC = "Attempting to create BVec hook from a signal node that is not a BVec";
} // namespace internal

/// The value at a node's input. An unconnected input gives the default; without one it is a design error.
[[nodiscard]] Bit getBitBefore(hlim::NodePort input);
[[nodiscard]] Bit getBitBefore(hlim::NodePort input, const Bit& defaultValue);
[[nodiscard]] BVec getBVecBefore(hlim::NodePort input);
[[nodiscard]] BVec getBVecBefore(hlim::NodePort input, const BVec& defaultValue);

/// A hook is a signal spliced into a connection: it reads the old value, and what is assigned to it is what the
/// consumers see from then on. These affect one input; only that of a bit may be unconnected.
[[nodiscard]] Bit hookBitBefore(hlim::NodePort input);
[[nodiscard]] BVec hookBVecBefore(hlim::NodePort input);
/// These affect all consumers of an output.
[[nodiscard]] Bit hookBitAfter(hlim::NodePort output);
[[nodiscard]] BVec hookBVecAfter(hlim::NodePort output);

/// The same on port 0 of a node.
[[nodiscard]] Bit hookBitBefore(hlim::BaseNode* node);
[[nodiscard]] BVec hookBVecBefore(hlim::BaseNode* node);
[[nodiscard]] Bit hookBitAfter(hlim::BaseNode* node);
[[nodiscard]] BVec hookBVecAfter(hlim::BaseNode* node);

/// The value right after power-on, in the current design.
[[nodiscard]] sim::BitVectorState evaluateStatically(hlim::NodePort output);
[[nodiscard]] sim::BitVectorState evaluateStatically(const ElementarySignal& signal);

/// The pin that drives the signal, or that it drives, through nothing but signal nodes; null if there is none.
[[nodiscard]] hlim::Node_Pin* getInputPin(const ElementarySignal& signal);
[[nodiscard]] hlim::Node_Pin* getOutputPin(const ElementarySignal& signal);

} // namespace tsvl
