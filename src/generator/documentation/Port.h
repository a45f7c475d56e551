#pragma once

#include "tsvl/frontend/BitWidth.h"
#include "tsvl/reporting/Table.h"
#include "tsvl/reporting/Waveform.h"

#include <string>
#include <string_view>
#include <vector>

namespace tsvl {
class ElementarySignal;
}

namespace documentation {

using WaveformSignal = tsvl::reporting::Waveform::SignalEntry;
using WaveformSignals = std::vector<WaveformSignal>;

/// A port of the top entity, as the documentation shows it.
struct Port {
    enum Direction { IN, OUT };
    enum Kind { BIT, VECTOR, CLOCK };

    /// The pin that drives the signal, or that it drives. It must have one.
    [[nodiscard]] static Port of(const tsvl::ElementarySignal& signal, Direction direction);

    /// Appends the port's row to a signal table. The description is HTML source.
    void addRowTo(tsvl::reporting::Table& table, std::string_view description) const;
    [[nodiscard]] WaveformSignal toWaveformSignal() const;

    std::string name;
    Direction direction;
    Kind kind = BIT;
    tsvl::BitWidth width{1};
};

} // namespace documentation
