/*
 * Maps signed indices to absolute ones and keeps the table's size in step with the highest cell
 * asked for.
 */
#include "tsvl/reporting/Table.h"

#include "tsvl/utils/Exceptions.h"

#include <algorithm>

namespace tsvl::reporting {

Table::Cell& Table::cell(int row, int col) {
    const unsigned rowIndex = resolveRow(row);
    m_numRows = std::max(m_numRows, rowIndex + 1);
    const unsigned colIndex = resolveCol(col);
    m_numCols = std::max(m_numCols, colIndex + 1);
    return m_cells[{rowIndex, colIndex}];
}

const Table::Cell& Table::cell(int row, int col) const {
    const auto it = m_cells.find({resolveRow(row), resolveCol(col)});
    TSVL_DESIGN_CHECK(it != m_cells.end());
    return it->second;
}

void Table::addHeaderRow(unsigned count) {
    addRow();
    // Row -1 is the row just added; a `count` of 0 leaves it without cells.
    for (unsigned col = 0; col < count; ++col)
        cell(-1, int(col)).header = true;
}

unsigned Table::resolveRow(int row) const {
    TSVL_DESIGN_CHECK(-row <= (int)m_numRows);
    // With 3 rows, -1 gives 2 and -3 gives 0, while the check rejects -4.
    return row < 0 ? m_numRows + row : row;
}

unsigned Table::resolveCol(int col) const {
    TSVL_DESIGN_CHECK(-col <= (int)m_numCols);
    return col < 0 ? m_numCols + col : col;
}

} // namespace tsvl::reporting
