/*
 * Runs a fixed sequence of passes that each rewrite the circuit in place for the next.
 * Optimisation runs twice: first so that memory detection sees defaults resolved and constants
 * propagated, then on what detection and mapping have left.
 */
#include "tsvl/postprocessing/DefaultPostprocessing.h"

#include "tsvl/hlim/Circuit.h"
#include "tsvl/postprocessing/AttributeFusion.h"
#include "tsvl/postprocessing/DefaultValueResolution.h"
#include "tsvl/postprocessing/TechnologyMapping.h"
#include "tsvl/postprocessing/memory/MemoryDetection.h"
#include "tsvl/postprocessing/optimization/Passes.h"

namespace tsvl::hlim {

void DefaultPostprocessing::run(Circuit& circuit) const {
    generalOptimization(circuit);
    memoryDetection(circuit);
    if (m_technologyMapping)
        m_technologyMapping->apply(circuit, circuit.getRootNodeGroup());
    else
        TechnologyMapping().apply(circuit, circuit.getRootNodeGroup());
    generalOptimization(circuit);
    // Has to follow the last optimisation, which culls unnamed signal nodes and could remove
    // signals inserted here.
    exportPreparation(circuit);
}

void DefaultPostprocessing::generalOptimization(Circuit& circuit) {
    disconnectZeroBitSignalNodes(circuit);
    disconnectZeroBitOutputPins(circuit);
    optimizeRewireNodes(circuit);

    Subnet subnet = Subnet::all(circuit);
    defaultValueResolution(circuit, subnet);
    cullUnusedNodes(circuit, subnet);
    propagateConstants(circuit, subnet);

    cullOrphanedSignalNodes(circuit);
    cullUnnamedSignalNodes(circuit);
    cullSequentiallyDuplicatedSignalNodes(circuit);

    // The three culling passes above are not handed the set, so it is gathered afresh instead of
    // being reused with nodes they may have removed.
    subnet = Subnet::all(circuit);
    simplifySubnet(circuit, subnet);
    attributeFusion(circuit);
}

void DefaultPostprocessing::memoryDetection(Circuit& circuit) {
    detectMemories(circuit);
    cullUnnamedSignalNodes(circuit);
    Subnet subnet = Subnet::all(circuit);
    cullUnusedNodes(circuit, subnet);
}

void DefaultPostprocessing::exportPreparation(Circuit& circuit) {
    insertSignalNodes(circuit);
    insertSignalsAtGroupBoundaries(circuit);
    inferSignalNames(circuit);
}

} // namespace tsvl::hlim
