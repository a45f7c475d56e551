#include "tsvl/utils/Enumeration.h"

#include "tsvl/utils/Text.h"

#include <yaml-cpp/yaml.h>

#include <stdexcept>

namespace tsvl::utils::detail {

size_t findEnumerator(const YAML::Node& node, std::string_view typeName, std::span<const char* const> names,
                      std::string_view where) {
    // The reader's own conversion would turn an empty value into the text "null".
    if (!node.IsScalar())
        throw YAML::TypedBadConversion<std::string>(node.Mark());

    for (size_t i = 0; i < names.size(); ++i)
        if (equalsIgnoringCase(node.Scalar(), names[i]))
            return i;

    std::string message = where.empty() ? "" : std::string(where) + ": ";
    // The value is the file's, and must not break the line of the error.
    message +=
        "unknown value '" + printable(node.Scalar()) + "' for enum " + std::string(typeName) + ". Valid values are ";
    throw std::runtime_error(message + listOfAlternatives(names) + '\n');
}

} // namespace tsvl::utils::detail
