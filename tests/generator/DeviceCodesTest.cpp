#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/config/ConfigTree.h"
#include "tsvl/scl/arch/FromConfig.h"
#include "tsvl/scl/arch/general/FPGADevice.h"
#include "tsvl/utils/Exceptions.h"

#include <gmock/gmock.h>

#include <cctype>
#include <regex>
#include <set>
#include <sstream>

namespace tsvl::test {
namespace {

struct DocumentedFamily {
    std::string vendor, family, form, accepted, refused;
};

std::string cellText(std::string cell) {
    std::erase(cell, '`');
    const size_t begin = cell.find_first_not_of(' ');
    return begin == std::string::npos ? "" : cell.substr(begin, cell.find_last_not_of(' ') - begin + 1);
}

/// The rows of the table under "Device codes" in the user's guide to the configuration. An empty vendor cell repeats
/// the vendor above.
std::vector<DocumentedFamily> documentedFamilies() {
    std::istringstream guide(readFile(projectFile("docs/configuration.md")));
    std::vector<DocumentedFamily> families;
    bool inSection = false;
    for (std::string line; std::getline(guide, line);) {
        if (line.starts_with('#'))
            inSection = line == "### Device codes";
        if (!inSection || !line.starts_with("| ") || line.starts_with("| Vendor"))
            continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');)
            cells.push_back(cellText(cell));
        EXPECT_EQ(cells.size(), 5u) << line;
        cells.resize(5);
        if (cells[0].empty() && !families.empty())
            cells[0] = families.back().vendor;
        families.push_back({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
    return families;
}

/// The guide's notation for a form, as a regular expression.
std::regex formPattern(std::string_view form) {
    constexpr std::string_view ANY_FURTHER_TEXT = "…";
    std::string pattern;
    for (size_t i = 0; i < form.size(); ++i) {
        if (form.substr(i).starts_with(ANY_FURTHER_TEXT)) {
            pattern += ".*";
            i += ANY_FURTHER_TEXT.size() - 1;
            continue;
        }
        switch (form[i]) {
        case '#': pattern += "\\d"; break;
        case '{': pattern += "(?:"; break;
        case ',': pattern += '|'; break;
        case '}': pattern += ')'; break;
        default: pattern += form[i];
        }
    }
    return std::regex(pattern);
}

std::string familyOf(const std::string& vendor, const std::string& device) {
    const auto technology = scl::arch::technologyFromConfig(
        utils::YamlConfigTree::fromText("{vendor: " + vendor + ", device: " + device + '}'));
    return dynamic_cast<const scl::arch::FPGADevice&>(*technology).getFamily();
}

/// The family that the program gives `device`, or nothing when it refuses the code.
std::string familyOrNothing(const std::string& vendor, const std::string& device) {
    try {
        return familyOf(vendor, device);
    } catch (const utils::DesignError& error) {
        if (std::string_view(error.what()).find("does not match the pattern") == std::string_view::npos)
            throw;
        return "";
    }
}

/// The family that the guide gives `device`: that of the first of the vendor's forms that fits, or nothing.
std::string documentedFamilyOf(const std::vector<DocumentedFamily>& families, const std::vector<std::regex>& forms,
                               const std::string& vendor, const std::string& device) {
    for (size_t i = 0; i < families.size(); ++i)
        if (families[i].vendor == vendor && std::regex_match(device, forms[i]))
            return families[i].family;
    return "";
}

/// The letters of the choices (`[…]` and `{…}`) in `form`.
std::string choiceLetters(std::string_view form) {
    std::string letters;
    bool inChoice = false;
    for (const char character : form) {
        if (character == '[' || character == '{')
            inChoice = true;
        else if (character == ']' || character == '}')
            inChoice = false;
        else if (inChoice && std::isupper(static_cast<unsigned char>(character)) &&
                 letters.find(character) == std::string::npos)
            letters += character;
    }
    return letters;
}

/// The near variants of the accepted example of `example`: the code with one character replaced, removed or added,
/// with one letter in lower case, or with two neighbours removed (an optional pair such as "ES"). A character put in is
/// a digit, a letter that no form names, or a letter of a choice: of any form where one is replaced, so that a form
/// that leaves out a letter still meets it, and of the example's own form where one is added.
std::set<std::string> nearVariants(const DocumentedFamily& example, const std::vector<DocumentedFamily>& families) {
    std::string named;
    std::string anyChoice;
    for (const DocumentedFamily& documented : families) {
        named += documented.form;
        anyChoice += choiceLetters(documented.form);
    }
    std::string stranger;
    for (char letter = 'Z'; letter >= 'A' && stranger.empty(); --letter)
        if (named.find(letter) == std::string::npos)
            stranger = letter;
    const std::string replacements = "0" + stranger + anyChoice;
    const std::string additions = "0" + stranger + choiceLetters(example.form);

    const std::string& code = example.accepted;
    std::set<std::string> variants;
    for (size_t i = 0; i <= code.size(); ++i) {
        for (const char character : additions)
            variants.insert(std::string(code).insert(i, 1, character));
        if (i == code.size())
            break;
        variants.insert(std::string(code).erase(i, 1));
        variants.insert(std::string(code).erase(i, 2));
        variants.insert(
            std::string(code).replace(i, 1, 1, static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])))));
        for (const char character : replacements)
            variants.insert(std::string(code).replace(i, 1, 1, character));
    }
    variants.erase(code);
    return variants;
}

TEST(DeviceCodes, AreAcceptedAndRefusedAsTheGuideSays) {
    const std::vector<DocumentedFamily> families = documentedFamilies();
    EXPECT_EQ(families.size(), 8u);
    for (const DocumentedFamily& documented : families) {
        SCOPED_TRACE(documented.vendor + ' ' + documented.family);
        const std::regex form = formPattern(documented.form);
        EXPECT_TRUE(std::regex_match(documented.accepted, form));
        EXPECT_FALSE(std::regex_match(documented.refused, form));

        EXPECT_EQ(familyOf(documented.vendor, documented.accepted), documented.family);
        EXPECT_ERROR(utils::DesignError, "The device string " + documented.refused + " does not match the pattern",
                     familyOf(documented.vendor, documented.refused));
    }
}

// The examples alone would let a form name too many or too few characters at a place that the examples do not try.
TEST(DeviceCodes, NearTheExamplesAreAcceptedExactlyWhereAFormOfTheGuideFits) {
    const std::vector<DocumentedFamily> families = documentedFamilies();
    std::vector<std::regex> forms;
    for (const DocumentedFamily& documented : families)
        forms.push_back(formPattern(documented.form));
    for (const DocumentedFamily& example : families) {
        std::vector<std::string> disagreements;
        for (const std::string& variant : nearVariants(example, families)) {
            const std::string documented = documentedFamilyOf(families, forms, example.vendor, variant);
            const std::string taken = familyOrNothing(example.vendor, variant);
            if (documented != taken)
                disagreements.push_back(variant + ": the guide says '" + documented + "', the program '" + taken + "'");
        }
        EXPECT_THAT(disagreements, testing::IsEmpty()) << example.vendor << ' ' << example.family;
    }
}

} // namespace
} // namespace tsvl::test
