#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace YAML {
class Node;
}

namespace tsvl::utils {

/// The names of an enumeration whose values count from 0. Its owner specialises this, outside any namespace:
///
///     template<>
///     struct tsvl::utils::EnumNames<tsvl::Colour> {
///         static constexpr std::string_view typeName = "tsvl::Colour";
///         static constexpr std::array names{"RED", "GREEN"};
///     };
template<class Enum>
struct EnumNames;

template<class T>
concept NamedEnum = std::is_enum_v<T> && requires {
    EnumNames<T>::names;
};

namespace detail {

[[nodiscard]] size_t findEnumerator(const YAML::Node& node, std::string_view typeName,
                                    std::span<const char* const> names, std::string_view where);

} // namespace detail

template<NamedEnum Enum>
[[nodiscard]] constexpr std::string_view enumName(Enum value) {
    return EnumNames<Enum>::names.at(size_t(value));
}

/// Reads an enumerator by its name in any case, in the shape of a YAML conversion. Never returns false: any other
/// text throws a runtime error that lists the valid names, after `where` (such as "config value 'type' (line 3)").
template<NamedEnum Enum>
bool decodeEnum(const YAML::Node& node, Enum& value, std::string_view where = {}) {
    value = Enum(detail::findEnumerator(node, EnumNames<Enum>::typeName, EnumNames<Enum>::names, where));
    return true;
}

} // namespace tsvl::utils
