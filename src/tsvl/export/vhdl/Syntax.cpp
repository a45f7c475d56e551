/*
 * Checks and repairs names for generated VHDL, cleans comments and spells types and bit ranges.
 * Repair and check are separate: makeBasicIdentifier and cutIdentifier look at the form of a name
 * alone, so their result may still be a reserved name, which isUsableIdentifier finds out.
 */
#include "tsvl/export/vhdl/Syntax.h"

#include "tsvl/utils/Text.h"

#include <cstdint>
#include <iterator>
#include <sstream>
#include <unordered_set>

namespace tsvl::vhdl {
namespace {

// The entries of these lists are in lower case because the lookup compares exactly. Adjacent
// literals join into one string, so a line that is continued ends in a space.
constexpr std::string_view VHDL_93_WORDS =
    "abs access after alias all and architecture array assert attribute begin block body buffer bus case component "
    "configuration constant disconnect downto else elsif end entity exit file for function generate generic group "
    "guarded if impure in inertial inout is label library linkage literal loop map mod nand new next nor not null of "
    "on open or others out package port postponed procedure process pure range record register reject rem report "
    "return rol ror select severity signal shared sla sll sra srl subtype then to transport type unaffected units "
    "until use variable wait when while with xnor xor";

constexpr std::string_view VHDL_2008_WORDS = "assume assume_guarantee context cover default fairness force inherit "
                                             "parameter property protected release restrict restrict_guarantee "
                                             "sequence strong vmode vprop vunit";

constexpr std::string_view NAMES_IN_ENTITIES =
    "ieee std work std_logic std_logic_vector unsigned boolean integer natural string true false resize to_integer "
    "rising_edge falling_edge bool2stdlogic stdlogic2bool impl memory mem_type mem_word_type word_width num_words";

constexpr std::string_view NAMES_IN_TESTBENCHES =
    "fs ps ns us ms sec failure line text read bread readline endfile file_open file_close read_mode std_match "
    "stringcompare tb tb_testbench_is_done inst_root sim_process v_line v_clk v_lead time_in_ps test_vector_file "
    "example example_instance rtl";

std::unordered_set<std::string> collectReservedNames() {
    std::stringstream words;
    // The space after each list keeps its last word apart from the next list's first; "xor" and
    // "assume" would otherwise merge into one word. Words that occur twice are harmless in the
    // set.
    for (const std::string_view list : {VHDL_93_WORDS, VHDL_2008_WORDS, NAMES_IN_ENTITIES, NAMES_IN_TESTBENCHES})
        words << list << ' ';
    return {std::istream_iterator<std::string>(words), {}};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compares with ASCII ranges, so unlike std::isalpha the result does not depend on the locale.
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool isReservedName(std::string_view lowerCaseName) {
    // Built on the first call and kept from then on.
    static const auto names = collectReservedNames();
    return names.contains(std::string(lowerCaseName));
}

bool isUsableIdentifier(std::string_view name) {
    return name.size() <= MAX_IDENTIFIER_LENGTH && utils::isVhdlBasicIdentifier(name) &&
           !isReservedName(utils::toLower(name));
}

std::string makeBasicIdentifier(std::string_view name) {
    std::string result;
    for (const char c : name) {
        if (isLetter(c) || isDigit(c))
            result += c;
        else if (!result.empty() && result.back() != '_')
            result += '_';
    }
    // The prefix goes on before the trailing underscore comes off, so an empty result ends as
    // "unnamed". "2nd__stage-" first becomes "2nd_stage_" and then "unnamed_2nd_stage".
    if (result.empty() || isDigit(result.front()))
        result = "unnamed_" + result;
    if (result.back() == '_')
        result.pop_back();
    return result;
}

std::string cutIdentifier(std::string_view identifier, size_t maxLength) {
    std::string_view cut = identifier.substr(0, maxLength);
    // Cutting "data_in" to 5 characters leaves "data_", and this loop shortens it to "data".
    while (cut.ends_with('_'))
        cut.remove_suffix(1);
    return std::string(cut);
}

// Line breaks are kept as they come: "a\n" gives "a" and an empty line. A tab is the one control
// character that passes through.
std::vector<std::string> splitComment(std::string_view comment) {
    std::vector<std::string> lines(1);
    for (const char c : comment) {
        if (c == '\n' || c == '\v' || c == '\f')
            lines.emplace_back();
        else if (c == '\t' || !utils::hasControlCharacter({&c, 1}))
            lines.back() += c;
    }
    return lines;
}

std::string_view typeName(VHDLDataType dataType) {
    switch (dataType) {
    case VHDLDataType::BOOL: return "BOOL";
    case VHDLDataType::STD_LOGIC: return "STD_LOGIC";
    case VHDLDataType::STD_LOGIC_VECTOR: return "STD_LOGIC_VECTOR";
    case VHDLDataType::UNSIGNED: return "UNSIGNED";
    }
    // Reached for a value outside the enumerators above. Having no default in the switch lets
    // compilers warn when an enumerator is not handled.
    return "UNHANDLED_DATA_TYPE";
}

std::string bitRange(size_t offset, size_t width) {
    // The subtraction is signed, since an unsigned 0 - 1 would wrap round to a huge bound.
    return '(' + std::to_string(static_cast<int64_t>(offset + width) - 1) + " downto " + std::to_string(offset) + ')';
}

} // namespace tsvl::vhdl
