#pragma once

#include "tsvl/reporting/Section.h"

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

namespace documentation {

/// The caption is HTML source, like the title.
struct TableHeading {
    std::string title;
    std::string label;
    std::string_view caption;
};

/// The three kinds of table, each with its header row: of names and values, of ports, and of codes.
tsvl::reporting::Table& addParameterTable(tsvl::reporting::Section& section, const TableHeading& heading);
tsvl::reporting::Table& addSignalTable(tsvl::reporting::Section& section, const TableHeading& heading);
tsvl::reporting::Table& addCodeTable(tsvl::reporting::Section& section, const TableHeading& heading);

/// The cells are HTML source.
void addRow(tsvl::reporting::Table& table, std::initializer_list<std::string_view> cells);
/// A row of a parameter table, in plain text.
void addConfigRow(tsvl::reporting::Table& table, std::string_view label, std::string_view value);

/// The values, printed one after the other.
template<class... Values>
[[nodiscard]] std::string concat(const Values&... values) {
    std::ostringstream text;
    (text << ... << values);
    return std::move(text).str();
}

} // namespace documentation
