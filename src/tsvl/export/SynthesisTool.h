#pragma once

#include "tsvl/hlim/Attributes.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::hlim {
class Circuit;
class Node_PathAttributes;
} // namespace tsvl::hlim

namespace tsvl::vhdl {
class VHDLExport;
}

namespace tsvl {

using ResolvedAttribute = hlim::AttributeValue;
/// The VHDL attributes of one signal, by name. A tool never replaces an entry: the first under a name wins.
using ResolvedAttributes = std::map<std::string, ResolvedAttribute>;

/// All of an export that depends on the user's FPGA tool: the VHDL attributes, and the files beside the VHDL.
class SynthesisTool {
public:
    using PathCallback =
        std::function<void(const hlim::Node_PathAttributes* node, const std::string& start, const std::string& end)>;

    virtual ~SynthesisTool() = default;

    /// Runs before anything is exported.
    virtual void prepareCircuit(hlim::Circuit&) {}

    virtual void resolveRegisterAttributes(const hlim::RegisterAttributes& attributes,
                                           ResolvedAttributes& resolved) = 0;
    virtual void resolveSignalAttributes(const hlim::SignalAttributes& attributes, ResolvedAttributes& resolved) = 0;
    virtual void resolveMemoryAttributes(const hlim::MemoryAttributes& attributes, ResolvedAttributes& resolved) = 0;

    /// The writers run in this order, once the VHDL is written and the testbench recorders exist.
    virtual void writeConstraintFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                                     const std::string& filename) = 0;
    virtual void writeClocksFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                                 const std::string& filename) = 0;
    virtual void writeVhdlProjectScript(const vhdl::VHDLExport& vhdlExport, const std::string& filename) = 0;
    virtual void writeStandAloneProject(const vhdl::VHDLExport& vhdlExport, const std::string& filename) = 0;

    /// The names of the VHDL files in the order of analysis, each relative to the directory that holds it.
    [[nodiscard]] static std::vector<std::filesystem::path> sourceFiles(const vhdl::VHDLExport& vhdlExport, bool design,
                                                                        bool testbench);

protected:
    /// The vendor names whose user-defined attributes apply to this tool; of two with one name the earlier wins.
    explicit SynthesisTool(std::vector<std::string> vendors) : m_vendors(std::move(vendors)) {}

    void addUserDefinedVendorAttributes(const hlim::Attributes& attributes, ResolvedAttributes& resolved) const;

    /// Calls back with every path attribute node and the hierarchical VHDL names of its two ends ("block/inst/s_x").
    static void forEachPathAttribute(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                                     const PathCallback& callback);
    /// Writes the user's own constraint texts for a path, with "$src" and "$end" replaced.
    void replacePathPlaceholders(std::ostream& stream, const hlim::PathAttributes& attributes, std::string_view start,
                                 std::string_view end) const;

private:
    std::vector<std::string> m_vendors;
};

} // namespace tsvl
