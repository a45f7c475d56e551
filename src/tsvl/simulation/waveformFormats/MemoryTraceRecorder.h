#pragma once

#include "tsvl/simulation/BitAllocator.h"
#include "tsvl/simulation/WaveformRecorder.h"
#include "tsvl/simulation/waveformFormats/MemoryTrace.h"

#include <unordered_map>

namespace tsvl::sim {

/// Records the tracked signals, the edges of all clocks and the annotations of a run. The trace grows with every
/// change, so this is for short runs.
class MemoryTraceRecorder final : public WaveformRecorder {
public:
    /// Empties `trace`, which stays with its owner and can be read without the recorder.
    MemoryTraceRecorder(MemoryTrace& trace, hlim::Circuit& circuit, Simulator& simulator);

    /// A recording cannot be interrupted yet: both throw an internal error.
    [[noreturn]] void pause();
    [[noreturn]] void resume();

    void onAnnotationStart(const utils::Rational& time, const std::string& id, const std::string& description) override;
    /// Ends the span that was started last under `id`, also if it has been ended before.
    void onAnnotationEnd(const utils::Rational& time, const std::string& id) override;
    void onClock(const hlim::Clock* clock, bool level) override;

private:
    void initialize() override;
    void signalChanged(size_t id) override;
    void advanceTick(const utils::Rational& time) override;

    /// Adds a change to the current event and returns where its value is to go.
    [[nodiscard]] size_t appendChange(size_t sigIdx);

    BitAllocator m_bitAllocator;
    MemoryTrace& m_trace;
    std::unordered_map<const hlim::Clock*, size_t> m_clock2idx;
};

} // namespace tsvl::sim
