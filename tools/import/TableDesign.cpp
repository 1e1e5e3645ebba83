/*
 * Works out from a table's own cells which column is the class, which is a row index and what
 * parameter each other column becomes. DesignTable settles the class column from the header, reads
 * the rows once while gathering facts per column, and judges the columns after the last row, since
 * one late cell can change what a column is. DesignRange turns a column's smallest and largest
 * number into a round range; it finds the digits in doubles and fixes the bounds in exact
 * decimals. When DesignTable returns false, error is set and the design may be filled in part.
 */
#include "TableDesign.h"

#include "ParameterCells.h"
#include "common/TableCells.h"

#include "records/ParameterValues.h"
#include "records/ValueCoding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quillet {

namespace {

// The decimal digits times 10^power.
ExactDecimal Scaled(long long digits, int power) {
    // The text is built from two integers, so 12 and -3 give "12e-3", which is 0.012 exactly, with
    // no rounding through a double.
    return *ExactDecimal::Parse(std::to_string(digits) + "e" + std::to_string(power));
}

// A number too large for a double comes back as infinity, which DesignRange refuses.
double ToDouble(const ExactDecimal& x) {
    return std::strtod(x.Text().c_str(), nullptr);
}

// A Yes/No word of a cell: yes, no, true, false, 1 or 0 in any case.
bool IsYesNoWord(std::string_view cell) {
    if (cell.size() > 5)
        return false;
    const std::string word = AsciiLower(cell);
    return word == "yes" || word == "no" || word == "true" || word == "false" || word == "1" ||
           word == "0";
}

// The assessment a class cell names by itself: the assessment words, and yes, no,
// true and false; UNSET for none.
int AssessmentOfWord(std::string_view cell) {
    int assessment = UNSET;
    if (ParseAssessmentWord(cell, assessment) && assessment != UNSET)
        return assessment;
    const std::string word = AsciiLower(cell);
    if (word == "yes" || word == "true")
        return kPositive;
    if (word == "no" || word == "false")
        return kNegative;
    return UNSET;
}

// What the rows of one column hold.
struct ColumnFacts {
    // yesNo and numbers start true and are only ever cleared, so they tell nothing about a column
    // whose given is 0.
    std::int64_t given = 0; // cells that are not missing
    bool yesNo = true;      // every given cell is a Yes/No word
    bool numbers = true;    // every given cell is a number
    std::string notNumber;  // the first given cell that is no number
    std::int64_t notNumberRow = 0;
    ExactDecimal min;
    ExactDecimal max;
    std::vector<std::string> values; // for the class column: its first three values
    bool index = true;               // the cells are 0, 1, 2, ... in row order
};

std::string Quoted(std::string_view text) {
    return QuotedCell(text);
}

} // namespace

std::optional<DesignedRange> DesignRange(const ExactDecimal& min, const ExactDecimal& max,
                                         int count) {
    const double low = ToDouble(min);
    const double high = ToDouble(max);
    if (!std::isfinite(low) || !std::isfinite(high) || count < 1)
        return std::nullopt;
    // The place of the step's first digit: that of the width of one subrange, or for a
    // column of one number, one place below that number's first digit.
    // Each divided first, so that numbers near the largest double do not overflow.
    const double width = high / count - low / count;
    // 0.0506 to 0.163 in 10 subranges give a width of 0.01124, so power is -2 and unit 0.01. For
    // the single number 5 the width is 0 and power goes from 0 to -1, which ends in the range [5,
    // 5.1) with a step of 0.01.
    const double magnitude = width > 0 ? width : std::fabs(low);
    int power = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
    if (width <= 0 && magnitude > 0)
        power -= 1;
    const double unit = std::pow(10.0, power);
    // The small addition keeps a quotient such as 0.3 / 0.1, which comes out just below 3, from
    // losing a digit. The loop below puts right a start that this lifted above min.
    const double lowDigits = std::floor(low / unit + 1e-9);
    if (std::fabs(lowDigits) > 1e15)
        return std::nullopt; // more digits than a double holds
    auto lowDigitsInt = static_cast<long long>(lowDigits);
    ExactDecimal start = Scaled(lowDigitsInt, power);
    while (start > min)
        start = Scaled(--lowDigitsInt, power);

    // The step is counted in tenths of unit: 0.05 to 0.163 takes 11.3 thousandths per subrange,
    // rounded up to 12, so the step is 0.012 and upper 0.17. The minimum of 1 keeps the step above
    // zero when all numbers are equal.
    const double stepDigits =
        std::max(1.0, std::ceil((high / count - ToDouble(start) / count) / (unit / 10) - 1e-9));
    if (stepDigits > 1e15)
        return std::nullopt;
    auto stepDigitsInt = static_cast<long long>(stepDigits);
    ExactDecimal step = Scaled(stepDigitsInt, power - 1);
    ExactDecimal upper = start + step * static_cast<std::uint32_t>(count);
    // A subrange leaves out its upper bound, so max must lie below upper. 0 to 10 in 10 subranges
    // first gives a step of 1 and an upper of 10; one more tenth makes them 1.1 and 11.
    while (upper <= max) {
        step = Scaled(++stepDigitsInt, power - 1);
        upper = start + step * static_cast<std::uint32_t>(count);
    }

    // The stored boundaries are doubles: the numbers must still lie inside the range as
    // the import places them.
    ParameterRecord record{};
    record.yesNo = UNSET;
    record.subrangeCount = count;
    record.lowBoundary = ToDouble(start);
    record.upperBoundary = ToDouble(upper);
    const SubrangePlacement placement(record);
    // Rounding a bound to a double can move it past min or max; such a range is refused rather
    // than returned.
    if (placement.Place(min) < 0 || placement.Place(max) < 0)
        return std::nullopt;
    return DesignedRange{start, step, upper};
}

