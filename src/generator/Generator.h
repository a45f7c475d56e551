#pragma once

#include "generator/GeneratorSettings.h"
#include "generator/OutputChecks.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/frontend/DesignScope.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tsvl::reporting {
class Figure;
class InterfaceDocumentation;
class Section;
class Table;
class Waveform;
} // namespace tsvl::reporting

/// The run whose testbench has the longest name: no name that the export makes of the library is longer.
inline constexpr std::string_view DEMONSTRATION_RUN = "demonstration";

/// The name of the testbench that records `run` of the core `library`.
[[nodiscard]] std::string testbenchName(std::string_view library, std::string_view run);

/// The frame of a generator program: it reads the settings, owns the design and runs five steps that a subclass fills.
/// An overriding step calls the base's first. Only one generator can be alive at a time.
class Generator {
public:
    /// `name` is the default of the library's name. The configuration must outlive the generator.
    Generator(const tsvl::utils::YamlConfigTree& config, std::string title, std::string name);
    virtual ~Generator();

    /// To be called once. If checks of the simulations fail, it writes all its output and only then throws.
    void run();

protected:
    virtual void writeInterfaceDocu(tsvl::reporting::InterfaceDocumentation& docu);
    virtual void buildCore();
    /// Sets `m_vhdlExport` up. Not called when VHDL output is disabled.
    virtual void exportDesign();
    /// Returns the number of checks that failed.
    [[nodiscard]] virtual size_t runSimulations() { return 0; }
    virtual void finishDocu(tsvl::reporting::InterfaceDocumentation& docu);

    const tsvl::utils::YamlConfigTree& m_config;
    std::string m_title;
    tsvl::DesignScope m_design;
    GeneratorSettings m_settings;

    /// The parts of the documentation that a later step fills. They end with `run`.
    std::map<std::string, tsvl::reporting::Section*> m_docSections;
    std::map<std::string, tsvl::reporting::Table*> m_docTables;
    std::map<std::string, tsvl::reporting::Figure*> m_docFigures;
    std::map<std::string, tsvl::reporting::Waveform*> m_docWaveforms;

    /// The configuration's entry of the core's clock, the first: not defined for the default clock.
    tsvl::utils::YamlConfigTree m_clockEntry;
    std::optional<tsvl::vhdl::VHDLExport> m_vhdlExport;
    /// The files that a subclass writes itself, added by `buildCore`; the run adds those of the export and the pages.
    OutputPlan m_outputPlan;

private:
    void readSettings();
    void readVhdlSettings(const tsvl::utils::YamlConfigTree& vhdl);
    void readFuzzingTestSettings(const tsvl::utils::YamlConfigTree& fuzzingTest);
    void readClocks(const tsvl::utils::YamlConfigTree& clocks);
    void setupTargetTechnology();
    void addDefaultClock();
    void selectSynthesisTool();
    void checkSynthesisTool() const;
    /// The library, clock and reset names are kept by the export, and no testbench takes one of them.
    void checkNamesAreFree() const;
    void checkNamesWereKept() const;
    /// Where the configuration gives the name, for messages.
    [[nodiscard]] std::string libraryPlace() const;
    [[nodiscard]] std::string clockPlace(const std::string& clock) const;
    [[nodiscard]] std::string resetPlace(const std::string& clock) const;
    void checkOutputPlan(const tsvl::reporting::InterfaceDocumentation& docu);
};
