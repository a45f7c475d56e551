#pragma once

#include "tsvl/hlim/Node.h"
#include "tsvl/hlim/supportNodes/MemoryStorage.h"

#include <vector>

namespace tsvl::hlim {

/// The simulation of one memory port, bound to its offsets in a state. Only the constructor looks at the graph or
/// allocates, so a compiled program builds one for each port and keeps it.
class MemPortKernel {
public:
    /// The offsets are those of the port's hooks. Only `evaluate` needs the last two.
    MemPortKernel(const Node_MemPort& port, const size_t* internalOffsets, const size_t* inputOffsets = nullptr,
                  const size_t* outputOffsets = nullptr);

    void powerOn(sim::BitVectorState& state) const;

    /// Drives the read data and latches the write. Besides the inputs, this depends on the memory's content and on
    /// what the preceding write ports have latched.
    void evaluate(sim::BitVectorState& state, const MemoryStorage& content) const;

    [[nodiscard]] bool isWritePending(const sim::BitVectorState& state) const;
    /// Carries out the latched write, if there is one. Ports that share an edge must be advanced in the order of
    /// their chain.
    void advance(const sim::BitVectorState& state, MemoryStorage& content) const;

private:
    /// Where a write port keeps the write that it will carry out at the next edge.
    struct LatchedWrite {
        size_t address = 0; ///< UNCONNECTED_OFFSET if the port needs an address and has none.
        size_t addressWidth = 0;
        size_t data = 0;
        size_t pending = 0;
        size_t wordWidth = 0;
    };

    /// False, with the state untouched, when no word is read.
    [[nodiscard]] bool read(sim::BitVectorState& state, const MemoryStorage& content) const;
    void forward(sim::BitVectorState& state, const LatchedWrite& write, uint64_t word) const;
    void latchWrite(sim::BitVectorState& state) const;
    void checkWholeWords() const;

    bool m_isWritePort;
    size_t m_memorySize;
    size_t m_numWords;
    LatchedWrite m_write;
    std::vector<LatchedWrite> m_precedingWrites; ///< Farthest first.

    size_t m_enable = UNCONNECTED_OFFSET;
    size_t m_wrEnable = UNCONNECTED_OFFSET;
    size_t m_address = UNCONNECTED_OFFSET;
    size_t m_wrData = UNCONNECTED_OFFSET;
    size_t m_rdData = UNCONNECTED_OFFSET;
};

} // namespace tsvl::hlim
