/*
 * Lays out comments and declarations as text and proposes names for the VHDL export. Each name
 * method works out one candidate from the wish, a fallback for an empty wish and the attempt
 * number. Nothing here records which names are taken, so a caller that finds a candidate in use
 * has to ask again with a higher attempt. The comment methods write straight to the stream, and
 * those for blocks, processes and code write nothing for an empty comment.
 */
#include "tsvl/export/vhdl/DefaultCodeFormatting.h"

#include "tsvl/export/vhdl/Syntax.h"
#include "tsvl/hlim/Node.h"
#include "tsvl/utils/Text.h"

#include <array>

namespace tsvl::vhdl {
namespace {

// Each line, the last one too, ends with a line break, because setBanner puts the closing rule
// directly behind this text.
constexpr std::string_view GENERATED_FILE_NOTICE = R"(-- This file was auto generated from Tesvel. DO NOT MODIFY. Any
-- changes made directly can not be brought back into the source
-- material and will be lost uppon regeneration.
)";
constexpr std::string_view BANNER_RULE = "--------------------------------------------------------------------\n";
constexpr std::string_view COMMENT_RULE = "------------------------------------------------\n";

/// Indexed by CodeFormatting::SignalType.
constexpr std::array SIGNAL_PREFIXES = {"in_", "out_", "c_in_", "c_out_", "r_in_", "r_out_", "s_", "v_", "C_"};

// The first attempt, 0, gives the plain name and later ones count from two: "data", "data_2",
// "data_3" for attempts 0, 1 and 2. An empty wish takes the default first, so it is numbered in
// the same way.
std::string propose(std::string_view desiredName, std::string_view defaultName, unsigned attempt) {
    std::string name(desiredName.empty() ? defaultName : desiredName);
    if (attempt > 0)
        name += '_' + std::to_string(attempt + 1);
    return name;
}

} // namespace

DefaultCodeFormatting::DefaultCodeFormatting() {
    m_indentation = "    ";
    m_filenameExtension = ".vhd";
    setBanner(GENERATED_FILE_NOTICE);
}

// Replaces the whole header instead of adding to it, so a derived class can call this after the
// base constructor has set its own banner. The header starts with a blank line.
void DefaultCodeFormatting::setBanner(std::string_view lines) {
    m_fileHeader.assign(1, '\n').append(BANNER_RULE).append(lines).append(BANNER_RULE);
}

// Unlike the block comment, this one is written even if the comment is empty, since the heading
// still carries the entity's name.
void DefaultCodeFormatting::formatEntityComment(std::ostream& stream, std::string_view name,
                                                std::string_view comment) const {
    stream << COMMENT_RULE << "--  Entity: " << name << '\n';
    formatCommentLines(stream, 0, comment);
    stream << COMMENT_RULE << '\n';
}

void DefaultCodeFormatting::formatBlockComment(std::ostream& stream, std::string_view, std::string_view comment) const {
    if (comment.empty())
        return;
    indent(stream, 1) << COMMENT_RULE;
    formatCommentLines(stream, 1, comment);
    indent(stream, 1) << COMMENT_RULE;
}

void DefaultCodeFormatting::formatProcessComment(std::ostream& stream, int depth, std::string_view,
                                                 std::string_view comment) const {
    if (!comment.empty())
        formatCommentLines(stream, depth, comment);
}

// A VHDL comment ends with its line, so each line gets its own dashes. Empty lines are dropped,
// while the line break at the start sets the comment off from the code above it.
void DefaultCodeFormatting::formatCodeComment(std::ostream& stream, int depth, std::string_view comment) const {
    if (comment.empty())
        return;
    stream << '\n';
    for (const std::string& line : splitComment(comment))
        if (!line.empty())
            indent(stream, depth) << "-- " << line << '\n';
}

// Only vector types get a range. For a scalar the declaration's width is ignored.
void DefaultCodeFormatting::formatDataType(std::ostream& stream, const VHDLSignalDeclaration& declaration) const {
    formatDataTypeName(stream, declaration.dataType);
    if (isVector(declaration.dataType))
        stream << bitRange(0, declaration.width);
}

void DefaultCodeFormatting::formatDeclaration(std::ostream& stream, const VHDLSignalDeclaration& declaration) const {
    stream << declaration.name << " : ";
    formatDataType(stream, declaration);
}

void DefaultCodeFormatting::formatDataTypeName(std::ostream& stream, VHDLDataType dataType) const {
    stream << typeName(dataType);
}

std::string DefaultCodeFormatting::getNodeName(const hlim::BaseNode* node, unsigned attempt) const {
    return propose(node->getName(), "unnamed", attempt);
}

// The number is added before the prefix and before the change to capitals, so a constant wished as
// "mask" becomes "MASK_2" behind its prefix on attempt 1. A type beyond the table gets the bare
// name, which keeps the lookup within bounds.
std::string DefaultCodeFormatting::getSignalName(std::string_view desiredName, SignalType type,
                                                 unsigned attempt) const {
    const std::string name = propose(desiredName, "unnamed", attempt);
    if (type >= SIGNAL_PREFIXES.size())
        return name;
    return SIGNAL_PREFIXES[type] + (type == SIG_CONSTANT ? utils::toUpper(name) : name);
}

std::string DefaultCodeFormatting::getPackageName(std::string_view desiredName, unsigned attempt) const {
    return propose(desiredName, "UnnamedPackage", attempt);
}

std::string DefaultCodeFormatting::getEntityName(std::string_view desiredName, unsigned attempt) const {
    return propose(desiredName, "UnnamedEntity", attempt);
}

std::string DefaultCodeFormatting::getBlockName(std::string_view desiredName, unsigned attempt) const {
    return propose(desiredName, "unnamedBlock", attempt);
}

// The kind of process comes after the number: a clocked "fsm" on attempt 1 is "fsm_2_reg". A
// clocked and a combinational process of the same wish therefore differ on the first attempt
// already.
std::string DefaultCodeFormatting::getProcessName(std::string_view desiredName, bool clocked, unsigned attempt) const {
    return propose(desiredName, "unnamedProcess", attempt) + (clocked ? "_reg" : "_comb");
}

std::string DefaultCodeFormatting::getClockName(std::string_view desiredName, unsigned attempt) const {
    return propose(desiredName, "unnamedClock", attempt);
}

std::string DefaultCodeFormatting::getIoPinName(std::string_view desiredName, unsigned attempt) const {
    return propose(desiredName, "unnamedIoPin", attempt);
}

std::string DefaultCodeFormatting::getInstanceName(std::string_view desiredName, unsigned attempt) const {
    return propose(desiredName, "unnamedInstance", attempt);
}

} // namespace tsvl::vhdl
