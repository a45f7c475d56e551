/*
 * Keeps the delays of all output bits in one flat array, with a map from each output to its range.
 * `compute` lays out the array first and then lets the nodes fill it in topological order, so a
 * node finds its drivers' delays finished.
 */
#include "tsvl/hlim/SignalDelay.h"

#include "tsvl/hlim/TopologicalSort.h"

#include <algorithm>
#include <bit>

namespace tsvl::hlim {

void SignalDelay::compute(const Subnet& subnet) {
    allocate(subnet);
    TopologicalSort sorter;
    for (BaseNode* node : sorter.sort(subnet, TopologicalSort::LOOPS_ARE_ERRORS))
        node->estimateSignalDelay(*this);
}

std::span<float> SignalDelay::getDelay(NodePort output) {
    const auto entry = m_outputDelays.find(output);
    if (entry == m_outputDelays.end())
        return zerosFor(output);
    return std::span(m_delays).subspan(entry->second.offset, entry->second.width);
}

std::span<const float> SignalDelay::getDelay(NodePort output) const {
    // The other overload changes nothing but the mutable `m_zeros`.
    return const_cast<SignalDelay&>(*this).getDelay(output);
}

void SignalDelay::zero() {
    std::ranges::fill(m_delays, 0.0f);
}

void SignalDelay::allocate(const Subnet& subnet) {
    m_zeros.clear();
    m_outputDelays.clear();
    size_t numBits = 0;
    for (BaseNode* node : subnet) {
        for (size_t i = 0; i < node->getNumOutputPorts(); ++i) {
            const NodePort output{node, i};
            if (outputIsDependency(output))
                continue;
            // Outputs of 8 bits and 1 bit get the offsets 0 and 8, and `numBits` ends at 9.
            m_outputDelays.emplace(output, Range{numBits, getOutputWidth(output)});
            numBits += getOutputWidth(output);
        }
    }
    m_delays.assign(numBits, 0.0f);
}

std::span<float> SignalDelay::zerosFor(NodePort output) const {
    const size_t width = output.node ? getOutputWidth(output) : 0;
    // Width 5 creates a buffer of 8, which also serves width 6; width 9 then adds one of 16.
    if (m_zeros.empty() || m_zeros.back().size() < width)
        m_zeros.emplace_back(std::bit_ceil(width), 0.0f);
    return std::span(m_zeros.back()).first(width);
}

} // namespace tsvl::hlim
