#pragma once

#include "tsvl/hlim/Node.h"

#include <span>

namespace tsvl::hlim {

/// Where a delay model writes its result: output 0, for which the table must have an entry.
[[nodiscard]] std::span<float> getOutputDelays(SignalDelay& sigDelay, BaseNode& node);

/// Gives all bits of output 0 one delay.
void setOutputDelays(SignalDelay& sigDelay, BaseNode& node, float delay);

/// The delays at one input of a node. Bits that the driver lacks, or all if there is none, have delay 0.
class InputDelays {
public:
    InputDelays(SignalDelay& sigDelay, const BaseNode& node, size_t inputPort);

    [[nodiscard]] size_t getPort() const { return m_port; }
    [[nodiscard]] size_t size() const { return m_delays.size(); }
    [[nodiscard]] float operator[](size_t bit) const { return bit < m_delays.size() ? m_delays[bit] : 0.0f; }

private:
    size_t m_port;
    std::span<const float> m_delays;
};

[[nodiscard]] std::vector<InputDelays> getAllInputDelays(SignalDelay& sigDelay, const BaseNode& node);

/// The search for the slowest input bit. Of equally slow bits the one considered first wins, and `input` keeps its
/// starting value while all delays are 0.
struct SlowestBit {
    CriticalInput input;
    float delay = 0;

    void consider(const InputDelays& delays, size_t bit);
    /// The bits from 0 up, at most `count` of them.
    void considerAll(const InputDelays& delays, size_t count = SIZE_MAX);
};

/// The slowest bit of inputs 0 and 1 that lies below the width of the node's output; by default bit 0 of input 0.
[[nodiscard]] SlowestBit findSlowestOperandBit(SignalDelay& sigDelay, const BaseNode& node);

} // namespace tsvl::hlim
