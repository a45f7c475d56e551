/*
 * Turns the callbacks of a run into a trace in memory. `advanceTick` opens an event, and each
 * signal change or clock edge is then added to the latest one through `appendChange`, which also
 * makes room for the value in the trace's shared bit vector. `initialize` must have run before any
 * of these changes arrive.
 */
#include "tsvl/simulation/waveformFormats/MemoryTraceRecorder.h"

#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/Clock.h"

namespace tsvl::sim {

MemoryTraceRecorder::MemoryTraceRecorder(MemoryTrace& trace, hlim::Circuit& circuit, Simulator& simulator)
    : WaveformRecorder(circuit, simulator), m_trace(trace) {
    m_trace = {};
}

void MemoryTraceRecorder::pause() {
    TSVL_FAIL("Not implemented yet!");
}

void MemoryTraceRecorder::resume() {
    TSVL_FAIL("Not implemented yet!");
}

void MemoryTraceRecorder::onAnnotationStart(const utils::Rational& time, const std::string& id,
                                            const std::string& description) {
    m_trace.annotations[id].ranges.push_back({description, time, 0});
}

void MemoryTraceRecorder::onAnnotationEnd(const utils::Rational& time, const std::string& id) {
    constexpr std::string_view neverStarted = "Ending an annotation that never started!";
    const auto it = m_trace.annotations.find(id);
    TSVL_DESIGN_CHECK(it != m_trace.annotations.end(), neverStarted);
    TSVL_DESIGN_CHECK(!it->second.ranges.empty(), neverStarted);
    it->second.ranges.back().end = time;
}

void MemoryTraceRecorder::onClock(const hlim::Clock* clock, bool level) {
    // The map is filled in `initialize` with clocks that are their own pin source; an edge of any
    // other clock fails the check.
    const auto it = m_clock2idx.find(clock);
    TSVL_CHECK(it != m_clock2idx.end());
    const size_t offset = appendChange(it->second);
    m_trace.data.set(DefaultConfig::VALUE, offset, level);
    m_trace.data.set(DefaultConfig::DEFINED, offset, true);
}

void MemoryTraceRecorder::initialize() {
    // Added in the order of their ids to an empty list, so `signalChanged` can use an id as an
    // index into the trace.
    for (const Signal& signal : m_signals)
        m_trace.signals.push_back(
            {signal.driver, nullptr, signal.name, hlim::getOutputWidth(signal.driver), !signal.isBVec});
    for (const auto& clock : m_circuit.getClocks()) {
        // Only pins toggle. A clock that shares its parent's would be a namesake without a value.
        if (clock->getClockPinSource() != clock.get())
            continue;
        m_clock2idx[clock.get()] = m_trace.signals.size();
        m_trace.signals.push_back({{}, clock.get(), clock->getName(), 1, true});
    }
    // Opens the event that takes the initial values, as `appendChange` needs one to add to.
    advanceTick(0);
}

void MemoryTraceRecorder::signalChanged(size_t id) {
    m_trace.data.copyRange(appendChange(id), m_trackedState, m_stateRanges[id].offset, m_stateRanges[id].size);
}

void MemoryTraceRecorder::advanceTick(const utils::Rational& time) {
    m_trace.events.push_back({time, {}});
}

size_t MemoryTraceRecorder::appendChange(size_t sigIdx) {
    // Every change gets room of its own, so earlier values stay readable. The data is resized
    // before the caller writes to the returned offset.
    const size_t offset = m_bitAllocator.allocate(m_trace.signals[sigIdx].width);
    m_trace.data.resize(m_bitAllocator.getTotalSize());
    m_trace.events.back().changes.push_back({sigIdx, offset});
    return offset;
}

} // namespace tsvl::sim
