#pragma once

#include "tsvl/hlim/supportNodes/MemoryStorage.h"
#include "tsvl/hlim/supportNodes/Node_Memory.h"

#include <map>

namespace tsvl::sim {

/// What a memory holds during a simulation. Memories can be huge, and most simulations write a few words or none. So
/// only the pages that were written are stored, and the others are read from the node's power-on state.
class MemoryContent final : public hlim::MemoryStorage {
public:
    explicit MemoryContent(const hlim::Node_Memory& memory) : m_memory(memory) {}
    MemoryContent(const MemoryContent&) = delete;

    void powerOn();

    void read(size_t start, size_t size, BitVectorState& state, size_t offset) const override;
    void write(size_t start, size_t size, const BitVectorState& state, size_t offset) override;
    void invalidate() override;

    /// The whole memory.
    [[nodiscard]] BitVectorState copy() const;

private:
    void readPowerOnState(size_t start, size_t size, BitVectorState& state, size_t offset) const;
    BitVectorState& storePage(size_t firstBit);

    const hlim::Node_Memory& m_memory;
    const BitVectorState* m_powerOnState = nullptr; ///< Null stands for one that is all undefined.
    std::map<size_t, BitVectorState> m_pages;       ///< By their first bit.
};

} // namespace tsvl::sim
