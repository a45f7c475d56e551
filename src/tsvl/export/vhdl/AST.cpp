/*
 * Turns a circuit into a tree of entities and that tree into VHDL text. The conversion runs in
 * passes that build on each other: the exported and live nodes are settled, the tree records which
 * grouping holds each node, extraction reads those records to sort the signals, and names follow.
 * Text is rendered into memory and written in a separate step. Rendering and the query for file
 * names walk the same visitor, so both see the same paths.
 */
#include "tsvl/export/vhdl/AST.h"

#include "tsvl/export/vhdl/Destination.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/export/vhdl/HelperPackage.h"
#include "tsvl/export/vhdl/InterfacePackage.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/hlim/Circuit.h"
#include "tsvl/hlim/supportNodes/Node_External.h"
#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <utility>

namespace tsvl::vhdl {

// The scope has no parent, so it is the root of the scopes. The helper package is made in the
// body, once all members exist, and so stands ahead of any interface package.
AST::AST(const CodeFormatting& codeFormatting, SynthesisTool& synthesisTool)
    : m_codeFormatting(codeFormatting), m_synthesisTool(synthesisTool), m_namespaceScope(codeFormatting, nullptr) {
    m_packages.push_back(std::make_unique<HelperPackage>(*this));
}

// Defined here because the header only forward-declares the entity and package types, and
// destroying the owning pointers needs them complete.
AST::~AST() = default;

void AST::createInterfacePackage(const InterfacePackageContent& content) {
    m_packages.push_back(std::make_unique<InterfacePackage>(*this, content));
}

void AST::convert(const hlim::Circuit& circuit, std::string_view library) {
    // Both are set before any entity exists: `isEmpty` reads the first, `locateConsumers` the
    // second.
    m_exportSubnet = hlim::ConstSubnet::allForExport(circuit);
    m_liveLogic = LiveLogic(m_exportSubnet);
    reservePrimitiveLibraries();

    Entity& top = createEntity(circuit.getRootNodeGroup()->getName(), nullptr);
    top.getNamespaceScope().reserveName(library);
    top.buildFrom(circuit.getRootNodeGroup());
    checkEveryNodeIsPlaced();
    // Extraction has to wait for the whole tree, since a value is an input or output depending on
    // where its producer and consumers lie, possibly in another entity.
    top.extractSignals();
    top.allocateNames();

    // Testbenches and tool scripts may name a clock that no entity uses.
    for (const auto& clock : circuit.getClocks())
        m_namespaceScope.allocateClockName(clock.get(), orUnnamed(clock->getName()));
}

void AST::renderVHDL(const std::filesystem::path& destination) {
    m_renderedVHDL = render(destination);
}

void AST::writeRenderedVHDL(utils::OutputSet& outputs) {
    // The exchange empties the member before the first write, so a second call writes nothing, and
    // a write that throws drops the remaining text too.
    for (const auto& [path, text] : std::exchange(m_renderedVHDL, {}))
        utils::writeFile(outputs, path, text);
}

void AST::forEachFileOfVHDL(const std::filesystem::path& destination, const FileVisitor& visit) const {
    if (isSingleFileDestination(destination)) {
        visit(destination, [&](std::ostream& stream) {
            for (const auto& package : m_packages)
                package->writeVHDL(stream);
            // In a single file a unit must stand before those that use it, hence packages first
            // and then the sorted entities.
            for (const Entity* entity : getDependencySortedEntities())
                entity->writeVHDL(stream);
        });
        return;
    }

    const auto visitOwnFile = [&](const auto& unit) {
        visit(getFilename(destination, unit->getName()), [&](std::ostream& stream) { unit->writeVHDL(stream); });
    };
    std::ranges::for_each(m_packages, visitOwnFile);
    // With one file per unit the entities come in order of creation, the top one first, so this is
    // not an order of analysis.
    std::ranges::for_each(m_entities, visitOwnFile);
}

std::vector<AST::File> AST::render(const std::filesystem::path& destination) const {
    std::vector<File> files;
    forEachFileOfVHDL(destination, [&](const std::filesystem::path& path, const UnitWriter& writeUnits) {
        std::ostringstream text;
        // A new stream takes the global locale, which may group digits: 1024 could come out as
        // "1,024", which is not a VHDL number.
        text.imbue(std::locale::classic());
        writeUnits(text);
        files.push_back({path, std::move(text).str()});
    });
    return files;
}

std::vector<std::filesystem::path> AST::getFilesOfVHDL(const std::filesystem::path& destination) const {
    std::vector<std::filesystem::path> files;
    // The unit writers are not called, so no text is made. For a directory the units must exist
    // already, as the paths come from their names.
    forEachFileOfVHDL(destination,
                      [&](const std::filesystem::path& path, const UnitWriter&) { files.push_back(path); });
    return files;
}

Entity* AST::getRootEntity() const {
    TSVL_CHECK(!m_entities.empty());
    // Relies on `convert` creating the top entity before any other.
    return m_entities.front().get();
}

// Lists parents before their children with a stack, then reverses. If A instantiates B and C, and
// B instantiates D, the walk gives A, B, D, C and the result is C, D, B, A. An entity listed by
// two others would appear twice.
std::vector<const Entity*> AST::getDependencySortedEntities() const {
    std::vector<const Entity*> sorted;
    std::vector<const Entity*> pending{getRootEntity()};
    while (!pending.empty()) {
        sorted.push_back(pending.back());
        pending.pop_back();
        const std::vector<const Entity*> subEntities = sorted.back()->getSubEntities();
        pending.insert(pending.end(), subEntities.rbegin(), subEntities.rend());
    }
    std::ranges::reverse(sorted);
    return sorted;
}

std::filesystem::path AST::getFilename(const std::filesystem::path& basePath, const std::string& unitName) const {
    // No dot is added, so the extension must bring its own: "out", "top" and ".vhd" give
    // out/top.vhd.
    return basePath / (unitName + m_codeFormatting.getFilenameExtension());
}

bool AST::isEmpty(const hlim::NodeGroup* group, bool recursive) const {
    if (std::ranges::any_of(group->getNodes(), [&](const auto* node) { return m_exportSubnet.contains(node); }))
        return false;
    return !recursive ||
           std::ranges::all_of(group->getChildren(), [&](const auto& child) { return isEmpty(child.get(), true); });
}

bool AST::findLocalDeclaration(hlim::NodePort driver, std::vector<const BaseGrouping*>& reversePath) const {
    // Before `convert` there is no root to ask, and `getRootEntity` would fail its check.
    return !m_entities.empty() && getRootEntity()->findLocalDeclaration(driver, reversePath);
}

void AST::assignNodeToGrouping(const hlim::BaseNode* node, const BaseGrouping* grouping) {
    m_nodeToGrouping[node] = grouping;
}

const BaseGrouping* AST::getGrouping(const hlim::BaseNode* node) const {
    const auto found = m_nodeToGrouping.find(node);
    return found != m_nodeToGrouping.end() ? found->second : nullptr;
}

const std::string& AST::getDesiredSignalName(hlim::NodePort port) {
    // An empty entry means not worked out yet. The returned reference stays valid as the map
    // grows, because rehashing an unordered map does not move its elements.
    std::string& name = m_desiredSignalNames[port];
    if (name.empty())
        name = findDesiredSignalName(port);
    return name;
}

void AST::reservePrimitiveLibraries() {
    for (const hlim::BaseNode* node : m_exportSubnet)
        if (const auto* primitive = hlim::nodeCast<hlim::Node_External>(node))
            m_namespaceScope.reserveName(primitive->getLibraryName());
}

void AST::checkEveryNodeIsPlaced() const {
    // The value of such a node would silently become an input of the top entity.
    for (const hlim::BaseNode* node : m_exportSubnet)
        TSVL_CHECK(getGrouping(node) || !m_liveLogic.contains(node),
                   "The " + node->getTypeName() + " node '" + node->getName() + "' (id " +
                       std::to_string(node->getId()) + ") is in no group that can export it.");
}

} // namespace tsvl::vhdl
