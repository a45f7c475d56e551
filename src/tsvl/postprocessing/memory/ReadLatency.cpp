/*
 * Gives a memory with a required read latency its output registers by retiming them out of the
 * surrounding logic. Where that retiming takes in the write ports, the writes are delayed
 * afterwards, and hazard logic makes up for reads that would miss a write still on its way.
 * pullUpLatencyRegisters reports the delay, which sets both the write delay and the compensation
 * in the hazard logic. Without a delay the order links stay as they are.
 */
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/postprocessing/RegisterRetiming.h"
#include "tsvl/postprocessing/memory/PortWiring.h"
#include "tsvl/postprocessing/memory/ReadModifyWriteHazardLogicBuilder.h"
#include "tsvl/postprocessing/memory/WritePortDelay.h"

#include <algorithm>

namespace tsvl::hlim {

namespace {

/// Beyond this delay, a ring buffer is cheaper than a copy of the write data in every stage.
constexpr size_t MAX_DELAY_WITHOUT_RING_BUFFER = 2;

// The first write in order has no write before it, the next has one, and so on, so the count sorts
// them. The check needs the writes to be linked still, which is no longer so once
// resolveWriteOrder has run.
std::vector<Node_MemPort*> inWriteOrder(const std::vector<MemoryGroup::WritePort>& writePorts) {
    std::vector<Node_MemPort*> sorted;
    for (const MemoryGroup::WritePort& wp : writePorts)
        sorted.push_back(wp.node);
    std::ranges::stable_sort(sorted, {}, [](const auto* port) { return port->getPrecedingWritePorts().size(); });
    if (sorted.size() > 1 && !sorted[0]->isOrderedBefore(sorted[1]))
        utils::throwInternalError(__FILE__, __LINE__,
                                  "sortedWritePorts[0].first->isOrderedBefore(sortedWritePorts[1].first)");
    return sorted;
}

// Compares the source of the clock pin and the trigger event instead of the Clock objects, so two
// clocks that share both count as one.
bool loadsAtEveryEdgeOf(const Node_Register& reg, const Clock& clock) {
    const Clock& own = *reg.getClocks()[0];
    return !reg.getNonSignalDriver(Node_Register::ENABLE).node &&
           own.getClockPinSource() == clock.getClockPinSource() && own.getTriggerEvent() == clock.getTriggerEvent();
}

} // namespace

// Nothing to do for a latency of 0, and nothing beyond the registers themselves if no retiming
// touched the writes.
void MemoryGroup::retimeRegistersIntoMemory(Circuit& circuit) {
    if (m_memory->getRequiredReadLatency() == 0)
        return;
    const size_t writeDelay = pullUpLatencyRegisters(circuit);
    if (writeDelay == 0)
        return;

    for (const WritePort& wp : m_writePorts)
        delayWritePort(circuit, getHelperGroup(), wp.node, writeDelay);
    buildHazardLogic(circuit, writeDelay);

    // The hazard logic overrides every read that meets a write, so it no longer matters which comes first.
    for (const ReadPort& rp : m_readPorts) {
        rp.node->orderAfter(nullptr);
        rp.node->moveConsumers(Node_MemPort::Outputs::orderBefore, {});
    }
}

// Retimes one register at a time until each read port has its full latency. A port that already
// has its registers is left alone. The result is how many cycles the writes have to be delayed by,
// and 0 if there are none.
size_t MemoryGroup::pullUpLatencyRegisters(Circuit& circuit) {
    SerialSet<Node_MemPort> writePorts;
    for (const WritePort& wp : m_writePorts) {
        Node_MemPort* memPort = wp.node;
        TSVL_CHECK(!memPort->isReadPort(), "Retiming for combined read and write ports not yet implemented!");
        writePorts.insert(memPort);
    }

    const size_t latency = m_memory->getRequiredReadLatency();
    size_t writeDelay = 0;
    for (ReadPort& rp : m_readPorts) {
        // One above the highest possible count, so the first round passes. At latency 2 with no
        // register found, 2 are missing against a limit of 3, and the next round must find at most
        // 1 missing. This keeps the loop from running forever.
        size_t missingBefore = latency + 1;
        while (!rp.findOutputRegisters(latency, m_nodeGroup)) {
            const size_t missing =
                std::ranges::count(rp.dedicatedReadLatencyRegisters, nullptr, &CountedNodeHandle<Node_Register>::get);
            TSVL_CHECK(missing < missingBefore,
                       "Retiming does not bring a register any closer to a read port of the " + describeMemory() + '.');
            missingBefore = missing;

            Subnet areaToBeRetimed;
            retimeBackward(circuit, writePorts, areaToBeRetimed, rp.dataOutput, /*ignoreHeldReferences=*/true,
                           /*throwOnFailure=*/true);
            // Each round that reaches into the first write port adds one cycle, so two such rounds
            // give a delay of 2 for every write port.
            if (!writePorts.empty() && areaToBeRetimed.contains(*writePorts.begin()))
                ++writeDelay;
        }
    }
    return writeDelay;
}

// Needs at least one write port, which a delay above 0 guarantees. It has to follow
// delayWritePort, as the drivers it hands to the builder are those the ports have at this point.
void MemoryGroup::buildHazardLogic(Circuit& circuit, size_t writeDelay) {
    const std::vector<Node_MemPort*> writePorts = inWriteOrder(m_writePorts);
    Clock* clock = writePorts.front()->getClocks()[0];
    ReadModifyWriteHazardLogicBuilder builder(circuit, clock, getHelperGroup());

    for (const ReadPort& rp : m_readPorts) {
        // The hazard logic counts latency in edges of the write clock. A register that skips an
        // edge or follows another clock would bring its data in a different cycle.
        for (const Node_Register* reg : rp.dedicatedReadLatencyRegisters)
            TSVL_DESIGN_CHECK(
                loadsAtEveryEdgeOf(*reg, *clock),
                "The writes to the " + describeMemory() +
                    " have to be delayed, so its read data registers can not have an enable or another clock.");
        builder.addReadPort({.addrInputDriver = addressOf(rp.node),
                             .dataOutOutputDriver = rp.dataOutput,
                             .latency = rp.dedicatedReadLatencyRegisters.size()});
    }
    for (const Node_MemPort* port : writePorts)
        builder.addWritePort({.addrInputDriver = addressOf(port),
                              .enableInputDriver = writeEnableOf(port),
                              .enableMaskInputDriver = {},
                              .dataInInputDriver = writeDataOf(port),
                              .latencyCompensation = writeDelay});

    // Delays of 1 and 2 keep the data in registers, and from 3 on the ring buffer is used.
    builder.build(/*useRingBuffer=*/writeDelay > MAX_DELAY_WITHOUT_RING_BUFFER);
}

} // namespace tsvl::hlim
