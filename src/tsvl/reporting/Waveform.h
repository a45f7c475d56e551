#pragma once

#include "tsvl/reporting/Float.h"

#include <string_view>
#include <vector>

namespace tsvl::sim {
struct MemoryTrace;
}

namespace tsvl::reporting {

/// A picture of chosen signals of a recorded trace.
class Waveform : public Float {
public:
    struct Format {
        std::string_view classPrefix; ///< Defined values get the CSS classes of this prefix, "_line" and "_area".
        bool transitions = false;     ///< Slanted edges.
        bool showValues = false;
        bool markRising = false; ///< A ruler through the whole picture at every change to 1.
        bool markFalling = false;
        int radix = 2; ///< 2, 10 or 16.

        static const Format clock, bit, vector, inputBit, inputVector;
    };

    struct SignalEntry {
        std::string pattern; ///< An ECMAScript expression; each signal whose whole name matches gets a row.
        Format format;
    };

    struct Options {
        std::string annotation; ///< Shows the time range of this annotation; if empty, the whole trace.
        bool collapse = false;  ///< Refused by the HTML viewer.
    };

    using Float::Float;

    /// The trace is not copied: it must outlive the writing of the report.
    void setContent(const sim::MemoryTrace& trace, std::vector<SignalEntry> signals, const Options& options) {
        m_trace = &trace;
        m_signals = std::move(signals);
        m_options = options;
    }

    [[nodiscard]] const sim::MemoryTrace* getTrace() const { return m_trace; }
    [[nodiscard]] const std::vector<SignalEntry>& getSignals() const { return m_signals; }
    [[nodiscard]] const Options& getOptions() const { return m_options; }

private:
    const sim::MemoryTrace* m_trace = nullptr;
    std::vector<SignalEntry> m_signals;
    Options m_options;
};

inline constexpr Waveform::Format Waveform::Format::clock{.classPrefix = "wf_clock", .markRising = true};
inline constexpr Waveform::Format Waveform::Format::bit{.classPrefix = "wf_defined"};
inline constexpr Waveform::Format Waveform::Format::vector{
    .classPrefix = "wf_defined", .transitions = true, .showValues = true, .radix = 16};
inline constexpr Waveform::Format Waveform::Format::inputBit{.classPrefix = "wf_defined_input"};
inline constexpr Waveform::Format Waveform::Format::inputVector{
    .classPrefix = "wf_defined_input", .transitions = true, .showValues = true, .radix = 16};

} // namespace tsvl::reporting
