#pragma once

#include "generator/GeneratorSettings.h"
#include "generator/OutputChecks.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/frontend/DesignScope.h"
#include "tsvl/utils/Text.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tsvl::utils {
class OutputSet;
}

namespace tsvl::reporting {
class Figure;
class InterfaceDocumentation;
class Section;
class Table;
class Waveform;
} // namespace tsvl::reporting

/// What the frame is told of the core that it runs.
struct CoreTraits {
    /// How many characters the longest name that the core makes of a configured name adds to it, as the name of a
    /// testbench does to the library's.
    size_t longestNameAddition = 0;
    /// Until the configuration says otherwise.
    FuzzingTestSettings fuzzingTest;
};

/// The frame of a generator program: it reads the settings, owns the design and runs five steps that a subclass fills.
/// An overriding step calls the base's first. Only one generator can be alive at a time.
class Generator {
public:
    /// `name` is the default of the library's name. The configuration and the set of the run's files must outlive the
    /// generator.
    Generator(const tsvl::utils::YamlConfigTree& config, tsvl::utils::OutputSet& outputs, std::string title,
              std::string name, const CoreTraits& core);
    virtual ~Generator();

    /// To be called once. It puts its files in place only once all are written and every check has passed. If checks
    /// of the simulations fail, it puts only the waveforms in place, which show why, and then throws.
    void run();

protected:
    virtual void writeInterfaceDocu(tsvl::reporting::InterfaceDocumentation& docu);
    virtual void buildCore();
    /// Sets `m_vhdlExport` up. Not called when VHDL output is disabled.
    virtual void exportDesign();
    /// Returns the number of checks that failed.
    [[nodiscard]] virtual size_t runSimulations() { return 0; }
    virtual void finishDocu(tsvl::reporting::InterfaceDocumentation& docu);

    /// The run's reading of the configuration, told what the run looks up in it.
    const tsvl::utils::YamlConfigTree m_config;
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
    /// The files of the run. A subclass adds those that it writes itself in `buildCore`; the run adds those of the
    /// export and the pages.
    tsvl::utils::OutputSet& m_outputs;

private:
    /// A configured name is never cut, so the longest name made of one has to keep within the export's identifiers.
    tsvl::utils::NameLengthLimit m_configuredNames;

    void readSettings();
    void readVhdlSettings(const tsvl::utils::YamlConfigTree& vhdl);
    void readFuzzingTestSettings(const tsvl::utils::YamlConfigTree& fuzzingTest);
    void readClocks(const tsvl::utils::YamlConfigTree& clocks);
    /// The export would have to change such a name, and scripts and documentation would no longer fit the VHDL.
    /// `source` is where the configuration gives the name.
    void checkIdentifier(std::string_view setting, const std::string& name,
                         const tsvl::utils::YamlConfigTree& source) const;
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
