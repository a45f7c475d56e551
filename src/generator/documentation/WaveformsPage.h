#pragma once

#include "generator/documentation/InterfaceSignals.h"
#include "tsvl/reporting/Section.h"
#include "vigil/verification/DemonstrationScript.h"

#include <filesystem>
#include <optional>

namespace documentation {

/// The waveforms of the documentation, by label.
using WaveformMap = std::map<std::string, tsvl::reporting::Waveform*>;

/// Says where the whole demonstration can be found, and enters an empty waveform for each of its steps in `waveforms`.
void writeWaveformsPage(tsvl::reporting::Section& page, const std::optional<std::filesystem::path>& vcdFile,
                        const std::filesystem::path& testbenchFile, WaveformMap& waveforms);

/// For the demonstration to write to while it runs.
[[nodiscard]] vigil::DemonstrationCaptions captionsOf(const WaveformMap& waveforms);

/// The trace must outlive the writing of the documentation.
void showDemonstration(const WaveformMap& waveforms, const tsvl::sim::MemoryTrace& trace,
                       const InterfaceSignals& signals);

} // namespace documentation
