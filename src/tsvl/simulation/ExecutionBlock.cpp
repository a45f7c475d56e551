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

} // namespace

ExecutionBlock::ExecutionBlock(std::vector<Operation> operations, size_t numWords) {
    const std::vector<BatchKey> keys = findBatchKeys(operations, numWords);
    std::vector<size_t> order(operations.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [&](size_t index) { return keys[index]; });

    const BatchKey* openKey = nullptr;
    for (const size_t index : order) {
        const BatchKey& key = keys[index];
        m_firstBatch.resize(key.phase + 1, m_batches.size());
        if (!openKey || key != *openKey || m_batches.back().numSteps == BATCH_SIZE)
            m_batches.push_back({key.opcode, uint32_t(m_steps.size()), 0});
        openKey = &key;
        addStep(operations[index]);
    }
    m_firstBatch.push_back(m_batches.size());
    TSVL_CHECK(std::max({m_batches.size() * BATCH_SIZE, m_operands.size(), numWords}) < UINT32_MAX,
               "The circuit is too large to simulate!");

    m_awake.resize(m_batches.size());
    indexReaders(numWords);
}

void ExecutionBlock::addStep(Operation& operation) {
    const bool isRoutine = operation.opcode == Opcode::ROUTINE;
    m_steps.push_back({.result = isRoutine ? uint32_t(m_routines.size()) : operation.results.front(),
                       .firstOperand = uint32_t(m_operands.size()),
                       .numOperands = uint32_t(operation.operands.size()),
                       .mask = operation.mask});
    m_operands.insert(m_operands.end(), operation.operands.begin(), operation.operands.end());
    if (isRoutine)
        m_routines.push_back({std::move(operation.routine), std::move(operation.results)});
    ++m_batches.back().numSteps;
}

void ExecutionBlock::indexReaders(size_t numWords) {
    std::vector<std::pair<uint32_t, StepId>> reads;
    for (size_t batch = 0; batch < m_batches.size(); ++batch) {
        for (size_t place = 0; place < m_batches[batch].numSteps; ++place) {
            const Step& step = m_steps[m_batches[batch].firstStep + place];
            for (const Operand& operand : std::span(m_operands).subspan(step.firstOperand, step.numOperands))
                reads.emplace_back(operand.word, batch * BATCH_SIZE + place);
        }
    }
    std::ranges::sort(reads);
    reads.erase(std::ranges::unique(reads).begin(), reads.end());

    for (const auto& [word, reader] : reads) {
        m_firstReader.resize(word + 1, m_readers.size());
        m_readers.push_back(reader);
    }
    m_firstReader.resize(numWords + 1, m_readers.size());
}

void ExecutionBlock::wakeReadersOf(size_t word) {
    for (uint32_t index = m_firstReader[word]; index < m_firstReader[word + 1]; ++index)
        m_awake[m_readers[index] / BATCH_SIZE] |= uint64_t{1} << m_readers[index] % BATCH_SIZE;
}

void ExecutionBlock::wakeAll() {
    for (size_t batch = 0; batch < m_batches.size(); ++batch)
        m_awake[batch] = utils::bitMask(m_batches[batch].numSteps);
}

template<Opcode opcode>
void ExecutionBlock::runBatch(const Step* steps, uint64_t awake, BitVectorState& state) {
    const StateWords words{state.data(DefaultConfig::VALUE), state.data(DefaultConfig::DEFINED)};
    for (; awake != 0; awake &= awake - 1) {
        const Step& step = steps[std::countr_zero(awake)];
        if constexpr (opcode == Opcode::ROUTINE) {
            if (const RoutineStep& call = m_routines[step.result]; call.routine())
                for (const uint32_t word : call.results)
                    wakeReadersOf(word);
        } else {
            const Word previous = words.load(step.result);
            const Word result =
                compute<opcode>(words, {m_operands.data() + step.firstOperand, step.numOperands}, step.mask, previous);
            if (result != previous) {
                words.store(step.result, result);
                wakeReadersOf(step.result);
            }
        }
    }
}

void ExecutionBlock::run(Phase phase, BitVectorState& state) {
    static constexpr auto runners = []<size_t... opcodes>(std::index_sequence<opcodes...>) {
        return std::array{&ExecutionBlock::runBatch<Opcode(opcodes)>...};
    }(std::make_index_sequence<size_t(Opcode::COUNT)>());

    if (phase + 1 >= m_firstBatch.size())
        return;
    uint64_t* awake = m_awake.data();
    for (size_t index = m_firstBatch[phase], end = m_firstBatch[phase + 1]; index < end; ++index) {
        if (awake[index] != 0) {
            const Batch& batch = m_batches[index];
            (this->*runners[size_t(batch.opcode)])(&m_steps[batch.firstStep], std::exchange(awake[index], 0), state);
        }
    }
}

} // namespace tsvl::sim
