#pragma once

#include "generator/CoreParameters.h"
#include "generator/Generator.h"
#include "generator/InterfaceKind.h"
#include "generator/documentation/InterfaceSignals.h"
#include "tsvl/simulation/ReferenceSimulator.h"
#include "tsvl/simulation/waveformFormats/MemoryTraceRecorder.h"
#include "tsvl/simulation/waveformFormats/VCDSink.h"
#include "tsvl/utils/Rational.h"
#include "vigil/verification/CommandOnlyTestbench.h"
#include "vigil/verification/FuzzingSettings.h"
#include "vigil/verification/PacketIFTestbench.h"

/// Builds the anti-replay core, runs a demonstration and a fuzzing test on it, and exports and documents it.
class VigilGenerator : public Generator {
public:
    /// No setting selects another interface. The command-only core has no demonstration, and so no example waveforms.
    VigilGenerator(const tsvl::utils::YamlConfigTree& config, tsvl::utils::OutputSet& outputs,
                   InterfaceKind interfaceKind = InterfaceKind::PACKET_IF);

protected:
    void writeInterfaceDocu(tsvl::reporting::InterfaceDocumentation& docu) override;
    void buildCore() override;
    void exportDesign() override;
    [[nodiscard]] size_t runSimulations() override;
    void finishDocu(tsvl::reporting::InterfaceDocumentation& docu) override;

private:
    void buildPacketIFCore(const tsvl::Clock& clock);
    void buildDavuRaviraVevo(const tsvl::Clock& clock);
    struct Testbench {
        std::string name;
        tsvl::sim::Simulator& simulator;
        bool inlineTestVectors;
        /// How long its simulation runs at most, the reset included.
        uint64_t cycles;
        /// Where the configuration gives what sets that length, to begin the errors of a run too long.
        std::string lengthPlaces;
    };

    /// Before anything is written: each simulation must be one that the simulator can count, and that the recorder of
    /// its testbench can record into a VHDL simulation.
    void checkSimulationsFit();
    /// Those that the export records.
    [[nodiscard]] std::vector<Testbench> testbenches();
    void attachRecorders();
    void openWaveformFiles();

    [[nodiscard]] bool hasPacketInterface() const { return m_interfaceKind == InterfaceKind::PACKET_IF; }
    /// Whether the fuzzing runs in a simulation of its own, with its testbench and waveforms.
    [[nodiscard]] bool hasFuzzingRun() const { return m_settings.fuzzingTest.numBatches != 0; }
    [[nodiscard]] std::string testbenchName(std::string_view run) const;
    /// Where the configuration gives the clock's period; empty for the default.
    [[nodiscard]] const std::string& period() const { return m_settings.clocks.front().m_absoluteFrequencyPlace; }
    /// Where it gives what sets the length of the fuzzing, to begin an error: the period and the counts.
    [[nodiscard]] std::string fuzzingPlaces() const;
    [[nodiscard]] vigil::FuzzingSettings fuzzingSettings() const;
    [[nodiscard]] std::optional<std::filesystem::path> vcdFile(std::string_view run) const;

    InterfaceKind m_interfaceKind;
    /// One of the two. They come before the simulators, whose processes refer to them.
    std::optional<vigil::PacketIFTestbench> m_packetTestbench;
    std::optional<vigil::CommandOnlyTestbench> m_commandTestbench;
    tsvl::sim::ReferenceSimulator m_fuzzingSimulator;
    tsvl::sim::ReferenceSimulator m_demonstrationSimulator;

    std::optional<tsvl::sim::VCDSink> m_fuzzingVcd;
    std::optional<tsvl::sim::VCDSink> m_demonstrationVcd;
    tsvl::sim::MemoryTrace m_demonstrationTrace;
    std::optional<tsvl::sim::MemoryTraceRecorder> m_demonstrationTraceRecorder;

    documentation::InterfaceSignals m_signals{m_docTables};
    CoreParameters m_core;
    const tsvl::hlim::Clock* m_clock = nullptr;
};
