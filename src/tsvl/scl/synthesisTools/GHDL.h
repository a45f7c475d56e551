#pragma once

#include "tsvl/export/SynthesisTool.h"

namespace tsvl {

/// The simulator GHDL. It needs one file only: a shell script beside the testbenches, to be run in their directory,
/// that analyses everything, runs each testbench and stops at the first failure.
class GHDL : public SynthesisTool {
public:
    GHDL() : SynthesisTool({hlim::Attributes::ALL_VENDORS, "ghdl"}) {}

    void writeConstraintFile(const vhdl::VHDLExport&, const hlim::Circuit&, const std::string&) override {}
    void writeClocksFile(const vhdl::VHDLExport&, const hlim::Circuit&, const std::string&) override {}
    void writeVhdlProjectScript(const vhdl::VHDLExport&, const std::string&) override {}
    void writeStandAloneProject(const vhdl::VHDLExport& vhdlExport, const std::string& filename) override;
    [[nodiscard]] std::vector<std::filesystem::path> writtenFiles(const vhdl::VHDLExport& vhdlExport) const override;
};

} // namespace tsvl
