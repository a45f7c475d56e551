#pragma once

#include "tsvl/reporting/Waveform.h"
#include "tsvl/utils/Rational.h"

#include <optional>

namespace tsvl::reporting {

/// What a waveform shows of its trace: the time range, and the changes of each chosen signal within it.
struct WaveformRows {
    /// Where a value's bits begin in the trace's data; none before the signal's first change.
    using Value = std::optional<size_t>;

    struct Change {
        utils::Rational time;
        Value value;
    };

    struct Row {
        std::string name;
        size_t width;
        Waveform::Format format;
        /// The last change before the range, if there is one, then those in the range.
        std::vector<Change> changes;
    };

    /// The waveform's trace must have a tick.
    explicit WaveformRows(const Waveform& waveform);

    [[nodiscard]] bool isDefined(const Row& row, Value value) const;
    /// Of a defined value.
    [[nodiscard]] bool lowestBit(Value value) const;
    /// In the row's radix, with an X for each digit that is not known.
    [[nodiscard]] std::string valueText(const Row& row, Value value) const;

    const sim::MemoryTrace& trace;
    utils::Rational start;
    utils::Rational end;
    std::vector<Row> rows;
};

} // namespace tsvl::reporting
