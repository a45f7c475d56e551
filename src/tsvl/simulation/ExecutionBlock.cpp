/*
 * Turns a list of operations into batches of at most 64 steps and runs them only where an input
 * has changed. The constructor sorts the operations by phase, depth and opcode, copies them into
 * flat tables and then indexes which steps read which word. The batches of one phase run in
 * ascending order, and a step that changes its result sets flags in `m_awake` for the steps that
 * read it. Nothing is awake after construction, so steps have to be woken before `run()` does any
 * work.
 */
#include "tsvl/simulation/ExecutionBlock.h"

#include "tsvl/simulation/OperationKernels.h"
#include "tsvl/state/BitVectorState.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <span>

namespace tsvl::sim {

namespace {

constexpr size_t BATCH_SIZE = 64;

/// Operations with equal keys may share a batch, and ascending keys are a valid order of execution.
struct BatchKey {
    Phase phase;
    size_t depth;
    Opcode opcode;

    auto operator<=>(const BatchKey&) const = default;
};

std::vector<BatchKey> findBatchKeys(const std::vector<Operation>& operations, size_t numWords) {
    std::vector<size_t> depthOfWord(numWords);
    std::vector<BatchKey> keys;
    for (const Operation& operation : operations) {
        // Outside the logic phase the depth stays 0, so those operations are grouped by opcode
        // alone. In the logic phase an operation lies one deeper than its deepest driver: if a
        // word was written at depth 2, its readers are at depth 3 or more.
        size_t depth = 0;
        if (operation.phase == LOGIC_PHASE) {
            for (const Operand& operand : operation.operands)
                depth = std::max(depth, depthOfWord[operand.word]);
            for (const uint32_t word : operation.results)
                depthOfWord[word] = depth + 1;
        }
        keys.push_back({operation.phase, depth, operation.opcode});
    }
    return keys;
}

template<class T>
std::span<const T> entries(const T* table, auto range) {
    return {table + range.first, range.size};
}

} // namespace

ExecutionBlock::ExecutionBlock(std::vector<Operation> operations, size_t numWords) {
    const std::vector<BatchKey> keys = findBatchKeys(operations, numWords);
    std::vector<size_t> order(operations.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort has to be stable, since routines of one phase and depth share a key and must keep
    // their order.
    std::ranges::stable_sort(order, {}, [&](size_t index) { return keys[index]; });

    const BatchKey* openKey = nullptr;
    for (const size_t index : order) {
        const BatchKey& key = keys[index];
        // Takes effect only at the first operation of a phase and also fills in phases that were
        // skipped. With three batches in phase 0 and the next operation in phase 2, the table
        // becomes 0, 3, 3, which leaves phase 1 empty.
        m_firstBatch.resize(key.phase + 1, m_batches.size());
        if (!openKey || key != *openKey || m_batches.back().steps.size == BATCH_SIZE)
            m_batches.push_back({key.opcode, {uint32_t(m_steps.size()), 0}});
        openKey = &key;
        addStep(operations[index]);
    }
    m_firstBatch.push_back(m_batches.size());
    TSVL_CHECK(std::max(m_operands.size(), numWords) < UINT32_MAX, "The circuit is too large to simulate!");

    m_awake.resize(m_batches.size());
    indexReaders(numWords);
}

// Appends to the batch opened last, so there must be one. The routine and its results are moved
// out of the operation, which therefore can be added only once.
void ExecutionBlock::addStep(Operation& operation) {
    const bool isRoutine = operation.opcode == Opcode::ROUTINE;
    m_steps.push_back({.result = isRoutine ? uint32_t(m_routines.size()) : operation.results.front(),
                       .operands = {uint32_t(m_operands.size()), uint32_t(operation.operands.size())},
                       .readers = {},
                       .mask = operation.mask});
    m_operands.insert(m_operands.end(), operation.operands.begin(), operation.operands.end());
    if (isRoutine)
        m_routines.push_back({std::move(operation.routine), std::move(operation.results)});
    ++m_batches.back().steps.size;
}

void ExecutionBlock::indexReaders(size_t numWords) {
    std::vector<std::vector<Readers>> readersOfWord(numWords);
    for (size_t batch = 0; batch < m_batches.size(); ++batch) {
        uint64_t flag = 1;
        for (const Step& step : entries(m_steps.data(), m_batches[batch].steps)) {
            for (const Operand& operand : entries(m_operands.data(), step.operands)) {
                std::vector<Readers>& readers = readersOfWord[operand.word];
                // Batches are visited in ascending order, so an entry for this batch can only be
                // the last one. A word read by steps 0 and 2 of batch 4 gets the single entry {4,
                // 0b101}.
                if (readers.empty() || readers.back().batch != batch)
                    readers.push_back({batch, 0});
                readers.back().steps |= flag;
            }
            flag <<= 1;
        }
    }

    for (const std::vector<Readers>& readers : readersOfWord) {
        m_readersOfWord.push_back({uint32_t(m_readers.size()), uint32_t(readers.size())});
        m_readers.insert(m_readers.end(), readers.begin(), readers.end());
    }
    // Each step gets its own copy of the range, which saves the inner loop a lookup by word.
    // Routines are left out because their `result` is an index into `m_routines`, not a word.
    for (const auto& [opcode, range] : m_batches)
        if (opcode != Opcode::ROUTINE)
            for (Step& step : std::span(m_steps).subspan(range.first, range.size))
                step.readers = m_readersOfWord[step.result];
}

void ExecutionBlock::wakeReadersOf(size_t word) {
    for (const Readers& readers : entries(m_readers.data(), m_readersOfWord[word]))
        m_awake[readers.batch] |= readers.steps;
}

void ExecutionBlock::wakeAll() {
    for (size_t batch = 0; batch < m_batches.size(); ++batch)
        m_awake[batch] = utils::bitMask(m_batches[batch].steps.size);
}

template<Opcode opcode>
void ExecutionBlock::runBatch(const Step* steps, uint64_t awake, BitVectorState& state) {
    const StateWords words{state.data(DefaultConfig::VALUE), state.data(DefaultConfig::DEFINED)};
    for (; awake != 0; awake &= awake - 1) {
        const Step& step = steps[std::countr_zero(awake)];
        const Word previous = words.load(step.result);
        const Word result = compute<opcode>(words, entries(m_operands.data(), step.operands), step.mask, previous);
        words.store(step.result, result);

        // Whether a result changes is as good as random, so a mask is cheaper than a branch.
        const uint64_t changed =
            -uint64_t(((result.value ^ previous.value) | (result.defined ^ previous.defined)) != 0);
        for (const Readers& readers : entries(m_readers.data(), step.readers))
            m_awake[readers.batch] |= readers.steps & changed;
    }
}

// A routine tells by its return value whether it changed anything. If so, the readers of all its
// results are woken without a comparison.
template<>
void ExecutionBlock::runBatch<Opcode::ROUTINE>(const Step* steps, uint64_t awake, BitVectorState&) {
    for (; awake != 0; awake &= awake - 1)
        if (const RoutineStep& step = m_routines[steps[std::countr_zero(awake)].result]; step.routine())
            for (const uint32_t word : step.results)
                wakeReadersOf(word);
}

void ExecutionBlock::run(Phase phase, BitVectorState& state) {
    // The table is indexed by opcode, so the opcodes have to count up from 0 without gaps and end
    // with `COUNT`.
    static constexpr auto runners = []<size_t... opcodes>(std::index_sequence<opcodes...>) {
        return std::array{&ExecutionBlock::runBatch<Opcode(opcodes)>...};
    }
    (std::make_index_sequence<size_t(Opcode::COUNT)>());

    // Phases after the last one that has steps are not in the table.
    if (phase + 1 >= m_firstBatch.size())
        return;
    uint64_t* awake = m_awake.data();
    // A step may wake a later batch of this phase, which the same pass then still reaches. Flags
    // set for other phases wait for their next run. The flags of a batch are cleared before it
    // runs, not after, or a step that wakes its own batch, such as a register that reads its own
    // output, would lose that flag.
    for (size_t index = m_firstBatch[phase], end = m_firstBatch[phase + 1]; index < end; ++index) {
        if (awake[index] != 0) {
            const Batch& batch = m_batches[index];
            (this->*runners[size_t(batch.opcode)])(&m_steps[batch.steps.first], std::exchange(awake[index], 0), state);
        }
    }
}

} // namespace tsvl::sim
