#pragma once

#include "tsvl/state/SimulationProcess.h"

namespace vigil {

class FailureLog;
struct PacketIFCore;

/// A simulation process that sees to it that each beat and replay check leaves the core, in time and paired as it came
/// in. The other verifiers only judge what does leave it, and would pass a core that has stopped.
///
/// It ends at its first failure, and must run after the processes that drive the inputs.
struct TransferVerifier {
    tsvl::SimProcess operator()() const;

    const PacketIFCore& core;
    FailureLog& failures;
};

} // namespace vigil
