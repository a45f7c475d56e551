#pragma once

#include "generator/documentation/InterfaceSignals.h"

namespace vigil {
struct CommandOnlyCore;
struct PacketIFCore;
} // namespace vigil

namespace documentation {

/// Adds every port of the core to `signals`, and the codes of its streams to their tables. The pins are found through
/// the core's signals, so this has to precede post-processing.
void documentPorts(InterfaceSignals& signals, const vigil::PacketIFCore& core);
void documentPorts(InterfaceSignals& signals, const vigil::CommandOnlyCore& core);

} // namespace documentation
