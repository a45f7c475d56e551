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
    /// A run of entries in one of the tables below.
    struct Range {
        uint32_t first = 0;
        uint32_t size = 0;
    };

    struct Step {
        uint32_t result; ///< For a routine, its index in `m_routines`.
        Range operands;
        Range readers;
        uint64_t mask;
    };

    struct Batch {
        Opcode opcode;
        Range steps;
    };

    /// Those steps of one batch that read a word.
    struct Readers {
        size_t batch;
        uint64_t steps;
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
    std::vector<uint64_t> m_awake;    ///< For each batch.
    std::vector<size_t> m_firstBatch; ///< For each phase, and one past the last.
    std::vector<Readers> m_readers;
    std::vector<Range> m_readersOfWord;
};

} // namespace tsvl::sim