bool DesignTable(CsvReader& csv, const DesignOptions& options, TableDesign& design,
                 std::string& error) {
    const std::vector<std::string>& header = csv.Header();
    const std::size_t width = header.size();
    // Whatever design held is dropped first. The same c then indexes header, columns and facts.
    design = TableDesign();
    design.columns.resize(width);
    for (std::size_t c = 0; c < width; ++c)
        design.columns[c].name = std::string(TrimBlanks(header[c]));
    auto columnTitle = [&](std::size_t c) {
        return "column " + std::to_string(c + 1) + " " + Quoted(design.columns[c].name);
    };

    // The class column: the one named by --class, else the one column of a class name.
    if (!options.classColumn.empty()) {
        const std::string wanted = AsciiLower(TrimBlanks(options.classColumn));
        for (std::size_t c = 0; c < width && design.classColumn < 0; ++c)
            if (AsciiLower(design.columns[c].name) == wanted)
                design.classColumn = static_cast<int>(c);
        if (design.classColumn < 0) {
            error = "no column is named " + Quoted(options.classColumn) + " (--class)";
            return false;
        }
    } else {
        // With two or more candidates none is chosen: a note is added and those columns go on as
        // parameters.
        std::vector<std::size_t> named;
        for (std::size_t c = 0; c < width; ++c)
            for (const char* name : kClassColumnNames)
                if (AsciiLower(design.columns[c].name) == name)
                    named.push_back(c);
        if (named.size() == 1)
            design.classColumn = static_cast<int>(named[0]);
        else if (named.size() > 1)
            design.notes.push_back("columns " + std::to_string(named[0] + 1) + " and " +
                                   std::to_string(named[1] + 1) +
                                   " both have a class name; name the class column with --class");
    }
    // A first column without a name is the row index pandas writes when its cells
    // count the rows from 0.
    const bool indexCandidate =
        width > 1 && design.columns[0].name.empty() && design.classColumn != 0;

    std::vector<ColumnFacts> facts(width);
    std::int64_t rows = 0;
    while (csv.Next()) {
        const auto& fields = csv.Fields();
        if (fields.size() != width || csv.Unclosed()) {
            error = "row " + std::to_string(csv.Row()) + " has " + std::to_string(fields.size()) +
                    (fields.size() == 1 ? " cell" : " cells") + " where the header has " +
                    std::to_string(width);
            return false;
        }
        for (std::size_t c = 0; c < width; ++c) {
            const std::string_view cell = TrimBlanks(fields[c]);
            ColumnFacts& column = facts[c];
            // The cell must be the plain text of the row count: "01" or "1.0" in the second row
            // ends the index, and so does an empty cell, because this test comes before the
            // missing one.
            if (c == 0 && indexCandidate && cell != std::to_string(rows))
                column.index = false;
            if (IsMissingCell(cell))
                continue;
            ++column.given;
            if (static_cast<int>(c) == design.classColumn) {
                // Three different values are enough to show that there are more than two. The
                // comparison is exact, so "Yes" and "yes" count as two.
                if (column.values.size() < 3 &&
                    std::find(column.values.begin(), column.values.end(), cell) ==
                        column.values.end())
                    column.values.emplace_back(cell);
                continue;
            }
            if (column.yesNo && !IsYesNoWord(cell))
                column.yesNo = false;
            ExactDecimal x;
            // After the first cell that is no number the rest are skipped, so min and max describe
            // the column only while numbers is true.
            if (!column.numbers) {
                continue;
            } else if (!ParsePlainNumber(cell, x)) {
                column.numbers = false;
                column.notNumber = std::string(cell);
                column.notNumberRow = csv.Row();
            } else if (column.given == 1) {
                column.min = column.max = x;
            } else if (x < column.min) {
                column.min = x;
            } else if (x > column.max) {
                column.max = x;
            }
        }
        ++rows;
    }
    // Without this test a table cut short by a read error would be designed from part of its rows.
    if (csv.Failed()) {
        error = "the table could not be read to its end";
        return false;
    }
    // Without rows the index flag is still true from its start, so rows must be above 0.
    if (indexCandidate && facts[0].index && rows > 0)
        design.columns[0].role = TableDesign::Column::Role::Index;

    int parameters = 0;
    for (std::size_t c = 0; c < width; ++c) {
        TableDesign::Column& column = design.columns[c];
        if (column.role == TableDesign::Column::Role::Index)
            continue;
        if (static_cast<int>(c) == design.classColumn) {
            column.role = TableDesign::Column::Role::Class;
            continue;
        }
        ++parameters;
        if (column.name.empty()) {
            error = columnTitle(c) + " has no name: a parameter needs one";
            return false;
        }
        if (column.name.size() > sizeof column.parameter.name - 1) {
            error = "column " + std::to_string(c + 1) + " has a name of " +
                    std::to_string(column.name.size()) + " bytes: a parameter's name holds " +
                    std::to_string(sizeof column.parameter.name - 1);
            return false;
        }
        if (column.name.find('\0') != std::string::npos ||
            column.name.compare(0, 10, std::string(10, '@')) == 0) {
            error = columnTitle(c) + " has a name a parameter cannot have";
            return false;
        }
        const ColumnFacts& fact = facts[c];
        // Tested before yesNo and numbers, which are both still true in a column without given
        // cells.
        if (fact.given == 0) {
            error = columnTitle(c) + " has no values: nothing tells what its parameter is";
            return false;
        }
        // Clearing the record also puts a zero byte behind the copied name; the length test above
        // leaves room for it.
        std::memset(&column.parameter, 0, sizeof column.parameter);
        std::memcpy(column.parameter.name, column.name.data(), column.name.size());
        column.parameter.lowBoundary = UNSET;
        column.parameter.upperBoundary = UNSET;
        // Yes/No comes before numbers, so a column of 1 and 0 becomes a Yes/No parameter; a single
        // 2 among them makes it a range.
        if (fact.yesNo) {
            column.parameter.yesNo = 1;
            column.parameter.subrangeCount = UNSET;
        } else if (fact.numbers) {
            column.range = DesignRange(fact.min, fact.max, options.subranges);
            if (!column.range) {
                error = columnTitle(c) + ": its numbers from " + fact.min.Text() + " to " +
                        fact.max.Text() + " cannot be cut into subranges of a double's precision";
                return false;
            }
            column.parameter.yesNo = UNSET;
            column.parameter.subrangeCount = options.subranges;
            // The same conversion as in DesignRange, so the stored bounds are the ones its
            // placement test accepted.
            column.parameter.lowBoundary = ToDouble(column.range->low);
            column.parameter.upperBoundary = ToDouble(column.range->upper);
        } else {
            error = columnTitle(c) + " holds neither numbers nor Yes/No words (row " +
                    std::to_string(fact.notNumberRow) + ": " + Quoted(fact.notNumber) + ")";
            return false;
        }
    }
    if (parameters > kParameterSlots) {
        error = "the table has " + std::to_string(parameters) +
                " columns of parameters: a description file holds " +
                std::to_string(kParameterSlots);
        return false;
    }
    if (parameters == 0) {
        error = "the table has no column for a parameter";
        return false;
    }

    if (design.classColumn >= 0) {
        const auto c = static_cast<std::size_t>(design.classColumn);
        // values is empty when the class cells are all missing: without --positive both sides then
        // stay empty, with it the search below fails.
        const std::vector<std::string>& values = facts[c].values;
        if (values.size() > 2) {
            error = columnTitle(c) + ", the class, has more than two values (" + Quoted(values[0]) +
                    ", " + Quoted(values[1]) + ", " + Quoted(values[2]) +
                    "): a description is positive or negative";
            return false;
        }
        if (options.positive) {
            // Blanks are trimmed as they were from the cells, but case must match: "yes" does not
            // find "Yes".
            const std::string positive(TrimBlanks(*options.positive));
            if (std::find(values.begin(), values.end(), positive) == values.end()) {
                error = "--positive " + Quoted(positive) + " is no value of " + columnTitle(c);
                return false;
            }
            design.positive = positive;
            for (const std::string& value : values)
                if (value != positive)
                    design.negative = value;
        } else {
            for (const std::string& value : values) {
                const int assessment = AssessmentOfWord(value);
                std::string* side = assessment == kPositive   ? &design.positive
                                    : assessment == kNegative ? &design.negative
                                                              : nullptr;
                // Fails for a word of no known assessment and for a second value on a side already
                // taken, such as "yes" next to "Yes".
                if (side == nullptr || !side->empty()) {
                    error = columnTitle(c) + ", the class, has the values ";
                    for (std::size_t v = 0; v < values.size(); ++v)
                        error += (v == 0 ? "" : " and ") + Quoted(values[v]);
                    error += ": name the positive one with --positive";
                    return false;
                }
                *side = value;
            }
        }
    }
    return true;
}

// The presence of range decides the form; DesignTable sets it for number columns only. slot must
// be a valid index of the label table.
std::string DesignedParameterLine(int slot, const TableDesign::Column& column) {
    std::string line = std::string(ParameterLabels[slot]) + "    " + column.name + "    ";
    if (!column.range)
        return line + "Yes/No";
    return line + "Range: " + std::to_string(column.parameter.subrangeCount) + " subranges from " +
           column.range->low.Text() + " to " + column.range->upper.Text() + " (step " +
           column.range->step.Text() + ")";
}

} // namespace quillet
