#pragma once

#include "TableWriter.h"

namespace quillet {

// Comma-separated values: a header line, then one line per record, each ended by
// CR LF.
class CsvWriter : public TableWriter {
public:
    explicit CsvWriter(std::ostream& out) : m_out(out) {}
    void Begin(const std::vector<ExportColumn>& columns, bool withClass) override;
    void Row(const std::vector<int>& cells, Assessment assessment) override;

private:
    std::ostream& m_out;
    std::vector<ExportColumn> m_columns;
    bool m_withClass = false;
};

} // namespace quillet
