#pragma once

#include <iosfwd>

namespace tsvl::reporting {

class Waveform;

/// Writes the waveform as an inline SVG picture, and the script that shows time and values under the mouse. Writes
/// nothing without a trace or its ticks. An annotated range that never ended is drawn up to the last tick.
void drawWaveform(std::ostream& stream, const Waveform& waveform);

} // namespace tsvl::reporting
