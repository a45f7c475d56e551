/*
 * Lets a read return write data that has not yet settled in the memory when the read is issued.
 * build() derives the largest write delay, cuts the data into words at the mask boundaries, and
 * runs each read address through registers, comparing it at each stage with the writes arriving
 * then. A conflict bit per word travels along, with either the data or its ring buffer position,
 * until the read data appears and a multiplexer chooses between the two. The members filled at the
 * start of build() are read by all later steps, so their order matters.
 */
#include "tsvl/postprocessing/memory/ReadModifyWriteHazardLogicBuilder.h"

#include "tsvl/hlim/coreNodes/Node_Multiplexer.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/postprocessing/RegisterRetiming.h"
#include "tsvl/postprocessing/memory/MemoryDetection.h"
#include "tsvl/postprocessing/memory/PortWiring.h"
#include "tsvl/utils/BitManipulation.h"

#include <algorithm>
#include <bit>
#include <set>

namespace tsvl::hlim {

namespace {

/// Whether one of the `latency` registers that end in `readData` has a reset value.
bool startsFromResetValue(NodePort readData, size_t latency) {
    const auto* reg = nodeCast<Node_Register>(readData.node);
    // The walk stops at the first driver that is not a register, so a reset value behind other
    // logic does not count.
    for (; reg && latency > 0;
         --latency, reg = nodeCast<Node_Register>(reg->getNonSignalDriver(Node_Register::DATA).node))
        if (reg->hasResetValue())
            return true;
    return false;
}

} // namespace

// Without a delayed write or without readers, nothing is built and the consumers stay connected as
// they are. A second call would append the same words and write sources again.
void ReadModifyWriteHazardLogicBuilder::build(bool useRingBuffer) {
    for (const WritePort& wrPort : m_writePorts)
        m_maxDelay = std::max(m_maxDelay, wrPort.latencyCompensation);
    if (m_maxDelay == 0 || m_readPorts.empty())
        return;

    m_totalDataWidth = getOutputWidth(m_readPorts.front().dataOutOutputDriver);
    checkPorts();
    determineDataWords();
    // A position is read at most m_maxDelay cycles after it was written, so m_maxDelay + 1
    // positions keep it from being overwritten too early. A delay of 4 gives bit_ceil(5) = 8
    // positions. The pointer has to exist before prepareWriteSources(), which tests it to decide
    // whether indices are needed.
    if (useRingBuffer)
        m_ringWritePointer = m_build.counter(std::bit_ceil(m_maxDelay + 1), m_clock, "ringbuffer_write_pointer");
    prepareWriteSources();

    // Read data may itself be a write's address or data, so all that reads it must exist before it is replaced.
    std::vector<std::vector<WordStage>> overrides;
    for (const ReadPort& rdPort : m_readPorts)
        overrides.push_back(buildOverrides(rdPort));
    for (size_t i = 0; i < m_readPorts.size(); ++i)
        correctReadData(m_readPorts[i].dataOutOutputDriver, overrides[i]);
}

// Word i starts at bit i * width: 32 bits under a 4-bit mask give slices at 0, 8, 16 and 24. This
// follows one mask only, whereas split() cuts at the boundaries of all write ports' masks.
std::vector<NodePort> ReadModifyWriteHazardLogicBuilder::splitByMask(NodePort data, NodePort mask) const {
    if (!mask.node)
        return {data};
    const size_t numWords = getOutputWidth(mask);
    TSVL_CHECK(numWords != 0 && getOutputWidth(data) % numWords == 0);
    const size_t width = getOutputWidth(data) / numWords;

    std::vector<NodePort> words;
    for (size_t i = 0; i < numWords; ++i)
        words.push_back(m_build.slice(
            data, i * width, width,
            "Because of (byte) enable mask of write port, extract each (byte/)word and mux individually."));
    return words;
}

void ReadModifyWriteHazardLogicBuilder::checkPorts() const {
    const size_t totalDataWidth = m_totalDataWidth;
    for (const ReadPort& rdPort : m_readPorts) {
        TSVL_DESIGN_CHECK(getOutputWidth(rdPort.dataOutOutputDriver) == totalDataWidth,
                          "The RMW hazard logic builder requires all data busses of all read ports to be the same "
                          "width.");
        // The last comparison takes place m_maxDelay - 1 cycles after the read address, and at
        // least one register follows it. The override is therefore ready after m_maxDelay cycles
        // at the earliest, and read data that appears sooner could not be corrected.
        TSVL_DESIGN_CHECK(m_maxDelay <= rdPort.latency,
                          "Writes that are delayed by " + std::to_string(m_maxDelay) +
                              " cycles can not be forwarded to a read with a latency of " +
                              std::to_string(rdPort.latency) + '.');
    }
    for (const WritePort& wrPort : m_writePorts)
        TSVL_DESIGN_CHECK(getOutputWidth(wrPort.dataInInputDriver) == totalDataWidth,
                          "The RMW hazard logic builder requires the data busses of the write ports to be the same "
                          "width as the read ports.");
}

// Collects the word boundaries of all write ports, so that each resulting word is either fully
// written or fully masked by any one port. For 24 bits with masks of 2 and 3 bits, the ends are
// 12, 24 and 8, 16, 24, which gives words of 8, 4, 4 and 8 bits.
void ReadModifyWriteHazardLogicBuilder::determineDataWords() {
    const size_t totalDataWidth = m_totalDataWidth;
    std::set<size_t> wordEnds;
    for (const WritePort& wrPort : m_writePorts) {
        const size_t numWords = wrPort.enableMaskInputDriver.node ? getOutputWidth(wrPort.enableMaskInputDriver) : 1;
        TSVL_CHECK(numWords != 0 && totalDataWidth % numWords == 0);
        for (size_t word = 1; word <= numWords; ++word)
            wordEnds.insert(word * (totalDataWidth / numWords));
    }

    // The set is sorted and free of duplicates, and each port contributes the total width as its
    // last end, so the words adjoin and cover the data exactly.
    size_t offset = 0;
    for (const size_t end : wordEnds) {
        m_dataWords.push_back({offset, end - offset});
        offset = end;
    }
}

void ReadModifyWriteHazardLogicBuilder::prepareWriteSources() {
    // A single write port gives an index width of 0 and needs no index. Three ports take 2 bits.
    const size_t indexWidth = m_ringWritePointer.node ? utils::Log2C(m_writePorts.size()) : 0;
    for (size_t i = 0; i < m_writePorts.size(); ++i)
        m_writeSources.push_back({split(m_writePorts[i].dataInInputDriver),
                                  indexWidth == 0 ? NodePort{} : m_build.constantVector(i, indexWidth)});
}

std::vector<NodePort> ReadModifyWriteHazardLogicBuilder::split(NodePort data) const {
    if (m_dataWords.size() == 1)
        return {data};
    std::vector<NodePort> words;
    for (const DataWord& word : m_dataWords)
        words.push_back(m_build.slice(data, word.offset, word.width,
                                      "Because of (byte) enable mask of write port, extract each (byte/)word"));
    return words;
}

// At stage s, the read address from s cycles ago meets the writes that reach the memory now. With
// a delay of 3, stages 0, 1 and 2 are compared, with a register between neighbours.
std::vector<ReadModifyWriteHazardLogicBuilder::WordStage>
ReadModifyWriteHazardLogicBuilder::buildOverrides(const ReadPort& rdPort) const {
    std::vector<WordStage> stages(m_dataWords.size());
    NodePort address = rdPort.addrInputDriver;
    compareWithWrites(address, 0, stages);
    for (size_t stage = 1; stage < m_maxDelay; ++stage) {
        address = m_build.delayed(address, m_clock);
        // Earlier findings advance together with the address and before the next comparison, so
        // that all signals of a stage belong to the same read.
        for (WordStage& word : stages)
            word = delayed(word, rdPort);
        compareWithWrites(address, stage, stages);
    }
    for (size_t w = 0; w < stages.size(); ++w)
        stages[w] = finishWord(stages[w], w, rdPort);
    return stages;
}

void ReadModifyWriteHazardLogicBuilder::correctReadData(NodePort readData,
                                                        const std::vector<WordStage>& overrides) const {
    // Taken before the multiplexers are built, because those read the uncorrected data too. Were
    // they among the consumers, reconnecting would feed their output back into their own input.
    const std::vector<NodePort> consumers = readData.node->getDirectlyDriven(readData.port);
    std::vector<NodePort> words = split(readData);
    for (size_t w = 0; w < words.size(); ++w)
        words[w] = m_build.select(overrides[w].conflict, words[w], overrides[w].bypassData,
                                  "If read and write addr match and read and write are enabled and write is not "
                                  "masked, forward write data to read output.");
    reconnect(consumers,
              m_build.named(m_build.join(words, "Join individual words back together"), "hazard_corrected_data"));

    // With ring buffers, finishWord() has already placed the registers behind the buffer's read
    // port, so nothing has to be moved here.
    if (m_retimeLastStage && !m_ringWritePointer.node)
        for (const NodePort word : words)
            for (const size_t input : {Node_Multiplexer::SELECTOR_PORT, Node_Multiplexer::dataPort(1)})
                retimeRegisterInFrontOf(*word.node, input);
}

void ReadModifyWriteHazardLogicBuilder::retimeRegisterInFrontOf(const BaseNode& node, size_t input) const {
    if (isNode<Node_Register>(node.getNonSignalDriver(input).node))
        return;
    Subnet area = Subnet::all(m_circuit);
    Subnet created;
    // Retiming may touch the whole circuit, not just this builder's group, so the nodes it creates
    // are collected and moved into the group afterwards.
    retimeForward(m_circuit, area, node.getDriver(input), {.ignoreHeldReferences = true, .createdNodes = &created});
    for (BaseNode* newNode : created)
        newNode->moveToGroup(m_build.getGroup());
}

void ReadModifyWriteHazardLogicBuilder::compareWithWrites(NodePort readAddress, size_t stage,
                                                          std::vector<WordStage>& words) const {
    for (size_t i = 0; i < m_writePorts.size(); ++i) {
        const WritePort& wrPort = m_writePorts[i];
        // A write with delay d that arrives s cycles after the read would have been done d - s
        // cycles before it without the delay. Only for s < d must the read see it: with d = 2,
        // that is stages 0 and 1, while at stage 2 both fall into the same cycle and the old data
        // is right.
        if (wrPort.latencyCompensation <= stage)
            continue;
        const NodePort sameAddress = m_build.equal(readAddress, wrPort.addrInputDriver, ADDRESS_COMPARE_COMMENT);
        const NodePort writesAddress = m_build.logicAnd(sameAddress, wrPort.enableInputDriver);

        for (size_t w = 0; w < words.size(); ++w) {
            const NodePort hit = m_build.logicAnd(writesAddress, maskBit(wrPort, m_dataWords[w]));
            // With a ring buffer, the current pointer stands for the data, since the buffer stores
            // this cycle's write data at that very position.
            const NodePort data = m_ringWritePointer.node ? m_ringWritePointer : m_writeSources[i].words[w];
            const std::string place = "_word_" + std::to_string(w) + "_stage_" + std::to_string(stage);

            WordStage& word = words[w];
            word.conflict = m_build.named(m_build.logicOr(word.conflict, hit), "conflict" + place);
            // A hit replaces what earlier stages and earlier ports left behind. This chain is what
            // makes the latest write win, and the port added last within a cycle.
            word.bypassData = m_build.named(m_build.select(hit, word.bypassData, data), "bypass_data" + place);
            word.writePortIndex = m_build.select(hit, word.writePortIndex, m_writeSources[i].index);
        }
    }
}

// Brings the override to the cycle of the read data. With a delay of 2 and a latency of 3, one
// register lies between the comparisons; without ring buffers, one follows here and one in the
// loop. A ring buffer with m_retimeLastStage is read first, and the loop then adds both registers
// behind it.
ReadModifyWriteHazardLogicBuilder::WordStage
ReadModifyWriteHazardLogicBuilder::finishWord(WordStage stage, size_t word, const ReadPort& rdPort) const {
    const bool usesRingBuffer = m_ringWritePointer.node != nullptr;
    const bool registerFollowsRingBuffer = usesRingBuffer && m_retimeLastStage;
    if (!registerFollowsRingBuffer)
        stage = delayed(stage, rdPort);
    // The write port index has done its work once the buffers are read, so it is dropped rather
    // than delayed further.
    if (usesRingBuffer)
        stage = {stage.conflict, readRingBuffers(stage, word), {}};

    stage.conflict = m_build.named(stage.conflict, "final_conflict_word_" + std::to_string(word));
    stage.bypassData = m_build.named(stage.bypassData, "final_override_data_word_" + std::to_string(word));
    for (size_t cycle = registerFollowsRingBuffer ? m_maxDelay - 1 : m_maxDelay; cycle < rdPort.latency; ++cycle)
        stage = delayed(stage, rdPort);
    return stage;
}

NodePort ReadModifyWriteHazardLogicBuilder::maskBit(const WritePort& wrPort, const DataWord& word) const {
    const NodePort mask = wrPort.enableMaskInputDriver;
    // Dividing the offset by the bits per mask bit finds the bit that governs the word. At offset
    // 16 of 32 bits, a 4-bit mask yields bit 2 and a 2-bit mask bit 1.
    return mask.node ? m_build.bit(mask, word.offset / (m_totalDataWidth / getOutputWidth(mask))) : NodePort{};
}

ReadModifyWriteHazardLogicBuilder::WordStage ReadModifyWriteHazardLogicBuilder::delayed(const WordStage& word,
                                                                                        const ReadPort& rdPort) const {
    // Read data that has a reset value must not be overridden at random in the first cycles.
    const NodePort noConflict =
        startsFromResetValue(rdPort.dataOutOutputDriver, rdPort.latency) ? m_build.constantBit(false) : NodePort{};
    return {m_build.delayed(word.conflict, m_clock, noConflict), m_build.delayed(word.bypassData, m_clock),
            m_build.delayed(word.writePortIndex, m_clock)};
}

NodePort ReadModifyWriteHazardLogicBuilder::readRingBuffers(const WordStage& stage, size_t word) const {
    std::vector<NodePort> candidates;
    // Each write port has its own buffer for this word, all read at the same position. The index
    // then picks the port whose write was the last to hit.
    for (const WriteSource& source : m_writeSources)
        candidates.push_back(buildRingBuffer(source.words[word], stage.bypassData));
    return m_build.mux(stage.writePortIndex, candidates, "Mux between write port overrides from each write port.");
}

// A small memory has a single read port, so every reader gets a buffer of its own.
NodePort ReadModifyWriteHazardLogicBuilder::buildRingBuffer(NodePort data, NodePort readPosition) const {
    const size_t width = getOutputWidth(data);
    auto* memory = m_build.create<Node_Memory>();
    memory->setName("read_write_hazard_bypass_ringbuffer");
    memory->setType(Node_Memory::MemType::SMALL, 1);
    // The size is in bits: 8-bit words and a 2-bit pointer give 8 << 2 = 32. The content may start
    // undefined, as a position is meant to be used only after a hit has recorded it.
    memory->setUndefinedPowerOnState(width << getOutputWidth(m_ringWritePointer));

    Node_MemPort* write = m_build.createMemoryPort(memory, width, m_ringWritePointer, m_clock);
    write->connectWrData(data);
    Node_MemPort* read = m_build.createMemoryPort(memory, width, readPosition, nullptr);
    // A last stage that reads before its register may need the data that is written in the same cycle.
    read->orderAfter(m_retimeLastStage ? write : nullptr);
    const NodePort readData = m_build.named({read, Node_MemPort::Outputs::rdData}, "ringbuffer_data");

    getOrCreateMemoryGroup(m_circuit, memory);
    return readData;
}

} // namespace tsvl::hlim
