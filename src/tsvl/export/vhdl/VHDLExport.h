#pragma once

#include "tsvl/export/vhdl/Destination.h"
#include "tsvl/export/vhdl/InterfacePackageContent.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tsvl {
class SynthesisTool;
}

namespace tsvl::hlim {
class Circuit;
}

namespace tsvl::sim {
class Simulator;
}

namespace tsvl::utils {
class OutputSet;
}

namespace tsvl::vhdl {

class AST;
class BaseTestbenchRecorder;
class CodeFormatting;

/// The entry point of the export: configure it, then call `exportCircuit` once. A file whose name or path is left
/// empty is not written.
class VHDLExport {
public:
    /// `destination` is a directory, or the one file for all units if it has an extension.
    VHDLExport(std::filesystem::path destination, std::filesystem::path testbenchDestination);
    /// Puts the testbenches beside the design.
    explicit VHDLExport(std::filesystem::path destination);
    ~VHDLExport();

    VHDLExport& setSynthesisTool(std::unique_ptr<SynthesisTool> tool);
    VHDLExport& setFormatting(std::unique_ptr<CodeFormatting> formatting);
    /// The VHDL library that the units are compiled into; empty for "work".
    VHDLExport& setLibrary(std::string library);
    VHDLExport& setProjectFilename(std::string filename);
    VHDLExport& setStandAloneProjectFilename(std::string filename);
    VHDLExport& setConstraintsFilename(std::string filename);
    VHDLExport& setClocksFilename(std::string filename);
    VHDLExport& setInstantiationTemplatePath(std::filesystem::path path);
    /// Has the simulator's next run recorded as a testbench: a self-contained one, or one that replays a file of test
    /// vectors. The export must outlive that run.
    VHDLExport& addTestbenchRecorder(sim::Simulator& simulator, std::string name, bool inlineTestVectors);
    [[nodiscard]] InterfacePackageContent& getInterfacePackageContent() { return m_interfacePackageContent; }

    /// What `exportCircuit` writes, by the setting that places it.
    enum class FileKind { DESIGN, TESTBENCH, TOOL, TEMPLATE };
    struct PlannedFile {
        FileKind kind;
        std::filesystem::path path;
    };

    /// Writes the VHDL of a post-processed circuit, the tool's files and the instantiation template. The circuit must
    /// outlive the export. The same as `prepare`, then `write` into files that are a set of their own: each takes its
    /// place once it is written in full.
    void exportCircuit(hlim::Circuit& circuit);
    /// All of the export that writes nothing: the syntax tree and the names of the units. Then `plannedFiles` is known.
    void prepare(hlim::Circuit& circuit);
    /// Every file that `write` writes, in no particular order.
    [[nodiscard]] std::vector<PlannedFile> plannedFiles() const;
    /// The files of a prepared circuit, and the testbench recorders that will write theirs, all of them files of
    /// `outputs`, which must outlive the recorders.
    void write(hlim::Circuit& circuit, utils::OutputSet& outputs);
    /// An entity "example" that shows how to instantiate the top entity, as a file of `outputs`. Needs a prepared
    /// circuit.
    void writeInstantiationTemplate(utils::OutputSet& outputs, const std::filesystem::path& path) const;
    /// Those that the writers of `write` open their files in.
    [[nodiscard]] utils::OutputSet& outputs() const;
    /// Completes the testbenches, once the simulations have run. Throws if one could not be written in full.
    void finish();

    [[nodiscard]] bool isSingleFileExport() const { return isSingleFileDestination(m_destination); }
    /// As given to the constructor.
    [[nodiscard]] const std::filesystem::path& getDestination() const { return m_destination; }
    /// The directory of the VHDL and the tool's files: `destinationFolder` of the destination.
    [[nodiscard]] std::filesystem::path getDestinationPath() const { return destinationFolder(m_destination); }
    [[nodiscard]] const std::filesystem::path& getTestbenchDestination() const { return m_testbenchDestination; }
    [[nodiscard]] const CodeFormatting* getFormatting() const { return m_formatting.get(); }
    /// Null before `exportCircuit`.
    [[nodiscard]] const AST* getAST() const { return m_ast.get(); }
    /// In the order of the requests; empty before `exportCircuit`.
    [[nodiscard]] const std::vector<std::unique_ptr<BaseTestbenchRecorder>>& getTestbenchRecorders() const {
        return m_testbenchRecorders;
    }
    /// In the order of the requests.
    [[nodiscard]] std::vector<std::string> getTestbenchNames() const;
    [[nodiscard]] const std::string& getLibrary() const { return m_library; }
    [[nodiscard]] const std::string& getProjectFilename() const { return m_projectFilename; }
    [[nodiscard]] const std::string& getStandAloneProjectFilename() const { return m_standAloneProjectFilename; }
    [[nodiscard]] const std::string& getConstraintsFilename() const { return m_constraintsFilename; }
    [[nodiscard]] const std::string& getClocksFilename() const { return m_clocksFilename; }

private:
    struct TestbenchRequest {
        sim::Simulator* simulator;
        std::string name;
        bool inlineTestVectors;
    };

    void createRecorders();
    /// A single design file and the template are named by the user, and could take the place of another file.
    void checkFilesDiffer() const;
    void writeToolFiles(const hlim::Circuit& circuit);

    std::filesystem::path m_destination;
    std::filesystem::path m_testbenchDestination;
    std::unique_ptr<CodeFormatting> m_formatting;
    std::unique_ptr<SynthesisTool> m_synthesisTool;
    InterfacePackageContent m_interfacePackageContent;
    /// Before the recorders, which write into them until they end.
    std::unique_ptr<utils::OutputSet> m_ownOutputs; ///< For `exportCircuit`.
    utils::OutputSet* m_outputs = nullptr;
    std::unique_ptr<AST> m_ast;
    std::vector<TestbenchRequest> m_testbenchRequests;
    std::vector<std::unique_ptr<BaseTestbenchRecorder>> m_testbenchRecorders; ///< They refer to the tree.
    std::string m_library;
    std::string m_projectFilename;
    std::string m_standAloneProjectFilename;
    std::string m_constraintsFilename;
    std::string m_clocksFilename;
    std::filesystem::path m_instantiationTemplatePath;
};

} // namespace tsvl::vhdl
