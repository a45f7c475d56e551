#pragma once

#include "tsvl/export/SynthesisTool.h"

namespace tsvl {

/// Stands for no tool in particular: its files are plain lists for the user to read.
class DefaultSynthesisTool : public SynthesisTool {
public:
    DefaultSynthesisTool() : SynthesisTool({hlim::Attributes::ALL_VENDORS}) {}

    void writeConstraintFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                             const std::string& filename) override;
    void writeClocksFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                         const std::string& filename) override;
    void writeVhdlProjectScript(const vhdl::VHDLExport& vhdlExport, const std::string& filename) override;
    void writeStandAloneProject(const vhdl::VHDLExport& vhdlExport, const std::string& filename) override {
        writeVhdlProjectScript(vhdlExport, filename);
    }
};

} // namespace tsvl
