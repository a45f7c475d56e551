#pragma once

#include "tsvl/export/SynthesisTool.h"

namespace tsvl {

/// Xilinx Vivado: XDC files for the clocks and the paths, and a script that reads them and all VHDL into the open
/// project when it is run in their directory. There is no stand-alone project.
class XilinxVivado : public SynthesisTool {
public:
    XilinxVivado()
        : SynthesisTool({hlim::Attributes::ALL_VENDORS, "xilinx", "xilinx_vivado", "xilinx_vivado_2019.2"}) {}

    /// Has both ends of every constrained path kept as nets of their own, since the constraints find them by name.
    void prepareCircuit(hlim::Circuit& circuit) override;

    void resolveRegisterAttributes(const hlim::RegisterAttributes& attributes, ResolvedAttributes& resolved) override;
    void resolveSignalAttributes(const hlim::SignalAttributes& attributes, ResolvedAttributes& resolved) override;
    void resolveMemoryAttributes(const hlim::MemoryAttributes& attributes, ResolvedAttributes& resolved) override;

    /// A multi-cycle path is an internal error.
    void writeConstraintFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                             const std::string& filename) override;
    void writeClocksFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                         const std::string& filename) override;
    void writeVhdlProjectScript(const vhdl::VHDLExport& vhdlExport, const std::string& filename) override;
    void writeStandAloneProject(const vhdl::VHDLExport&, const std::string&) override {}
};

} // namespace tsvl
