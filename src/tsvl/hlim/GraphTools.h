#pragma once

#include "tsvl/hlim/NodeKind.h"
#include "tsvl/hlim/NodePort.h"

#include <vector>

namespace tsvl::hlim {

class Clock;

/// The inputs of other than signal nodes that `output` reaches directly or through signal nodes, in the order of a
/// ForwardExploration.
[[nodiscard]] std::vector<NodePort> getNonSignalConsumers(NodePort output);

/// The first pin that carries the same value as `output` out of the design, or null. Only signal nodes are crossed.
[[nodiscard]] Node_Pin* findOutputPin(NodePort output);
/// The pin from which the value of `output` comes through signal nodes, which may be its own node, or null.
[[nodiscard]] Node_Pin* findInputPin(NodePort output);

/// The nearest registers before an input or behind an output, each once. Neither vendor primitives nor dependencies
/// are crossed, and export overrides are followed backwards on their simulation side.
[[nodiscard]] std::vector<Node_Register*> getRegistersDriving(NodePort input);
[[nodiscard]] std::vector<Node_Register*> getRegistersDrivenBy(NodePort output);

/// The one clock of the nearest registers; null if there are none or they differ. Downstream, dependencies are
/// crossed and the output's own node does not count.
[[nodiscard]] Clock* findDrivingClock(NodePort input);
[[nodiscard]] Clock* findDrivenClock(NodePort output);

/// The registers that this clock's reset reaches, also on derived clocks that share it.
[[nodiscard]] std::vector<Node_Register*> getClockedRegisters(const Clock* clock);

} // namespace tsvl::hlim
