/*
 * Supplies the DOT syntax that the drawings share: the graph's frame, node statements and quoted
 * text. `writeGraph` opens the file, lets the caller's function stream the statements between the
 * braces, and closes it. Labels, shapes and colours all pass through `quote`, so callers of
 * `writeNode` hand over plain text and must not escape it themselves.
 */
#include "tsvl/hlim/dot/DotFile.h"

#include "tsvl/files/OutputFile.h"
#include "tsvl/files/OutputSet.h"
#include "tsvl/hlim/coreNodes/Node_Register.h"
#include "tsvl/utils/Text.h"

#include <stdexcept>

namespace tsvl::hlim::dot {

namespace {

/// Graphviz can neither parse nor lay out a label with very long lines, such as the value of a wide constant.
constexpr size_t MAX_LINE_LENGTH = 256;

// True for bytes of the form 10xxxxxx. In the pair C3 A9, a line may be broken before C3 but not
// before A9.
bool continuesUtf8Character(char byte) {
    return (byte & 0xC0) == 0x80;
}

utils::OutputFile open(utils::OutputSet& outputs, const std::filesystem::path& path) {
    try {
        return utils::OutputFile(outputs, path);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("Could not open file! ") + error.what());
    }
}

} // namespace

void writeGraph(const std::filesystem::path& path, const std::function<void(std::ostream&)>& writeBody) {
    // A drawing is a file of its own, beside no run's outputs.
    utils::OutputSet outputs(std::vector<std::filesystem::path>{path});
    utils::OutputFile file = open(outputs, path);
    file << "digraph G {\n";
    writeBody(file);
    file << "}\n";
    file.close();
}

void writeNode(std::ostream& out, size_t number, std::string_view label, std::string_view shape,
               std::string_view fillColour) {
    out << "node_" << number << "[label=" << quote(label) << " shape=" << quote(shape);
    if (!fillColour.empty())
        out << " style=\"filled\" fillcolor=" << quote(fillColour);
    out << "];\n";
}

std::string quote(std::string_view text) {
    std::string result = "\"";
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lineStart = i + 1;
        } else if (i - lineStart >= MAX_LINE_LENGTH && !continuesUtf8Character(text[i])) {
            // Of 300 plain characters, 256 stay on the first line and 44 move to the next. Within
            // a multi-byte character the break waits until the character has ended.
            result += "\\n";
            lineStart = i;
        }
        switch (text[i]) {
        case '"': result += "\\\""; break;
        case '\\': result += "\\\\"; break;
        case '\n': result += "\\n"; break;
        // Graphviz decodes HTML entities in labels, so text that happens to look like one would be
        // drawn as a single character.
        case '&': result += "&amp;"; break;
        default: result += utils::hasControlCharacter(text.substr(i, 1)) ? ' ' : text[i];
        }
    }
    return result + '"';
}

std::string describe(const ConnectionType& type) {
    if (type.interpretation == ConnectionType::BITVEC)
        return "BVEC(" + std::to_string(type.width) + ")";
    return type.interpretation == ConnectionType::BOOL ? "BOOL" : "DEPENDENCY";
}

// Both flags give "FB", and neither gives an empty string.
std::string retimingLetters(const Node_Register& reg) {
    return std::string(reg.hasFlag(Node_Register::ALLOW_RETIMING_FORWARD) ? "F" : "") +
           (reg.hasFlag(Node_Register::ALLOW_RETIMING_BACKWARD) ? "B" : "");
}

} // namespace tsvl::hlim::dot
