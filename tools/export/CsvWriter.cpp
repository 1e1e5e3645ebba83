#include "CsvWriter.h"

namespace quillet {

namespace {
// A line of fields, each already quoted as needed. A line whose only field is
// empty is written as "" so that it does not read as a blank line.
void WriteLine(std::ostream& out, const std::vector<std::string>& fields) {
    if (fields.size() == 1 && fields[0].empty()) {
        out << "\"\"\r\n";
        return;
    }
    const char* separator = "";
    for (const std::string& field : fields) {
        out << separator << field;
        separator = ",";
    }
    out << "\r\n";
}
} // namespace

void CsvWriter::Begin(const std::vector<ExportColumn>& columns, bool withClass) {
    m_columns = columns;
    m_withClass = withClass;
    std::vector<std::string> fields;
    for (const ExportColumn& column : m_columns)
        fields.push_back(CsvField(column.name));
    if (m_withClass)
        fields.emplace_back(kAssessmentColumn);
    WriteLine(m_out, fields);
}

void CsvWriter::Row(const std::vector<int>& cells, Assessment assessment) {
    std::vector<std::string> fields;
    fields.reserve(m_columns.size() + 1);
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        fields.push_back(cells[c] < 0
                             ? std::string()
                             : CsvField(m_columns[c].values[static_cast<std::size_t>(cells[c])]));
    if (m_withClass)
        fields.emplace_back(AssessmentWord(assessment));
    WriteLine(m_out, fields);
}

} // namespace quillet
