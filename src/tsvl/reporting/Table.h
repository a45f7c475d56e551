#pragma once

#include "tsvl/reporting/Float.h"

#include <map>

namespace tsvl::reporting {

/// A sparse table of HTML cells. Negative indices count from the end: row -1 is the last row.
class Table : public Float {
public:
    struct Cell {
        bool header = false;
        std::stringstream text;
    };

    using Float::Float;

    /// Creates the cell if need be; a non-negative index grows the table.
    Cell& cell(int row, int col);
    /// The cell must exist.
    [[nodiscard]] const Cell& cell(int row, int col) const;
    [[nodiscard]] bool isEmpty(unsigned row, unsigned col) const { return !m_cells.contains({row, col}); }

    void addRow() { ++m_numRows; }
    /// Appends a row whose first `count` cells are header cells.
    void addHeaderRow(unsigned count);

    [[nodiscard]] unsigned getNumRows() const { return m_numRows; }
    [[nodiscard]] unsigned getNumCols() const { return m_numCols; }

private:
    [[nodiscard]] unsigned resolveRow(int row) const;
    [[nodiscard]] unsigned resolveCol(int col) const;

    unsigned m_numRows = 0;
    unsigned m_numCols = 0;
    std::map<std::pair<unsigned, unsigned>, Cell> m_cells;
};

} // namespace tsvl::reporting
