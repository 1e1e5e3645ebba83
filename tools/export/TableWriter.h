#pragma once

#include "common/TableCells.h"

#include <ostream>
#include <string>
#include <vector>

namespace quillet {

// One column of the exported table: a used parameter slot and its values.
struct ExportColumn {
    int slot;
    std::string name;
    std::vector<std::string> values; // the texts of the values, in value order
    bool numeric = false;            // the texts are numbers: each subrange's midpoint
};

// Writes the table of one experiment set in one format.
class TableWriter {
public:
    virtual ~TableWriter() = default;
    // Writes what comes before the rows. withClass adds the assessment column.
    virtual void Begin(const std::vector<ExportColumn>& columns, bool withClass) = 0;
    // Writes one record: for each column the index of its value, or -1 for none.
    virtual void Row(const std::vector<int>& cells, Assessment assessment) = 0;
};

} // namespace quillet
