#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>

namespace tsvl::reporting {

/// `text` as HTML or SVG source that shows exactly that text, in an element or an attribute. What comes out holds no
/// cross-reference markup either.
[[nodiscard]] std::string escapeHtml(std::string_view text);

/// What a template's placeholder stands for: source text, a number, or a function that writes in its place.
struct TemplateField {
    TemplateField(std::string_view name, std::string_view source) : name(name), value(std::string(source)) {}
    TemplateField(std::string_view name, std::integral auto number) : name(name), value(std::to_string(number)) {}
    /// At most six significant digits, whatever the locale.
    TemplateField(std::string_view name, float number);
    TemplateField(std::string_view name, std::function<void()> writer) : name(name), value(std::move(writer)) {}

    std::string_view name;
    std::variant<std::string, std::function<void()>> value;
};

/// Writes `source` with each `${name}` replaced by that field. Nothing is escaped here.
void writeTemplate(std::ostream& stream, std::string_view source, std::initializer_list<TemplateField> fields);

} // namespace tsvl::reporting
