#pragma once

#include "tsvl/hlim/Subnet.h"

#include <span>
#include <unordered_map>
#include <vector>

namespace tsvl::hlim {

/// A rough arrival time for every output bit of a subnet, in the abstract unit of the nodes' delay models.
class SignalDelay {
public:
    /// Lets each node estimate its outputs, drivers first. A combinational loop is an error.
    void compute(const Subnet& subnet);

    /// Whether the output belongs to the computed subnet and carries data.
    [[nodiscard]] bool contains(NodePort output) const { return m_outputDelays.contains(output); }

    /// One delay a bit, bit 0 first; valid until the next `compute`. An output that is not contained reads as zeros,
    /// which must not be written, and the empty port as an empty view.
    [[nodiscard]] std::span<float> getDelay(NodePort output);
    [[nodiscard]] std::span<const float> getDelay(NodePort output) const;

    void zero();

private:
    struct Range {
        size_t offset;
        size_t width;
    };

    void allocate(const Subnet& subnet);
    [[nodiscard]] std::span<float> zerosFor(NodePort output) const;

    /// Each longer than the one before. None is ever resized, as views of it may be in use.
    mutable std::vector<std::vector<float>> m_zeros;
    std::vector<float> m_delays;
    std::unordered_map<NodePort, Range> m_outputDelays;
};

} // namespace tsvl::hlim
