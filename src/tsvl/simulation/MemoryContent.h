#pragma once

#include "tsvl/hlim/supportNodes/Node_Memory.h"
#include "tsvl/state/BitVectorState.h"

namespace tsvl::sim {

/// What a memory holds during a simulation. Memories can be huge and many simulations never reach a clock edge, so
/// reads go to the node's power-on state until the first write.
class MemoryContent {
public:
    explicit MemoryContent(const hlim::Node_Memory& memory) : m_memory(memory) {}
    MemoryContent(const MemoryContent&) = delete;

    void powerOn() { m_current = m_memory.findPowerOnState(); }

    /// Null stands for a content that is all undefined.
    [[nodiscard]] const BitVectorState* read() const { return m_current; }
    [[nodiscard]] BitVectorState copy() const { return m_current ? *m_current : BitVectorState(m_memory.getSize()); }

    [[nodiscard]] BitVectorState& write() {
        if (m_current != &m_written) {
            m_written = copy();
            m_current = &m_written;
        }
        return m_written;
    }

private:
    const hlim::Node_Memory& m_memory;
    const BitVectorState* m_current = nullptr;
    BitVectorState m_written;
};

} // namespace tsvl::sim
