/*
 * Writes the statement that instantiates an external primitive, with its generic and port maps.
 * getClockPorts lists the named clock and reset ports, portAssociations joins them with the
 * connected inputs and outputs, and writePrimitiveInstantiation lays out the result. Signal, clock
 * and reset names are looked up in the scope of the parent grouping, so they must have been
 * allocated before anything is written.
 */
#include "tsvl/export/vhdl/PrimitiveInstantiation.h"

#include "tsvl/export/vhdl/AST.h"
#include "tsvl/hlim/supportNodes/Node_External.h"

namespace tsvl::vhdl {
namespace {

// With no library and a package p, a primitive named prim becomes "work.p.prim".
std::string selectedName(const hlim::Node_External& primitive) {
    std::string name = primitive.getLibraryName().empty() ? "work" : primitive.getLibraryName();
    if (!primitive.getPackageName().empty())
        name += '.' + primitive.getPackageName();
    return name + '.' + primitive.getName();
}

// Only UNSIGNED needs the conversion; other types are passed on by name.
std::string convertIfUnsigned(const std::string& name, const VHDLSignalDeclaration& signal, const char* type) {
    return signal.dataType == VHDLDataType::UNSIGNED ? type + ('(' + name + ')') : name;
}

std::vector<std::string> portAssociations(const hlim::Node_External& primitive, const NamespaceScope& scope) {
    std::vector<std::string> lines;
    for (const auto& [name, clock, isReset] : getClockPorts(primitive)) {
        // The name is looked up under the source of the pin, not the clock of the slot, so clocks
        // that share a pin connect to the same signal.
        if (!isReset)
            lines.push_back(name + " => " + scope.getClockName(clock->getClockPinSource()).name);
        else if (clock->getRegAttribs().resetType != hlim::RegisterAttributes::ResetType::NONE)
            lines.push_back(name + " => " + scope.getResetName(clock->getResetPinSource()).name);
    }
    for (size_t input = 0; input < primitive.getNumInputPorts(); ++input) {
        // An unconnected input has no driver whose name could be looked up, so it gets no
        // association.
        if (!primitive.getDriver(input).node)
            continue;
        const VHDLSignalDeclaration& signal = scope.getNodePortName(primitive.getDriver(input));
        lines.push_back(primitive.getInputName(input) + " => " +
                        convertIfUnsigned(signal.name, signal, "STD_LOGIC_VECTOR"));
    }
    for (size_t output = 0; output < primitive.getNumOutputPorts(); ++output) {
        if (primitive.getDirectlyDriven(output).empty())
            continue;
        const VHDLSignalDeclaration& signal = scope.getNodePortName(outputOf(&primitive, output));
        // On an output the conversion stands on the side of the port, because the value flows from
        // there to the signal: UNSIGNED(q) => s.
        lines.push_back(convertIfUnsigned(primitive.getOutputName(output), signal, "UNSIGNED") + " => " + signal.name);
    }
    return lines;
}

} // namespace

std::vector<PrimitiveClockPort> getClockPorts(const hlim::Node_External& primitive) {
    std::vector<PrimitiveClockPort> ports;
    for (size_t slot = 0; slot < primitive.getClocks().size(); ++slot)
        for (const bool isReset : {false, true}) {
            const auto& names = isReset ? primitive.getResetPortNames() : primitive.getClockPortNames();
            // A slot may have no clock, and the name lists may be shorter than the list of clocks
            // or hold empty names. With two clocks, the clock names {"clk"} and the reset names
            // {"", "rst"}, the result is clk for slot 0 and rst for slot 1.
            if (primitive.getClocks()[slot] && slot < names.size() && !names[slot].empty())
                ports.push_back({names[slot], primitive.getClocks()[slot], isReset});
        }
    return ports;
}

void writePrimitiveInstantiation(std::ostream& stream, int indentation, const BaseGrouping& parent,
                                 const hlim::Node_External& primitive, const std::string& label) {
    const CodeFormatting& formatting = parent.getAST().getCodeFormatting();
    // An empty list writes nothing, as VHDL has no empty map. Each map begins with its own line
    // break, so the closing semicolon can follow whichever part came last.
    const auto writeMap = [&](const char* opening, const std::vector<std::string>& associations) {
        if (associations.empty())
            return;
        formatting.indent(stream << '\n', indentation) << opening << '\n';
        formatting.formatList(stream, indentation + 1, associations, ',');
        formatting.indent(stream, indentation) << ')';
    };

    std::vector<std::string> generics;
    for (const auto& [name, value] : primitive.getGenericParameters())
        generics.push_back(name + " => " + value);

    formatting.indent(stream, indentation)
        << label << " : " << (primitive.isEntity() ? " entity " : "") << selectedName(primitive);
    writeMap(" generic map (", generics);
    writeMap(" port map (", portAssociations(primitive, parent.getNamespaceScope()));
    stream << ";\n";
}

} // namespace tsvl::vhdl
