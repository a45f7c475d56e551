/*
 * Runs the subnet passes in a fixed order; constants are propagated after the rewiring, and
 * deletion comes last to collect what the other passes only bypassed.
 */
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void simplifySubnet(Circuit& circuit, Subnet& subnet) {
    mergeNestedMuxes(circuit, subnet);
    bypassAbsorbedMuxes(circuit, subnet);
    foldNegatedMuxSelectors(circuit, subnet);
    removeNoOpRewires(circuit, subnet);
    foldRegisterMuxEnableLoops(circuit, subnet);
    removeConstSelectMuxes(circuit, subnet);
    propagateConstants(circuit, subnet);
    cullUnusedNodes(circuit, subnet);
}

void optimizeSubnet(Circuit& circuit, Subnet& subnet) {
    propagateConstants(circuit, subnet);
    simplifySubnet(circuit, subnet);
}

} // namespace tsvl::hlim
