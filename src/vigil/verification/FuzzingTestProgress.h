#pragma once

#include "tsvl/state/SimulatorCallbacks.h"
#include "tsvl/utils/Rational.h"

#include <iosfwd>

namespace vigil {

/// Shows how much of a run has passed, on a line that overwrites itself.
class FuzzingTestProgress : public tsvl::sim::SimulatorCallbacks {
public:
    FuzzingTestProgress(const tsvl::utils::Rational& totalTime, std::ostream& stream)
        : m_totalTime(totalTime), m_stream(stream) {}

    void onNewTick(const tsvl::utils::Rational& time) override;

private:
    tsvl::utils::Rational m_totalTime;
    std::ostream& m_stream;
    uint64_t m_numTicks = 0;
};

} // namespace vigil
