#pragma once

#include "TableWriter.h"

namespace quillet {

// A name in the attribute-relation format: as it stands when it holds nothing the
// format reads as a separator, else in single quotes with backslash escapes.
std::string ArffName(const std::string& text);
// A nominal value: always in single quotes. Quoting every value keeps a reader that
// guesses the quoting of the data from its first line right on every line.
std::string ArffValue(const std::string& text);

// The attribute-relation format: one attribute per column that has values (numeric
// for a numeric column, else nominal), the class attribute, "?" for a missing value.
class ArffWriter : public TableWriter {
public:
    ArffWriter(std::ostream& out, std::string relation)
        : m_out(out), m_relation(std::move(relation)) {}

    // A nominal attribute needs at least one value: columns without any are left out.
    static bool Keeps(const ExportColumn& column) { return !column.values.empty(); }

    void Begin(const std::vector<ExportColumn>& columns, bool withClass) override;
    void Row(const std::vector<int>& cells, Assessment assessment) override;

private:
    std::ostream& m_out;
    std::string m_relation;
    std::vector<ExportColumn> m_columns;
    std::vector<std::size_t> m_kept; // indexes of the columns written
    bool m_withClass = false;
};

} // namespace quillet
