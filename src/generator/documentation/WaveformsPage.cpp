#include "generator/documentation/WaveformsPage.h"

#include "tsvl/reporting/Html.h"

namespace documentation {

using namespace tsvl::reporting;

namespace {

constexpr const char* INIT = "wf:init";
constexpr const char* UPDATE = "wf:update";
constexpr const char* CONFIG_CHANGE = "wf:update_width_config_change";

} // namespace

void writeWaveformsPage(Section& page, const std::optional<std::filesystem::path>& vcdFile,
                        const std::filesystem::path& testbenchFile, WaveformMap& waveforms) {
    page << "<p>These waveforms demonstrate the operation of the core in typical use cases. They build on each other "
            "chronologically: each inherits the state that the previous one has left.</p>\n";
    if (vcdFile)
        page << "They are excerpts from a simulation that can be seen in the accompanying waveform .vcd file ("
             << escapeHtml(vcdFile->string()) << ") or";
    else
        page << "They are excerpts from a simulation reproduced";
    page << " by simulating the demonstration testbench (" << escapeHtml(testbenchFile.string()) << ").";

    waveforms[INIT] = &page.addWaveform("Example initialization", INIT);
    waveforms[UPDATE] = &page.addWaveform("Lookups and updates", UPDATE);
    waveforms[CONFIG_CHANGE] =
        &page.addWaveform("Lookups and updates with intermixed configuration changes", CONFIG_CHANGE);
}

vigil::DemonstrationCaptions captionsOf(const WaveformMap& waveforms) {
    return {waveforms.at(INIT)->caption(), waveforms.at(UPDATE)->caption(), waveforms.at(CONFIG_CHANGE)->caption()};
}

void showDemonstration(const WaveformMap& waveforms, const tsvl::sim::MemoryTrace& trace,
                       const InterfaceSignals& signals) {
    waveforms.at(INIT)->setContent(trace, signals.getInitWaveSignals(), {vigil::INITIALIZATION_ANNOTATION});
    waveforms.at(UPDATE)->setContent(trace, signals.getUpdateWaveSignals(), {vigil::UPDATE_ANNOTATION});
    waveforms.at(CONFIG_CHANGE)->setContent(trace, signals.getUpdateWaveSignals(), {vigil::CONFIG_CHANGE_ANNOTATION});
}

} // namespace documentation
