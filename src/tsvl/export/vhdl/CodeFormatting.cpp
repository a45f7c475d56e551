/*
 * Lays out indented lines, comments, lists and port maps for the generated VHDL, writing straight
 * to the stream and keeping no state between calls.
 */
#include "tsvl/export/vhdl/CodeFormatting.h"

#include "tsvl/export/vhdl/Syntax.h"

namespace tsvl::vhdl {

std::ostream& CodeFormatting::indent(std::ostream& stream, int depth) const {
    for (int level = 0; level < depth; ++level)
        stream << m_indentation;
    return stream;
}

void CodeFormatting::formatCommentLines(std::ostream& stream, int depth, std::string_view comment) const {
    for (const std::string& line : splitComment(comment))
        indent(stream, depth) << "-- " << line << '\n';
}

void CodeFormatting::formatList(std::ostream& stream, int depth, std::span<const std::string> items,
                                char separator) const {
    for (const std::string& item : items) {
        indent(stream, depth) << item;
        // Compares addresses, not texts, so an item equal to the last one still gets its
        // separator.
        if (&item != &items.back())
            stream << separator;
        stream << '\n';
    }
}

void CodeFormatting::formatPortMap(std::ostream& stream, int depth, std::span<const std::string> associations) const {
    // VHDL does not allow an empty port map, so without associations the instantiation just ends
    // in a semicolon.
    if (!associations.empty()) {
        stream << " port map (\n";
        formatList(stream, depth + 1, associations, ',');
        indent(stream, depth) << ')';
    }
    stream << ";\n";
}

} // namespace tsvl::vhdl
