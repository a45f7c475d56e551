#pragma once

#include "tsvl/hlim/NodePort.h"
#include "tsvl/hlim/Subnet.h"
#include "tsvl/state/BitVectorState.h"

namespace tsvl::sim {
class ReferenceSimulator;
}

namespace tsvl::hlim {

class Circuit;

/// What decides `outputs` at power-on: their driving logic, up to and including the nearest registers.
[[nodiscard]] Subnet coneUpToRegisters(const std::set<NodePort>& outputs);

/// The value of `output` right after power-on, from a simulation of its driving cone alone. Bits that power-on leaves
/// open, such as those from pins, unconnected inputs and registers without a reset value, are undefined.
[[nodiscard]] sim::BitVectorState evaluateStatically(Circuit& circuit, NodePort output);
/// The same in a given simulator, which has not compiled anything yet.
[[nodiscard]] sim::BitVectorState evaluateStatically(Circuit& circuit, NodePort output,
                                                     sim::ReferenceSimulator& simulator);

} // namespace tsvl::hlim
