/*
 * Builds tables with fixed columns and appends rows to them. Header and data rows are filled by
 * the same helper, which writes to the last row, so a row has to be added before its cells are
 * written.
 */
#include "generator/documentation/Tables.h"

#include "tsvl/reporting/Html.h"

namespace documentation {

using namespace tsvl::reporting;

namespace {

// Row -1 is the last one. The text is written without escaping, and the number of cells should
// match the table's columns.
void fillLastRow(Table& table, std::initializer_list<std::string_view> cells) {
    int column = 0;
    for (const std::string_view text : cells)
        table.cell(-1, column++).text << text;
}

Table& addTable(Section& section, const TableHeading& heading, std::initializer_list<std::string_view> columns) {
    Table& table = section.addTable(heading.title, heading.label);
    table.caption() << heading.caption;
    table.addHeaderRow(unsigned(columns.size()));
    fillLastRow(table, columns);
    return table;
}

} // namespace

Table& addParameterTable(Section& section, const TableHeading& heading) {
    return addTable(section, heading, {"Parameter Name", "Parameter Value"});
}

Table& addSignalTable(Section& section, const TableHeading& heading) {
    return addTable(section, heading, {"Field Name", "Width", "In/Out/Meta", "Description"});
}

Table& addCodeTable(Section& section, const TableHeading& heading) {
    return addTable(section, heading, {"Opcode", "Binary Representation", "Meaning"});
}

void addRow(Table& table, std::initializer_list<std::string_view> cells) {
    table.addRow();
    fillLastRow(table, cells);
}

// Escapes both cells, so callers pass plain text; escaping it beforehand would make the entities
// visible.
void addConfigRow(Table& table, std::string_view label, std::string_view value) {
    addRow(table, {escapeHtml(label), escapeHtml(value)});
}

} // namespace documentation
