#pragma once

#include "tsvl/hlim/NodePort.h"

namespace tsvl::sim {
class BitVectorState;
}

namespace tsvl::hlim {

/// How a register learns a reset value that is computed by logic. Evaluating that logic takes a simulator, which the
/// graph does not know, so whoever calls the simulation hooks supplies this.
class ResetValueSource {
public:
    /// The value of `driver`, the non-signal driver of a register's reset value, right after power-on. It may hold
    /// undefined bits, and need stay valid only until the next call.
    [[nodiscard]] virtual const sim::BitVectorState& getResetValue(NodePort driver) = 0;

protected:
    ~ResetValueSource() = default;
};

} // namespace tsvl::hlim
