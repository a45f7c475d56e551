#include "support/Errors.h"
#include "support/Files.h"
#include "tsvl/scl/arch/FromConfig.h"
#include "tsvl/scl/arch/general/FPGADevice.h"
#include "tsvl/utils/ConfigTree.h"
#include "tsvl/utils/Exceptions.h"

#include <gtest/gtest.h>

#include <regex>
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

} // namespace
} // namespace tsvl::test
