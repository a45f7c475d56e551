/*
 * Writes a small VHDL design that declares one signal for each port of the top entity and connects
 * them by name. A single pass over clocks, resets and pins both declares the signals and collects
 * the port map, so the two cannot diverge.
 */
#include "tsvl/export/vhdl/InstantiationTemplate.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/export/vhdl/Entity.h"
#include "tsvl/files/OutputFile.h"
#include "tsvl/hlim/coreNodes/Node_Pin.h"

#include <algorithm>

namespace tsvl::vhdl {

void writeInstantiationTemplate(utils::OutputSet& outputs, const AST& ast, const std::string& library,
                                const std::filesystem::path& path) {
    const CodeFormatting& formatting = ast.getCodeFormatting();
    const Entity& top = *ast.getRootEntity();
    // For a top entity called top, this is work.top without a library and lib.top with the library
    // lib.
    const std::string selectedName = (library.empty() ? "work" : library) + '.' + top.getName();

    std::vector<const hlim::Node_Pin*> pins(top.getIoPins().begin(), top.getIoPins().end());
    // Sorting by descending id makes the order of the pins independent of the container they come
    // from.
    std::ranges::sort(pins, std::greater(), &hlim::Node_Pin::getId);

    utils::OutputFile file(outputs, path);
    std::vector<std::string> associations;
    // `lookUp` is the member function of the namespace scope that finds the port's declaration for
    // this kind of object.
    const auto declareSignals = [&](const auto& objects, auto lookUp) {
        for (const auto* object : objects) {
            const VHDLSignalDeclaration& port = (top.getNamespaceScope().*lookUp)(object);
            formatting.formatDeclaration(formatting.indent(file, 1) << "signal ", port);
            file << ";\n";
            associations.push_back(port.name + " => " + port.name);
        }
        file << '\n';
    };

    file << "library ieee;\nuse ieee.std_logic_1164.ALL;\nuse ieee.numeric_std.all;\n\n";
    // VHDL makes the library work visible implicitly, so only a named library needs these clauses.
    if (!library.empty())
        file << "library " << library << ";\nuse " << selectedName << "; \n\n";
    file << "entity example is\nend example;\n\narchitecture rtl of example is\n";
    declareSignals(top.getInputClocks(), &NamespaceScope::getClockName);
    declareSignals(top.getInputResets(), &NamespaceScope::getResetName);
    file << '\n';
    declareSignals(pins, &NamespaceScope::getIoPinName);
    file << "begin\n\n";
    formatting.indent(file, 1) << "example_instance: entity " << selectedName;
    formatting.formatPortMap(file, 1, associations);
    file << "\nend architecture;\n";
    file.close();
}

} // namespace tsvl::vhdl
