/*
 * Writes a table in the attribute-relation format, straight to the stream it was given. Begin must
 * come first: it stores the columns, picks those that can be declared, and writes the header; Row
 * then walks the same picked columns, so that data and declarations stay in step. Names and values
 * pass through the same quoting on the way out.
 */
#include "ArffWriter.h"

#include <map>
#include <set>

namespace quillet {

namespace {
// Escapes whatever would end the quotes or the line: it's becomes 'it\'s', and a line break
// becomes a backslash and an n.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        switch (c) {
        case '\\':
            quoted += "\\\\";
            break;
        case '\'':
            quoted += "\\'";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            quoted += c;
        }
    }
    quoted += "'";
    return quoted;
}

// Attribute names must differ from each other and from the class attribute. A name
// used more than once (or empty) is told apart by its slot's label.
std::vector<std::string> AttributeNames(const std::vector<ExportColumn>& columns,
                                        const std::vector<std::size_t>& kept, bool withClass) {
    // Counts the names as given, before any label is added, so that every holder of a shared name
    // gets its label, the first one too. The class column counts as a holder: a parameter named
    // assessment is labelled when the class is written.
    std::map<std::string, int> uses;
    if (withClass)
        ++uses[kAssessmentColumn];
    for (std::size_t c : kept)
        ++uses[columns[c].name];
    std::set<std::string> taken;
    if (withClass)
        taken.insert(kAssessmentColumn);
    std::vector<std::string> names;
    for (std::size_t c : kept) {
        const ExportColumn& column = columns[c];
        const std::string label = (column.slot < 10 ? "0" : "") + std::to_string(column.slot);
        std::string name = column.name.empty() ? "parameter " + label : column.name;
        if (uses[column.name] > 1)
            name += " (" + label + ")";
        // A labelled name can still collide. If slot 1 is literally named "Size (03)" and slots 3
        // and 12 are both "Size", slot 3 first becomes "Size (03)", finds it taken and ends as
        // "Size (03) (03)".
        while (taken.count(name) != 0)
            name += " (" + label + ")";
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}
} // namespace

std::string ArffName(const std::string& text) {
    // A bare ? would read as a missing value and an empty name as no name at all, so both are
    // quoted along with names holding separators.
    if (text.empty() || text == "?" || text.find_first_of(" \t\r\n,{}'\"%\\") != std::string::npos)
        return Quoted(text);
    return text;
}

std::string ArffValue(const std::string& text) {
    return Quoted(text);
}

void ArffWriter::Begin(const std::vector<ExportColumn>& columns, bool withClass) {
    m_columns = columns;
    m_withClass = withClass;
    m_kept.clear();
    // m_kept holds indexes into the full column list, because the cells passed to Row are laid out
    // by that list, including the columns left out here.
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        if (Keeps(m_columns[c]))
            m_kept.push_back(c);

    m_out << "@relation " << ArffName(m_relation) << "\n\n";
    const std::vector<std::string> names = AttributeNames(m_columns, m_kept, withClass);
    for (std::size_t a = 0; a < m_kept.size(); ++a) {
        const ExportColumn& column = m_columns[m_kept[a]];
        m_out << "@attribute " << ArffName(names[a]);
        if (column.numeric) {
            m_out << " numeric\n";
            continue;
        }
        m_out << " {";
        const char* separator = "";
        for (const std::string& value : column.values) {
            m_out << separator << ArffValue(value);
            separator = ",";
        }
        m_out << "}\n";
    }
    if (m_withClass)
        m_out << "@attribute " << kAssessmentColumn << " {"
              << ArffValue(AssessmentWord(Assessment::Positive)) << ","
              << ArffValue(AssessmentWord(Assessment::Negative)) << "}\n";
    m_out << "\n@data\n";
}

void ArffWriter::Row(const std::vector<int>& cells, Assessment assessment) {
    const char* separator = "";
    for (std::size_t c : m_kept) {
        m_out << separator;
        // A cell is an index into its column's values, and a negative one means no value. Numbers
        // go out bare to fit their numeric declaration; other values are quoted just as in the
        // header, so that they match the declared ones.
        if (cells[c] >= 0) {
            const std::string& value = m_columns[c].values[static_cast<std::size_t>(cells[c])];
            m_out << (m_columns[c].numeric ? value : ArffValue(value));
        } else
            m_out << '?';
        separator = ",";
    }
    if (m_withClass) {
        // The separator is still empty when no column was kept, so a row with the class alone does
        // not start with a comma.
        m_out << separator;
        if (assessment == Assessment::Missing)
            m_out << '?';
        else
            m_out << ArffValue(AssessmentWord(assessment));
    }
    m_out << '\n';
}

} // namespace quillet
