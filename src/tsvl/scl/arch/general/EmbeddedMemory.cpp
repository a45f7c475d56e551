/*
 * Holds what the kinds of embedded memory share: the choice of latency registers, the checks that
 * no kind can pass over, and the fixed sequence of a mapping. `apply` asks the general and then
 * the kind's own conditions, prepares the graph, asks once more, and lets the kind build its
 * primitives. The kind can then use `exportReadData` to connect their output to the readers of the
 * generic memory.
 */
#include "tsvl/scl/arch/general/EmbeddedMemory.h"

#include "tsvl/frontend/Clock.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/frontend/GraphTools.h"
#include "tsvl/hlim/Clock.h"
#include "tsvl/hlim/supportNodes/Node_MemPort.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/MemoryGroup.h"
#include "tsvl/scl/arch/general/MemorySignals.h"
#include "tsvl/utils/BitManipulation.h"

namespace tsvl::scl::arch {

namespace {

constexpr uint64_t PRIORITY_PER_SIZE_CATEGORY = 1000;
/// The read multiplexer behind more block RAMs than this gets a register stage of its own.
constexpr uint64_t MAX_BLOCKS_WITHOUT_OUTPUT_REGISTER = 7;

// Without a reset on the write clock, there is no phase in which the initial content could be
// written.
bool isWritableDuringReset(const hlim::MemoryGroup::WritePort& wp) {
    return wp.node->getClocks()[0]->getRegAttribs().resetType != hlim::RegisterAttributes::ResetType::NONE;
}

/// Why no kind takes the memory, or none.
std::optional<Decline> declinedByEveryKind(const hlim::MemoryGroup& memoryGroup) {
    // The order matters for the reason given: a memory of 32 bits with a port of 32 bits is
    // reported as a single word, even if its ports would rule it out as well.
    const hlim::Node_Memory* memory = memoryGroup.getMemory();
    const auto& writePorts = memoryGroup.getWritePorts();
    if (memory->getType() == hlim::Node_Memory::MemType::EXTERNAL)
        return Decline{};
    // A single word has no address for a primitive, and retiming turns its initial content into reset values.
    if (memory->getSize() <= memory->getMaxPortWidth())
        return Decline{", as it holds a single word"};
    if (memoryGroup.getReadPorts().size() != 1 || writePorts.size() > 1)
        return Decline{};
    // A memory with defined content but no write port is declined here, since nothing could fill
    // it.
    return declineUnless(!memory->hasDefinedPowerOnState() ||
                         (!writePorts.empty() && isWritableDuringReset(writePorts.front())));
}

} // namespace

EmbeddedMemory::EmbeddedMemory(const FPGADevice& device, EmbeddedMemoryDesc desc)
    : m_targetDevice(device), m_desc(std::move(desc)) {}

// Kinds of one size category get equal values, so their order is left to the list that holds them.
uint64_t EmbeddedMemory::priority() const {
    return static_cast<uint64_t>(m_desc.sizeCategory) * PRIORITY_PER_SIZE_CATEGORY;
}

MemoryCapabilities::Choice EmbeddedMemory::choiceFor(const MemoryCapabilities::Request& request) const {
    // With medium blocks of 20,000 bits and no output register of their own, 140,000 bits fill 7
    // blocks and add none, while 140,001 bits need 8 and add one. An input register then makes the
    // total latency 2.
    uint64_t outputRegs = m_desc.outputRegs;
    if (outputRegs == 0 && m_desc.sizeCategory == SizeCategory::MEDIUM &&
        utils::divideRoundingUp(request.size, m_desc.size) > MAX_BLOCKS_WITHOUT_OUTPUT_REGISTER)
        outputRegs = 1;
    return {.inputRegs = m_desc.inputRegs, .outputRegs = outputRegs, .totalReadLatency = m_desc.inputRegs + outputRegs};
}

std::optional<Decline> EmbeddedMemory::apply(hlim::NodeGroup* nodeGroup) const {
    hlim::MemoryGroup* memoryGroup = hlim::MemoryGroup::of(nodeGroup);
    if (!memoryGroup)
        return Decline{};
    if (std::optional<Decline> decline = declinedByEveryKind(*memoryGroup))
        return decline;
    if (std::optional<Decline> decline = declines(*memoryGroup))
        return decline;

    // The graph changes from here on, so a check that must leave no trace belongs above.
    hlim::Circuit& circuit = DesignScope::requireCircuit();
    memoryGroup->bypassWriteBeforeRead(circuit);
    memoryGroup->retimeRegistersIntoMemory(circuit);
    if (std::optional<Decline> decline = declinesRetimed(*memoryGroup))
        return decline;

    memoryGroup->runLoweringSteps(circuit);
    // The memory group may be gone after this call, so it must not be used again.
    buildPrimitives(*memoryGroup);
    return std::nullopt;
}

void EmbeddedMemory::exportReadData(const hlim::MemoryGroup& memoryGroup, BVec readData) const {
    const hlim::MemoryGroup::ReadPort& rp = memoryGroup.getReadPorts().front();
    // The count starts at 1 because `readData` already includes the first register. A latency of 3
    // builds two more, and a latency of 0 or 1 builds none.
    for (size_t stage = 1; stage < rp.dedicatedReadLatencyRegisters.size(); ++stage) {
        // The registers must run on the clock of the read port, not on whichever is current during
        // the mapping.
        const ClockScope clockScope{Clock(readClockOf(rp))};
        readData = buildLaterRegister(readData);
    }
    BVec hook = hookBVecAfter(rp.dataOutput);
    exportOverride(hook, readData(0, hook.size()));
}

BVec EmbeddedMemory::buildLaterRegister(const BVec& readData) const {
    return reg(readData);
}

} // namespace tsvl::scl::arch
