#pragma once

#include "tsvl/scl/arch/general/EmbeddedMemory.h"

namespace tsvl::scl::arch::intel {

class MemoryPrimitive;

/// What the memory kinds of Intel devices share: each gives the whole memory to one primitive.
class IntelMemory : public EmbeddedMemory {
protected:
    using EmbeddedMemory::EmbeddedMemory;

    /// Everything must run on one rising clock, and the read registers have neither reset value nor enable.
    [[nodiscard]] std::optional<Decline> declinesRetimed(const hlim::MemoryGroup& memoryGroup) const override;

    /// Tells the primitive which blocks of which device family to use.
    void setupTarget(MemoryPrimitive& primitive) const;
};

} // namespace tsvl::scl::arch::intel
