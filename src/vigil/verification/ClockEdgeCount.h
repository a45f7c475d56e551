#pragma once

#include "tsvl/state/SimulatorCallbacks.h"

#include <cstdint>

namespace vigil {

/// Counts the edges of one clock in a simulation: a run in which it never ticked has checked nothing.
class ClockEdgeCount final : public tsvl::sim::SimulatorCallbacks {
public:
    explicit ClockEdgeCount(const tsvl::hlim::Clock* clock) : m_clock(clock) {}

    void onClock(const tsvl::hlim::Clock* clock, bool) override { m_edges += clock == m_clock; }

    [[nodiscard]] uint64_t get() const { return m_edges; }

private:
    const tsvl::hlim::Clock* m_clock;
    uint64_t m_edges = 0;
};

} // namespace vigil
