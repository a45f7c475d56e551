#pragma once

#include "tsvl/hlim/NodePort.h"
#include "tsvl/hlim/Subnet.h"

namespace tsvl::hlim {

class Circuit;

struct RetimingOptions {
    /// Nodes to which counted references are held may be crossed.
    bool ignoreHeldReferences = false;
    /// A refusal throws an internal error that gives the reason, after drawing the area into the working directory.
    bool throwOnFailure = true;
    /// Receives the new registers and their reset values.
    Subnet* createdNodes = nullptr;
    /// New registers in the combinational fan-out of the output cannot be moved forward again.
    bool lockNewRegistersBehindOutput = false;
};

/// Takes the nearest registers upstream of `output` that may move forward out of the paths to it, and registers every
/// signal that leaves the logic in between. Only nodes of `area` are crossed, and the new nodes join it.
/// Returns false, with the circuit unchanged, when it is refused or there is no such register.
bool retimeForward(Circuit& circuit, Subnet& area, NodePort output, const RetimingOptions& options);

/// Removes the nearest registers downstream of `output` that may move backward, and registers every signal that enters
/// the logic in between, which it reports in `areaToBeRetimed`. A path may also end in one of `retimeableWritePorts`;
/// all writes to that memory then happen a cycle later. Only nodes of `area` are crossed, and the new nodes join it.
/// Returns false when it is refused; all that may have changed then is one more signal node behind `output`.
bool retimeBackward(Circuit& circuit, Subnet& area, const SerialSet<Node_MemPort>& retimeableWritePorts,
                    Subnet& areaToBeRetimed, NodePort output, bool ignoreHeldReferences, bool throwOnFailure,
                    Subnet* createdNodes = nullptr);
/// The same with the whole circuit for an area.
bool retimeBackward(Circuit& circuit, const SerialSet<Node_MemPort>& retimeableWritePorts, Subnet& areaToBeRetimed,
                    NodePort output, bool ignoreHeldReferences, bool throwOnFailure, Subnet* createdNodes = nullptr);

/// Cuts the longest estimated path of `subnet` in the middle by forward retiming, for as long as that succeeds.
void retimeToCriticalPath(Circuit& circuit, Subnet& subnet);

} // namespace tsvl::hlim
