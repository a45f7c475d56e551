/*
 * Holds what the writers of the single tools share: file lists, vendor attributes, clock periods
 * as text and hierarchical signal names. `forEachPathAttribute` walks the circuit, has
 * `findHierarchicalName` name both ends of a path and hands the names to a callback, which can
 * pass them on to `replacePathPlaceholders`. The vendors in `m_vendors` select which user-defined
 * attributes count, and their order decides which one wins where names clash.
 */
#include "tsvl/export/SynthesisTool.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/Package.h"
#include "tsvl/export/vhdl/VHDLExport.h"
#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/supportNodes/Node_PathAttributes.h"
#include "tsvl/utils/Exceptions.h"
#include "tsvl/utils/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ostream>

namespace tsvl {
namespace {

/// In one pass, since a replacement may itself look like a placeholder.
void writeWithEnds(std::ostream& stream, std::string_view text, std::string_view start, std::string_view end) {
    constexpr std::string_view START = "$src";
    constexpr std::string_view END = "$end";
    // Takes the text from its front, a placeholder or one character at a time. With the ends "a/x"
    // and "b/y", "-from $src -to $end" becomes "-from a/x -to b/y". A placeholder needs no word
    // end after it, so "$srcs" becomes "a/xs".
    while (!text.empty()) {
        if (text.starts_with(START)) {
            stream << start;
            text.remove_prefix(START.size());
        } else if (text.starts_with(END)) {
            stream << end;
            text.remove_prefix(END.size());
        } else {
            stream << text.front();
            text.remove_prefix(1);
        }
    }
}

} // namespace

std::vector<std::filesystem::path> SynthesisTool::sourceFiles(const vhdl::VHDLExport& vhdlExport, bool design,
                                                              bool testbench) {
    const vhdl::AST& ast = *vhdlExport.getAST();
    std::vector<std::filesystem::path> files;
    // Packages and entities then share one file, which is listed without its directory.
    if (design && vhdlExport.isSingleFileExport()) {
        files.push_back(vhdlExport.getDestination().filename());
    } else if (design) {
        // VHDL analyses a unit after those it uses, so packages precede the entities, and these
        // keep the order of their dependencies.
        for (const auto& package : ast.getPackages())
            files.push_back(ast.getFilename({}, package->getName()));
        for (const vhdl::Entity* entity : ast.getDependencySortedEntities())
            files.push_back(ast.getFilename({}, entity->getName()));
    }
    // A testbench is one unit of its own name (BaseTestbenchRecorder::getName), known before the recorders are made.
    if (testbench)
        for (const std::string& unit : vhdlExport.getTestbenchNames())
            files.push_back(ast.getFilename({}, unit));
    return files;
}

// Goes by the configured names alone, without looking whether the files exist. Unlike the
// single-file entry of `sourceFiles`, these paths include the destination directory.
std::vector<std::filesystem::path> SynthesisTool::writtenFiles(const vhdl::VHDLExport& vhdlExport) const {
    std::vector<std::filesystem::path> files;
    for (const std::string& name : {vhdlExport.getConstraintsFilename(), vhdlExport.getClocksFilename(),
                                    vhdlExport.getProjectFilename(), vhdlExport.getStandAloneProjectFilename()})
        if (!name.empty())
            files.push_back(vhdlExport.getDestinationPath() / name);
    return files;
}

void SynthesisTool::addAttribute(ResolvedAttributes& resolved, const std::string& name, ResolvedAttribute attribute) {
    // The first attribute of a name stays. Case is ignored, as VHDL does in names: once "keep" is
    // there, a later "KEEP" is dropped with its value.
    if (std::ranges::none_of(resolved, [&](const auto& entry) { return utils::equalsIgnoringCase(entry.first, name); }))
        resolved.emplace(name, std::move(attribute));
}

void SynthesisTool::addUserDefinedVendorAttributes(const hlim::Attributes& attributes,
                                                   ResolvedAttributes& resolved) const {
    const auto& byVendor = attributes.userDefinedVendorAttributes;
    // An earlier vendor wins over a later one, and whatever the caller has already put into
    // `resolved` wins over both, so the order of the calls matters.
    for (const std::string& vendor : m_vendors)
        if (const auto entry = byVendor.find(vendor); entry != byVendor.end())
            for (const auto& [name, attribute] : entry->second)
                addAttribute(resolved, name, attribute);
}

std::filesystem::path SynthesisTool::relativeDirectory(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) {
    // Putting the current directory in front lets one path be relative and the other absolute,
    // since `/` leaves an absolute right side as it is. From "out" to "src" gives "../src".
    const std::filesystem::path here = std::filesystem::current_path();
    return relative(here / to, here / from);
}

std::string SynthesisTool::formatPeriod(const hlim::Clock& clock) {
    const hlim::ClockRational frequency = clock.getAbsoluteFrequency();
    // The period in seconds is the inverted fraction. The product is formed in 128 bits, as a
    // large denominator times 10^9 could exceed 64. For 300 MHz, 10^9 / (3 * 10^8) is written as
    // "3.333".
    const double nanoseconds =
        double(__uint128_t(frequency.denominator()) * 1'000'000'000) / double(frequency.numerator());
    // `to_chars` ignores the locale, so the decimal separator is a point. It writes no terminator;
    // the returned pointer marks the end of the text.
    std::array<char, 48> text{};
    return {text.data(), std::to_chars(text.begin(), text.end(), nanoseconds, std::chars_format::fixed, 3).ptr};
}

std::optional<std::string> SynthesisTool::findHierarchicalName(const vhdl::AST& ast, hlim::NodePort driver,
                                                               char separator) {
    std::vector<const vhdl::BaseGrouping*> reversePath;
    if (!ast.findLocalDeclaration(driver, reversePath))
        return std::nullopt;

    std::string name;
    // The path runs from the grouping that declares the signal to the root, so it is walked
    // backwards, and `+ 1` leaves out the root's own name. With groupings {block, cpu, top} and
    // signal "x" the result is "cpu/block/x"; a signal declared in the root is just "x".
    for (auto grouping = reversePath.rbegin() + 1; grouping != reversePath.rend(); ++grouping)
        name += (*grouping)->getInstanceName() + separator;
    return name + reversePath.front()->getNamespaceScope().getNodePortName(driver).name;
}

void SynthesisTool::forEachPathAttribute(const vhdl::VHDLExport& vhdlExport, const hlim::Circuit& circuit,
                                         const PathCallback& callback) {
    for (const auto& node : circuit.getNodes()) {
        const auto* path = hlim::nodeCast<hlim::Node_PathAttributes>(node.get());
        if (!path)
            continue;
        const hlim::NodePort start = path->getNonSignalDriver(hlim::Node_PathAttributes::START);
        const hlim::NodePort end = path->getNonSignalDriver(hlim::Node_PathAttributes::END);
        // Both ends are checked before their names are looked up, so that a missing connection is
        // told apart from a signal that cannot be located.
        TSVL_CHECK(start.node, "Path attribute with unconnected start node");
        TSVL_CHECK(end.node, "Path attribute with unconnected end node");

        const auto startName = findHierarchicalName(*vhdlExport.getAST(), start, '/');
        const auto endName = findHierarchicalName(*vhdlExport.getAST(), end, '/');
        TSVL_CHECK(startName, "Could not locate path attribute start node or did not result in a signal");
        TSVL_CHECK(endName, "Could not locate path attribute end node or did not result in a signal");
        // The names belong to this pass of the loop, so a callback that keeps them must copy them.
        callback(path, *startName, *endName);
    }
}

void SynthesisTool::replacePathPlaceholders(std::ostream& stream, const hlim::PathAttributes& attributes,
                                            std::string_view start, std::string_view end) const {
    const auto& byVendor = attributes.userDefinedVendorAttributes;
    // Here no vendor overrides another: the texts of all matching vendors are written, one after
    // the other with nothing between them. The text is the attribute's key, and its value plays no
    // part.
    for (const std::string& vendor : m_vendors)
        if (const auto entry = byVendor.find(vendor); entry != byVendor.end())
            for (const auto& [text, unused] : entry->second)
                writeWithEnds(stream, text, start, end);
}

} // namespace tsvl
