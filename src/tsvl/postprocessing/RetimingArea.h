#pragma once

#include "tsvl/hlim/NodePort.h"
#include "tsvl/hlim/Subnet.h"

#include <string>

namespace tsvl::hlim {

class Circuit;

enum class RetimingDirection { FORWARD, BACKWARD };

/// Walks from `output` towards its drivers, collecting the nodes that a forward retiming crosses and the registers that
/// it removes. A null `area` stands for the whole circuit. Changes nothing in the graph.
bool determineAreaToRetimeForward(Circuit& circuit, const Subnet* area, NodePort output, Subnet& areaToBeRetimed,
                                  SerialSet<Node_Register>& registersToBeRemoved, bool ignoreHeldReferences,
                                  bool throwOnFailure);

/// The same towards the consumers, for a backward retiming.
bool determineAreaToRetimeBackward(Circuit& circuit, const Subnet* area, NodePort output,
                                   const SerialSet<Node_MemPort>& retimeableWritePorts, Subnet& areaToBeRetimed,
                                   SerialSet<Node_Register>& registersToBeRemoved, bool ignoreHeldReferences,
                                   bool throwOnFailure);

/// Throws the internal error of a refused retiming at `output`.
[[noreturn]] void throwRetimingError(RetimingDirection direction, NodePort output, const std::string& reason);

/// "name (type, id 7)", as retiming errors name a node.
[[nodiscard]] std::string describeWithId(const BaseNode& node);
/// `heading`, then the node's creation stack trace on lines of its own.
[[nodiscard]] std::string describeOrigin(const std::string& heading, const BaseNode& node);

} // namespace tsvl::hlim
