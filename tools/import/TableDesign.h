#pragma once

#include "CsvReader.h"

#include "records/ExactDecimal.h"
#include "records/ParameterRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet {

// The default and the largest number of subranges of a range made from a column.
inline constexpr int kDefaultSubranges = 10;
inline constexpr int kMostSubranges = 50;

// The names of a class column found without --class, in any case.
inline constexpr const char* kClassColumnNames[] = {"assessment", "class", "label", "target"};

struct DesignOptions {
    int subranges = kDefaultSubranges;
    std::string classColumn;             // empty: the one column named as above, if any
    std::optional<std::string> positive; // the class column's cell that means positive
};

// A range from low to upper cut into count subranges of a round step, made so that
// the smallest and the largest number of a column lie inside it.
struct DesignedRange {
    ExactDecimal low;
    ExactDecimal step;
    ExactDecimal upper;
};

// The range for the numbers from min to max in count subranges: low is min rounded
// down at the first digit of the step that count subranges of the numbers would
// need, and the step that width rounded up at its second significant digit, one unit
// more when max would fall on the upper boundary. 0.0506 to 0.163 in 10 subranges
// give [0.05, 0.17) in steps of 0.012. Empty when the numbers cannot be told apart
// in a range of doubles.
std::optional<DesignedRange> DesignRange(const ExactDecimal& min, const ExactDecimal& max,
                                         int count);

// The parameters that a table's columns give, and which column is the class.
struct TableDesign {
    struct Column {
        enum class Role { Parameter, Class, Index };
        Role role = Role::Parameter;
        std::string name;                   // the header cell, without surrounding blanks
        ParameterRecord parameter{};        // for a parameter: the record to store
        std::optional<DesignedRange> range; // for a range parameter
    };
    std::vector<Column> columns;
    int classColumn = -1;
    std::string positive; // the class column's cells that mean positive and negative
    std::string negative; // (either may be empty when the column has one value only)
    std::vector<std::string> notes;
};

// Reads the table's rows once from csv (opened, at its first row) and designs the
// parameters. False with error set when the table cannot give them.
bool DesignTable(CsvReader& csv, const DesignOptions& options, TableDesign& design,
                 std::string& error);

// The line that tells a designed parameter as the edit dialog shows it: its label and
// name as in the name list, then "Yes/No" or "Range: N subranges from LOW to UPPER
// (step STEP)".
std::string DesignedParameterLine(int slot, const TableDesign::Column& column);

} // namespace quillet
