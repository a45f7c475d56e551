#pragma once

#include "tsvl/simulation/Operation.h"

#include <vector>

namespace tsvl::sim {

class BitVectorState;

/// The flat program: steps over the words of a state, each of which runs only after a word that it reads has changed.
///
/// Steps that have the same opcode and do not depend on each other form a batch with one word of "awake" flags. That
/// takes the choice of the opcode out of the inner loop, where the processor could not predict it.
class ExecutionBlock {
public:
    ExecutionBlock() = default;
    /// An operation of the logic phase must follow those of its phase whose results it reads. In the other phases,
    /// only the routines keep their order.
    ExecutionBlock(std::vector<Operation> operations, size_t numWords);

    /// Runs the steps of the phase that are awake.
    void run(Phase phase, BitVectorState& state);

    /// To be called after the state was written from outside.
    void wakeReadersOf(size_t word);
    void wakeAll();

private:
    /// A batch's index times 64, plus the step's place in the batch.
    using StepId = uint32_t;

    struct Step {
        uint32_t result; ///< For a routine, its index in `m_routines`.
        uint32_t firstOperand;
        uint32_t numOperands;
        uint64_t mask;
    };

    struct Batch {
        Opcode opcode;
        uint32_t firstStep;
        uint32_t numSteps;
    };

    struct RoutineStep {
        Routine routine;
        std::vector<uint32_t> results;
    };

    void addStep(Operation& operation);
    void indexReaders(size_t numWords);

    template<Opcode opcode>
    void runBatch(const Step* steps, uint64_t awake, BitVectorState& state);

    std::vector<Step> m_steps;
    std::vector<Operand> m_operands;
    std::vector<RoutineStep> m_routines;
    std::vector<Batch> m_batches;
    std::vector<uint64_t> m_awake;
    std::vector<size_t> m_firstBatch;    ///< For each phase, and one past the last.
    std::vector<uint32_t> m_firstReader; ///< For each word, and one past the last: an index into `m_readers`.
    std::vector<StepId> m_readers;
};

} // namespace tsvl::sim
