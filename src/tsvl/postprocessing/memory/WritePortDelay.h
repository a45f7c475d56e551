#pragma once

#include <cstddef>

namespace tsvl::hlim {

class Circuit;
class Node_MemPort;
class NodeGroup;

/// Keeps a write port that has been retimed from writing in the first `cycles` cycles after reset, when the registers
/// before it hold nothing that the design asked to write. Registers that feed only its enable do so through their reset
/// values; a gate in `group` covers the remaining cycles.
void delayWritePort(Circuit& circuit, NodeGroup* group, Node_MemPort* writePort, size_t cycles);

} // namespace tsvl::hlim
