#pragma once

#include "tsvl/postprocessing/NodeBuilder.h"

#include <vector>

namespace tsvl::hlim {

/// Builds the logic that lets reads see the writes still travelling through a write delay.
///
/// A write that reaches the memory `s` cycles after a read was issued, at its address, replaces the read data if `s` is
/// below that write port's delay. The latest such write wins, and within a cycle the port added last. The read enable
/// plays no part.
class ReadModifyWriteHazardLogicBuilder {
public:
    struct ReadPort {
        NodePort addrInputDriver;
        /// The read data, `latency` cycles after the address. Its consumers get the corrected data.
        NodePort dataOutOutputDriver;
        size_t latency = 0;
    };

    /// The signals as they reach the memory, `latencyCompensation` cycles late.
    struct WritePort {
        NodePort addrInputDriver;
        NodePort enableInputDriver;     ///< Empty for a write in every cycle.
        NodePort enableMaskInputDriver; ///< One bit for each equal share of the data; empty for all of it.
        NodePort dataInInputDriver;
        size_t latencyCompensation = 0;
    };

    /// With `retimeLastStage`, the multiplexers that override the read data are fed straight from registers. Ring
    /// buffers need that to be lowered: those registers become their read latency.
    ReadModifyWriteHazardLogicBuilder(Circuit& circuit, Clock* clock, NodeGroup* newNodesNodeGroup,
                                      bool retimeLastStage = true)
        : m_circuit(circuit), m_clock(clock), m_build(circuit, newNodesNodeGroup), m_retimeLastStage(retimeLastStage) {}

    void addReadPort(const ReadPort& port) { m_readPorts.push_back(port); }
    void addWritePort(const WritePort& port) { m_writePorts.push_back(port); }

    /// To be called once. With `useRingBuffer` the write data waits in small memories, which get memory groups and are
    /// still to be lowered, and only its position there travels with the read.
    void build(bool useRingBuffer);

    /// `data` in as many equal words as `mask` has bits; whole if the mask is empty.
    [[nodiscard]] std::vector<NodePort> splitByMask(NodePort data, NodePort mask) const;

private:
    /// A part of the data that no mask bit divides.
    struct DataWord {
        size_t offset;
        size_t width;
    };

    /// What is known about one word of a read so far. All are empty until a write has been compared.
    struct WordStage {
        NodePort conflict;
        NodePort bypassData; ///< With a ring buffer, the position of the data in it.
        NodePort writePortIndex;
    };

    /// What a write port contributes, shared by all read ports.
    struct WriteSource {
        std::vector<NodePort> words;
        NodePort index; ///< Only where several ring buffers must be told apart.
    };

    void checkPorts() const;
    void determineDataWords();
    void prepareWriteSources();
    [[nodiscard]] std::vector<NodePort> split(NodePort data) const;

    /// For each word, whether to override it and with what, at the time of the read data.
    [[nodiscard]] std::vector<WordStage> buildOverrides(const ReadPort& rdPort) const;
    void correctReadData(NodePort readData, const std::vector<WordStage>& overrides) const;
    void retimeRegisterInFrontOf(const BaseNode& node, size_t input) const;
    void compareWithWrites(NodePort readAddress, size_t stage, std::vector<WordStage>& words) const;
    [[nodiscard]] WordStage finishWord(WordStage stage, size_t word, const ReadPort& rdPort) const;
    [[nodiscard]] NodePort maskBit(const WritePort& wrPort, const DataWord& word) const;
    [[nodiscard]] WordStage delayed(const WordStage& word, const ReadPort& rdPort) const;
    [[nodiscard]] NodePort readRingBuffers(const WordStage& stage, size_t word) const;
    [[nodiscard]] NodePort buildRingBuffer(NodePort data, NodePort readPosition) const;

    Circuit& m_circuit;
    Clock* m_clock;
    NodeBuilder m_build;
    bool m_retimeLastStage;
    std::vector<ReadPort> m_readPorts;
    std::vector<WritePort> m_writePorts;

    size_t m_maxDelay = 0;
    size_t m_totalDataWidth = 0;
    std::vector<DataWord> m_dataWords;
    std::vector<WriteSource> m_writeSources;
    NodePort m_ringWritePointer; ///< Empty without ring buffers.
};

} // namespace tsvl::hlim
