#pragma once

#include "tsvl/hlim/Attributes.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsvl::hlim {
class Circuit;
class Clock;
class Node_PathAttributes;
struct NodePort;
} // namespace tsvl::hlim

namespace tsvl::vhdl {
class AST;
class VHDLExport;
} // namespace tsvl::vhdl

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

    /// These add the user's attributes for the tool's vendors. A tool with attributes of its own adds them first.
    virtual void resolveRegisterAttributes(const hlim::RegisterAttributes& attributes, ResolvedAttributes& resolved) {
        addUserDefinedVendorAttributes(attributes, resolved);
    }
    virtual void resolveSignalAttributes(const hlim::SignalAttributes& attributes, ResolvedAttributes& resolved) {
        addUserDefinedVendorAttributes(attributes, resolved);
    }
    virtual void resolveMemoryAttributes(const hlim::MemoryAttributes& attributes, ResolvedAttributes& resolved) {
        addUserDefinedVendorAttributes(attributes, resolved);
    }

    /// The writers run in this order, once the VHDL is written and the testbench recorders exist.
    virtual void writeConstraintFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                                     const std::string& filename) = 0;
    virtual void writeClocksFile(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                                 const std::string& filename) = 0;
    virtual void writeVhdlProjectScript(const vhdl::VHDLExport& vhdlExport, const std::string& filename) = 0;
    virtual void writeStandAloneProject(const vhdl::VHDLExport& vhdlExport, const std::string& filename) = 0;

    /// Every file that the four writers above write for the export's file names, before they run.
    [[nodiscard]] virtual std::vector<std::filesystem::path> writtenFiles(const vhdl::VHDLExport& vhdlExport) const;

    /// The names of the VHDL files in the order of analysis, each relative to the directory that holds it.
    [[nodiscard]] static std::vector<std::filesystem::path> sourceFiles(const vhdl::VHDLExport& vhdlExport, bool design,
                                                                        bool testbench);
    /// In nanoseconds, with three decimals.
    [[nodiscard]] static std::string formatPeriod(const hlim::Clock& clock);
    /// The signal that holds `driver`, behind the labels of the instances and blocks around it. Nothing if the VHDL
    /// declares none.
    [[nodiscard]] static std::optional<std::string> findHierarchicalName(const vhdl::AST& ast, hlim::NodePort driver,
                                                                         char separator);

protected:
    /// The vendor names whose user-defined attributes apply to this tool; of two with one name the earlier wins.
    explicit SynthesisTool(std::vector<std::string> vendors) : m_vendors(std::move(vendors)) {}

    /// Unless the name is taken, in whatever case: VHDL would see one attribute given twice.
    static void addAttribute(ResolvedAttributes& resolved, const std::string& name, ResolvedAttribute attribute);
    void addUserDefinedVendorAttributes(const hlim::Attributes& attributes, ResolvedAttributes& resolved) const;

    /// The way from one directory to another: "." if they are the same. An empty path is the working directory.
    [[nodiscard]] static std::filesystem::path relativeDirectory(const std::filesystem::path& from,
                                                                 const std::filesystem::path& to);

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
