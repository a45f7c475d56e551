/*
 * Cuts the names under which compound members are reported out of two kinds of text: a type's
 * run-time name and the argument list that TSVL_COMPOUND turned into a string.
 */
#include "tsvl/frontend/CompoundWalk.h"

#include <algorithm>
#include <cctype>

namespace tsvl::internal {

std::string_view shortTypeName(const std::type_info& type) {
    std::string_view name = type.name();
    if (const size_t scope = name.find("::"); scope != std::string_view::npos)
        name.remove_prefix(scope + 2);
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front())))
        return {};

    const auto continuesName = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; };
    return {name.begin(), std::ranges::find_if_not(name, continuesName)};
}

std::string_view memberName(std::string_view names, size_t index) {
    // For "valid, data" and index 1 this drops "valid,", and the lines below trim " data" to
    // "data".
    for (size_t skipped = 0; skipped < index; ++skipped)
        names.remove_prefix(names.find(',') + 1);
    names.remove_prefix(names.find_first_not_of(' '));
    return names.substr(0, names.find_first_of(" ,"));
}

} // namespace tsvl::internal
