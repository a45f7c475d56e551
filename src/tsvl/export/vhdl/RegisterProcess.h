#pragma once

#include "tsvl/export/vhdl/Process.h"
#include "tsvl/export/vhdl/RegisterConfig.h"

namespace tsvl::vhdl {

/// The clocked process of the registers that share one RegisterConfig. It holds nothing but registers.
class RegisterProcess : public Process {
public:
    RegisterProcess(BaseGrouping& parent, const std::string& desiredName, const RegisterConfig& config)
        : Process(parent, desiredName, true), m_config(config) {}

    void extractSignals() override;
    void writeVHDL(std::ostream& stream, int indentation) const override;

private:
    /// The "IF" that opens the reset branch, and the assignments in it.
    void writeResetBranch(std::ostream& stream, int depth) const;
    void writeLoads(std::ostream& stream, int depth) const;

    RegisterConfig m_config;
};

} // namespace tsvl::vhdl
