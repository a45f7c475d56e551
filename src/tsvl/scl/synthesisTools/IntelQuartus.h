#pragma once

#include "tsvl/export/SynthesisTool.h"

namespace tsvl {

/// Intel Quartus: a script that adds the design to an open project, a project of its own with a ModelSim script for
/// each testbench, and the timing of the clocks and ports.
class IntelQuartus : public SynthesisTool {
public:
    /// The stand-alone project names the family and the device unless they are empty.
    explicit IntelQuartus(std::string family = {}, std::string device = {});

    void resolveRegisterAttributes(const hlim::RegisterAttributes& attributes, ResolvedAttributes& resolved) override;
    void resolveSignalAttributes(const hlim::SignalAttributes& attributes, ResolvedAttributes& resolved) override;

    /// The file stays empty: path attributes do not reach Quartus.
    void writeConstraintFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                             const std::string& filename) override;
    void writeClocksFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                         const std::string& filename) override;
    void writeVhdlProjectScript(const vhdl::VHDLExport& vhdlExport, const std::string& filename) override;
    /// `filename` is that of the settings file. The project file gets its stem.
    void writeStandAloneProject(const vhdl::VHDLExport& vhdlExport, const std::string& filename) override;
    [[nodiscard]] std::vector<std::filesystem::path> writtenFiles(const vhdl::VHDLExport& vhdlExport) const override;

private:
    void writeSettingsFile(const vhdl::VHDLExport& vhdlExport, const std::filesystem::path& path) const;
    static void writeModelSimScript(const vhdl::VHDLExport& vhdlExport);

    std::string m_family;
    std::string m_device;
};

} // namespace tsvl
