#pragma once

#include "tsvl/hlim/Subnet.h"

/// The optimisation passes, each in the source file of its name. They change the graph in place, never delete a
/// referenced node, and end on any graph: a combinational loop is left for the simulator to report. A pass that takes
/// a subnet works on its nodes, adds those it creates and removes those it deletes. Nodes that a pass has only
/// bypassed go with the next `cullUnusedNodes`.
namespace tsvl::hlim {

/// Cuts zero-width signal nodes from their drivers, after folding what is computed from zero-width operands.
void disconnectZeroBitSignalNodes(Circuit& circuit);
void disconnectZeroBitOutputPins(Circuit& circuit);
/// Drops the zero-width ranges and inputs of all rewire nodes.
void optimizeRewireNodes(Circuit& circuit);

/// Removes the signal nodes without name or comment, except those that alone stand between two other nodes.
void cullUnnamedSignalNodes(Circuit& circuit);
/// Removes each signal node that repeats the name, comment and groups of the one driving it.
void cullSequentiallyDuplicatedSignalNodes(Circuit& circuit);
void cullOrphanedSignalNodes(Circuit& circuit);
/// Deletes the nodes on which nothing with side effects or a counted reference depends.
void cullUnusedNodes(Circuit& circuit, Subnet& subnet);

/// mux(NOT s; a, b) becomes mux(s; b, a).
void foldNegatedMuxSelectors(Circuit& circuit, Subnet& subnet);
void removeNoOpRewires(Circuit& circuit, Subnet& subnet);
/// Turns a multiplexer that feeds a register's output back to it into the register's enable. In simulation, an
/// undefined selector then makes the whole register undefined, also the bits on which both data inputs agree.
void foldRegisterMuxEnableLoops(Circuit& circuit, Subnet& subnet);
/// Lets any multiplexer read past one of the subnet that has the same or the opposite selector.
void mergeNestedMuxes(Circuit& circuit, Subnet& subnet);
/// Lets a consumer of a multiplexer read one of its data inputs, if all that the consumer computes is used only while
/// that input is selected.
void bypassAbsorbedMuxes(Circuit& circuit, Subnet& subnet);
void removeConstSelectMuxes(Circuit& circuit, Subnet& subnet);
/// Replaces outputs that constants decide by constants, and bypasses registers that can hold only one value.
void propagateConstants(Circuit& circuit, Subnet& subnet);

/// The multiplexer, rewire and constant passes in their proper order, then `cullUnusedNodes`.
void simplifySubnet(Circuit& circuit, Subnet& subnet);
/// `propagateConstants`, then `simplifySubnet`.
void optimizeSubnet(Circuit& circuit, Subnet& subnet);

/// Puts a signal node on every data edge between two other nodes, except those out of special-function groups.
void insertSignalNodes(Circuit& circuit);
/// Where an output is read both below and outside its group, gives the readers outside a signal node of their own.
void insertSignalsAtGroupBoundaries(Circuit& circuit);
/// Names the unnamed signal nodes after their drivers, as far as the order of the node list allows.
void inferSignalNames(Circuit& circuit);

} // namespace tsvl::hlim
