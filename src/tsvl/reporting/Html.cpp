/*
 * Turns plain text and numbers into HTML source and fills the placeholders of templates with
 * fields looked up by name.
 */
#include "tsvl/reporting/Html.h"

#include "tsvl/utils/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace tsvl::reporting {

std::string escapeHtml(std::string_view text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&#39;"; break;
        default: result += c;
        }
    }
    return result;
}

TemplateField::TemplateField(std::string_view name, float number) : name(name) {
    char digits[32];
    // 0.1f gives 0.1 and 1234567 gives 1.23457e+06; even -1.17549e-38 needs only 12 of the 32
    // characters.
    const auto end = std::to_chars(digits, std::end(digits), double(number), std::chars_format::general, 6).ptr;
    value = std::string(digits, end);
}

void writeTemplate(std::ostream& stream, std::string_view source, std::initializer_list<TemplateField> fields) {
    for (size_t open = source.find("${"); open != source.npos; open = source.find("${")) {
        const size_t close = source.find('}', open);
        const auto name = source.substr(open + 2, close - open - 2);
        const auto* field = std::ranges::find(fields, name, &TemplateField::name);
        // A placeholder without a field fails here, while a field that the template does not name
        // is ignored.
        TSVL_CHECK(field != fields.end(), "no value for the placeholder " + std::string(name));

        // This text must go out first because a writer function puts its output into the stream
        // itself. Inserted text is not searched for further placeholders.
        stream << source.substr(0, open);
        if (const auto* text = std::get_if<std::string>(&field->value))
            stream << *text;
        else
            std::get<std::function<void()>>(field->value)();
        source.remove_prefix(close + 1);
    }
    stream << source;
}

} // namespace tsvl::reporting
