#pragma once

#include "tsvl/export/vhdl/LiveLogic.h"
#include "tsvl/export/vhdl/NamespaceScope.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tsvl::utils {
class OutputSet;
}

namespace tsvl {
class SynthesisTool;
}

namespace tsvl::vhdl {

class BaseGrouping;
class BasicBlock;
class Entity;
class InterfacePackageContent;
class Package;

/// The syntax tree of one export: owns the packages, the entities and the scope of their names. The formatting, the
/// tool and the circuit must outlive it.
class AST {
public:
    AST(const CodeFormatting& codeFormatting, SynthesisTool& synthesisTool);
    ~AST();

    /// Before `convert`, so that an entity of the same name gives way.
    void createInterfacePackage(const InterfacePackageContent& content);
    /// Builds the entities of a post-processed circuit and names all that they declare. No port of the top entity gets
    /// the name of `library`, which it would hide where the design is instantiated.
    void convert(const hlim::Circuit& circuit, std::string_view library = {});
    /// Makes the text of all units, into one file if `destination` has an extension, else each into its own file in
    /// that directory, without writing it: a design error that the text reveals is found before any file is touched.
    void renderVHDL(const std::filesystem::path& destination);
    /// Writes what `renderVHDL` made, once.
    void writeRenderedVHDL(utils::OutputSet& outputs);
    /// The files that `renderVHDL` makes for `destination`.
    [[nodiscard]] std::vector<std::filesystem::path> getFilesOfVHDL(const std::filesystem::path& destination) const;

    /// Creates an Entity, or one of a derived class, that the tree owns. The top entity has no parent.
    template<class T = Entity>
    T& createEntity(const std::string& desiredName, BasicBlock* parent) {
        return static_cast<T&>(*m_entities.emplace_back(std::make_unique<T>(*this, desiredName, parent)));
    }

    [[nodiscard]] const CodeFormatting& getCodeFormatting() const { return m_codeFormatting; }
    [[nodiscard]] SynthesisTool& getSynthesisTool() const { return m_synthesisTool; }
    [[nodiscard]] NamespaceScope& getNamespaceScope() { return m_namespaceScope; }
    [[nodiscard]] const NamespaceScope& getNamespaceScope() const { return m_namespaceScope; }
    [[nodiscard]] const hlim::ConstSubnet& getExportSubnet() const { return m_exportSubnet; }
    [[nodiscard]] const LiveLogic& getLiveLogic() const { return m_liveLogic; }

    /// The helper package first.
    [[nodiscard]] const std::vector<std::unique_ptr<Package>>& getPackages() const { return m_packages; }
    [[nodiscard]] Entity* getRootEntity() const;
    /// Every entity after all that it instantiates, so the top entity last.
    [[nodiscard]] std::vector<const Entity*> getDependencySortedEntities() const;
    [[nodiscard]] std::filesystem::path getFilename(const std::filesystem::path& basePath,
                                                    const std::string& unitName) const;

    /// Whether none of the group's nodes is exported.
    [[nodiscard]] bool isEmpty(const hlim::NodeGroup* group, bool recursive) const;
    /// Whether `driver` is declared as a signal or variable. If so, appends the groupings from the declaring one up to
    /// the top entity.
    bool findLocalDeclaration(hlim::NodePort driver, std::vector<const BaseGrouping*>& reversePath) const;

    void assignNodeToGrouping(const hlim::BaseNode* node, const BaseGrouping* grouping);
    /// The process, block or entity that writes the node; null if none does.
    [[nodiscard]] const BaseGrouping* getGrouping(const hlim::BaseNode* node) const;

    /// `findDesiredSignalName`, worked out once: it reads all consumers, and each of them may be an entity that asks.
    [[nodiscard]] const std::string& getDesiredSignalName(hlim::NodePort port);

private:
    struct File {
        std::filesystem::path path;
        std::string text;
    };
    using UnitWriter = std::function<void(std::ostream&)>;
    using FileVisitor = std::function<void(const std::filesystem::path& path, const UnitWriter& writeUnits)>;
    /// The one list of the VHDL files for `destination`: each with what writes the text of its units.
    void forEachFileOfVHDL(const std::filesystem::path& destination, const FileVisitor& visit) const;
    [[nodiscard]] std::vector<File> render(const std::filesystem::path& destination) const;

    void reservePrimitiveLibraries();
    void checkEveryNodeIsPlaced() const;

    const CodeFormatting& m_codeFormatting;
    SynthesisTool& m_synthesisTool;
    NamespaceScope m_namespaceScope;
    std::vector<std::unique_ptr<Entity>> m_entities;
    std::vector<std::unique_ptr<Package>> m_packages;
    std::unordered_map<const hlim::BaseNode*, const BaseGrouping*> m_nodeToGrouping;
    std::unordered_map<hlim::NodePort, std::string> m_desiredSignalNames;
    hlim::ConstSubnet m_exportSubnet;
    LiveLogic m_liveLogic;
    std::vector<File> m_renderedVHDL;
};

} // namespace tsvl::vhdl
