/*
 * Builds signal names from the names of other nodes. An empty string means that there is no name,
 * and it is passed on instead of being built into a partial name.
 */
#include "tsvl/hlim/coreNodes/NameInference.h"

#include "tsvl/hlim/Node.h"

#include <charconv>
#include <limits>

namespace tsvl::hlim {

std::string getDriverName(const BaseNode& node, size_t inputPort) {
    const BaseNode* driver = node.getDriver(inputPort).node;
    return driver ? driver->getName() : std::string();
}

std::string joinOperandNames(const BaseNode& node, std::string_view infix) {
    std::string left = getDriverName(node, 0);
    const std::string right = getDriverName(node, 1);
    if (left.empty() || right.empty())
        return {};
    return left.append(infix).append(right);
}

std::string withNextNumberedSuffix(std::string_view name, std::string_view suffix) {
    if (name.empty())
        return {};

    // For "x_mux9" the stem is "x_mux" and the digits are "9". If the name is all digits, npos + 1
    // wraps to 0 and the stem is empty.
    const std::string_view stem = name.substr(0, name.find_last_not_of("0123456789") + 1);
    const std::string_view digits = name.substr(stem.size());
    uint64_t number = 0;
    // A number that cannot be counted on is just part of the name.
    const bool countable = std::from_chars(digits.begin(), digits.end(), number).ec == std::errc() &&
                           number != std::numeric_limits<uint64_t>::max();
    // With the suffix "_mux", "x9" has another stem and becomes "x9_mux1". A name without digits
    // is not countable either, as from_chars fails on an empty range.
    if (countable && stem.ends_with(suffix))
        return std::string(stem) + std::to_string(number + 1);
    return std::string(name).append(suffix) + '1';
}

} // namespace tsvl::hlim
