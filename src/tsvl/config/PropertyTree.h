#pragma once

#include "tsvl/utils/Enumeration.h"

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tsvl::utils {

/// A wrapper of a number of bits, such as the front end's BitWidth. Trees store and read it as that number.
template<class T>
concept BitCount = std::same_as<decltype(T::value), uint64_t> && requires(uint64_t bits) {
    T{bits};
};

/// A place in a tree of named values that is collected for the documentation and printed as YAML.
///
/// This is a handle: copies refer to the same place, and every assignment writes to that place. So keep trees out of
/// containers that assign their elements.
class PropertyTree {
public:
    /// The root of a new tree, holding a null.
    PropertyTree();
    PropertyTree(const PropertyTree&) = default;
    /// The root of a new tree that holds a sequence without elements, which is printed as such.
    [[nodiscard]] static PropertyTree emptySequence();

    /// The child under `key`. Whatever else this place held gives way to a map. A new child stays undefined, so
    /// neither counted nor printed, until it is written to.
    [[nodiscard]] PropertyTree operator[](std::string_view key) const;

    /// Shares the other tree's data from now on.
    PropertyTree& operator=(const PropertyTree& other);
    PropertyTree& operator=(std::string_view text);

    template<std::integral T>
    PropertyTree& operator=(T value) {
        if constexpr (std::same_as<T, bool>)
            return *this = std::string_view(value ? "true" : "false");
        else
            return *this = std::to_string(value);
    }

    template<NamedEnum T>
    PropertyTree& operator=(T value) {
        return *this = enumName(value);
    }

    template<BitCount T>
    PropertyTree& operator=(T bits) {
        return *this = bits.value;
    }

    /// Appends to the sequence at this place, which must not hold a map or a value.
    void push_back(const PropertyTree& element);

    /// True unless this is a sequence or a map with something in it.
    [[nodiscard]] bool empty() const;
    [[nodiscard]] bool isDefined() const;
    [[nodiscard]] bool isScalar() const;

    /// The defined children of a map, or the elements of a sequence with empty keys, in order of creation.
    [[nodiscard]] std::vector<std::pair<std::string, PropertyTree>> children() const;

    /// The value as `uint64_t`, `bool` or `std::string`. Throws the YAML reader's error if there is no such value.
    template<class T>
    [[nodiscard]] T as() const;

    template<class T>
    [[nodiscard]] T as(const T& fallback) const {
        return isScalar() ? as<T>() : fallback;
    }

    /// A copy of the present content, for the YAML reader.
    [[nodiscard]] YAML::Node toYaml() const;

private:
    struct Content;

    [[nodiscard]] Content& content() const { return **m_place; }

    /// Two steps, since handles share a place and places share content.
    std::shared_ptr<std::shared_ptr<Content>> m_place;
};

std::ostream& operator<<(std::ostream& stream, const PropertyTree& tree);

} // namespace tsvl::utils
