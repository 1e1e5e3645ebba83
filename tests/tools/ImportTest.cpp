#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include "app/AppState.h"
#include "export/Export.h"
#include "forms/VormexDlg.h"
#include "import/CommandLine.h"
#include "import/CsvReader.h"
#include "import/Import.h"
#include "import/ParameterCells.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "records/ParameterValues.h"
#include "records/ValueCoding.h"
#include "support/MainFormSteps.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace quillet {
namespace {

using test::Export;
using test::FileBytes;
using test::MakeRecord;
using test::Outcome;
using test::Quote;
using test::RecordsBytes;
using test::Shell;
using test::StoredParameter;
using test::TempFolder;
using test::WriteFileBytes;

// Runs the command line within the test process and gathers both streams as text, so messages can
// be compared whole. The arguments hold no program name: options come first, then the description
// file and the table.
Outcome Import(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunImportCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

// Sets the yes/no field to 1 and leaves the subrange count and both boundaries unset, so YES is
// value 0 and NO is value 1.
ParameterRecord YesNo(int slot, const char* name) {
    return StoredParameter(slot, name, 1, UNSET, UNSET, UNSET);
}

// The counterpart of YesNo: the yes/no field is unset and the span from low to upper is cut into
// count equal subranges. With count 4 from -5 to 5 each is 2.5 wide, and value 1 is [-2.50, 0.00).
ParameterRecord Range(int slot, const char* name, int count, double low, double upper) {
    return StoredParameter(slot, name, UNSET, count, low, upper);
}

// A table of parameters with the given used slots; every other slot is free.
ParameterTable TableWith(const std::vector<ParameterRecord>& used) {
    ParameterTable table{};
    // Every slot is first filled with a free record made for its own number, so the table is
    // complete before the used ones go in. A used record is then placed by the slot in its label,
    // whatever its position in the list; of two with one slot the later would stay.
    for (int k = 0; k < kParameterSlots; ++k)
        table[static_cast<std::size_t>(k)] = FreeSlot(k);
    for (const ParameterRecord& record : used)
        table[static_cast<std::size_t>(LabelIndex(record.label))] = record;
    return table;
}

// The file holds the whole table, free slots included, not just the records passed in.
std::string DescriptionWith(const std::vector<ParameterRecord>& used) {
    const ParameterTable table = TableWith(used);
    return test::DescriptionFileBytes({table.begin(), table.end()});
}

using Form = ParameterCells::Form;

// The cells of one parameter, read against a description file that holds it alone.
class OneParameter {
public:
    explicit OneParameter(const ParameterRecord& record, Form form = Form::Values)
        : m_table(TableWith({record})), m_decoder(m_table),
          m_cells(record, LabelIndex(record.label), m_decoder, form) {}
    ParameterCells::Reading Read(const std::string& cell) const { return m_cells.Read(cell); }
    const ParameterCells& Cells() const { return m_cells; }

private:
    ParameterTable m_table;
    CodeDecoder m_decoder;
    ParameterCells m_cells;
};

// --- Reading the table ---

struct CsvCase {
    std::string name;
    std::string bytes;
    // The separator the reader is expected to find by itself from the header line.
    char separator;
    std::vector<std::string> header;
    // The header is row 1, so the first row of data is row 2; a blank line takes a number but
    // gives no entry, which is why the second case goes from row 2 to row 4.
    std::vector<std::pair<std::int64_t, std::vector<std::string>>> rows; // row number, fields
};

TEST(CsvReader, ReadsTablesAsSpreadsheetsWriteThem) {
    // The literal of the first case is split after the byte-order mark on purpose: a hex escape
    // takes in every hex digit that follows, so an "a" directly after \xBF would become part of
    // the escape.
    const std::vector<CsvCase> cases = {
        {"byte-order mark, CR LF, quoted separators, quotes and line breaks",
         "\xEF\xBB\xBF"
         "a,b,c\r\n1,\"x, y\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",,\r\n",
         ',',
         {"a", "b", "c"},
         {{2, {"1", "x, y", "say \"hi\""}}, {3, {"two\r\nlines", "", ""}}}},
        {"LF, a blank line counted but passed over, no line break at the end",
         "a,b\n1,2\n\n3,4",
         ',',
         {"a", "b"},
         {{2, {"1", "2"}}, {4, {"3", "4"}}}},
        {"CR alone ends a line; a field of two quotes is one empty field",
         "a\r\"\"\r5\r",
         ',',
         {"a"},
         {{2, {""}}, {3, {"5"}}}},
        {"semicolons: decimal commas stay in their cell",
         "a;b;c\r\n1,5;\"x;y\";2\r\n",
         ';',
         {"a", "b", "c"},
         {{2, {"1,5", "x;y", "2"}}}},
        {"the header's quoted commas do not count towards the separator",
         "\"x, y, z\";b\r\n1;2\r\n",
         ';',
         {"x, y, z", "b"},
         {{2, {"1", "2"}}}},
        {"as many commas as semicolons: commas",
         "a;b,c\r\n1;2,3\r\n",
         ',',
         {"a;b", "c"},
         {{2, {"1;2", "3"}}}},
        {"text after a closing quote stays in its cell",
         "a,b\r\n\"x\"y,z\r\n",
         ',',
         {"a", "b"},
         {{2, {"xy", "z"}}}},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.PathOf("t.csv");
        WriteFileBytes(path, c.bytes);
        CsvReader reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(reader.Separator(), c.separator);
        EXPECT_EQ(reader.Header(), c.header);
        // The second pass must give the same rows with the same numbers, which shows that Rewind
        // goes back to the first row after the header and restarts the count.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::pair<std::int64_t, std::vector<std::string>>> rows;
            while (reader.Next())
                rows.push_back({reader.Row(), {reader.Fields().begin(), reader.Fields().end()}});
            // Next returns false at the end of the table as well as on a read error, so the two
            // have to be told apart here.
            EXPECT_FALSE(reader.Failed());
            EXPECT_EQ(rows, c.rows) << "pass " << pass;
            ASSERT_TRUE(reader.Rewind());
        }
    }
}

TEST(CsvReader, RowsAcrossBlocksAndAnUnclosedQuote) {
    TempFolder folder;
    const std::string path = folder.PathOf("big.csv");
    // Rows of odd length with quoted line breaks, over several blocks of the reader.
    std::string bytes = "n,text\r\n";
    const int count = 40000;
    // The length of the text runs through 0 to 96, so row ends, doubled quotes and CR LF pairs
    // fall at shifting places and some meet the edge of a block. Each text is the run of x, a line
    // break and "q" in quotes.
    for (int i = 0; i < count; ++i)
        bytes += std::to_string(i) + ",\"" + std::string(static_cast<std::size_t>(i % 97), 'x') +
                 "\r\n\"\"q\"\"\"\r\n";
    bytes += "end,\"open";
    // Guards the premise of the test: a table of less than 2 MiB might not cover several blocks.
    ASSERT_GT(bytes.size(), 2u << 20);
    WriteFileBytes(path, bytes);

    CsvReader reader;
    ASSERT_TRUE(reader.Open(path));
    int seen = 0;
    // The row with the open quote is still delivered by Next, with Unclosed set. The loop stops on
    // it before counting it, and its fields stay readable for the checks below.
    while (reader.Next() && !reader.Unclosed()) {
        // A row covers two lines of the file because of the quoted line break, yet the number
        // rises by one: rows are counted, not lines. The 2 is for the header and for counting from
        // 1.
        ASSERT_EQ(reader.Row(), seen + 2);
        ASSERT_EQ(reader.Fields().size(), 2u);
        ASSERT_EQ(reader.Fields()[0], std::to_string(seen));
        ASSERT_EQ(reader.Fields()[1],
                  std::string(static_cast<std::size_t>(seen % 97), 'x') + "\r\n\"q\"");
        ++seen;
    }
    EXPECT_EQ(seen, count);
    EXPECT_TRUE(reader.Unclosed());
    // The open field keeps all text up to the end of the file, here "open".
    EXPECT_EQ(std::vector<std::string>(reader.Fields().begin(), reader.Fields().end()),
              (std::vector<std::string>{"end", "open"}));
    EXPECT_FALSE(reader.Next());
}

// --- Columns ---

TEST(MatchHeader, NamesExactlyThenLooselyEachParameterOnce) {
    // Slots 0 and 1 share one name, 5 and 6 differ only in case, and slot 3 bears the name of the
    // class column. Slot 4 is left free.
    const ParameterTable table =
        TableWith({YesNo(0, "Weight"), YesNo(1, "Weight"), YesNo(2, "Size"), YesNo(3, "assessment"),
                   YesNo(5, "Colour"), YesNo(6, "colour")});

    using Kind = ColumnTarget::Kind;
    // A name in its exact spelling is preferred to one that differs in case or blanks, and a
    // parameter once taken is not given again. Equal names go to the slots in ascending order, so
    // the first Weight column gets slot 0, the second slot 1, and the third none.
    const HeaderMatch match =
        MatchHeader({" size ", "Weight", "COLOUR", "colour", "Weight", "assessment", "Weight",
                     "Smell", "Assessment ", "assessment"},
                    table);
    const std::vector<std::pair<Kind, int>> expected = {
        {Kind::Parameter, 2}, // Size, by its name in another case and with blanks
        {Kind::Parameter, 0}, // the first Weight
        {Kind::Parameter, 5}, // the exact "colour" goes first, so this takes Colour
        {Kind::Parameter, 6}, {Kind::Parameter, 1}, // the second Weight
        {Kind::Parameter, 3},                       // a parameter named assessment comes first
        {Kind::Ignored, -1},                        // no third Weight
        {Kind::Ignored, -1},  {Kind::Assessment, -1}, {Kind::Ignored, -1},
    };
    ASSERT_EQ(match.columns.size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        EXPECT_EQ(match.columns[c].kind, expected[c].first) << c;
        EXPECT_EQ(match.columns[c].slot, expected[c].second) << c;
    }
    // This is an index from 0, whereas the columns in the unmatched list and in the messages count
    // from 1. Index 8 is therefore "column 9" in the last message below, and the third Weight at
    // index 6 is reported as column 7.
    EXPECT_EQ(match.assessmentColumn, 8);
    ASSERT_EQ(match.unmatched.size(), 3u);
    EXPECT_EQ(match.unmatched[0].column, 7);
    EXPECT_EQ(match.unmatched[0].why, "its parameter is already given by an earlier column");
    EXPECT_EQ(match.unmatched[1].column, 8);
    EXPECT_EQ(match.unmatched[1].why, "no parameter has this name");
    EXPECT_EQ(match.unmatched[2].why, "a second assessment column (column 9 is the first)");
}

// --- Cells ---

struct CellCase {
    ParameterRecord parameter;
    std::string cell;
    int value; // -1: an error whose text holds problem; -2: missing
    std::string problem;
    Form form = Form::Values;
};

void CheckCells(const std::vector<CellCase>& cases) {
    for (const CellCase& c : cases) {
        SCOPED_TRACE(NameText(c.parameter) + ": " + c.cell +
                     (c.form == Form::Codes ? " (codes)" : ""));
        const ParameterCells::Reading reading = OneParameter(c.parameter, c.form).Read(c.cell);
        EXPECT_EQ(reading.failed, c.value == -1);
        EXPECT_EQ(reading.missing, c.value == -2);
        if (c.value >= 0) {
            EXPECT_EQ(reading.value, c.value);
        } else if (c.value == -1) {
            EXPECT_EQ(reading.problem, c.problem);
        }
    }
}

TEST(ParameterCells, ReadsEveryFormOfCell) {
    const ParameterRecord heated = YesNo(0, "Heated");
    const ParameterRecord pressure = Range(12, "Pressure", 4, -5, 5);
    const ParameterRecord both = StoredParameter(3, "Both", 1, 2, 0, 10);
    const ParameterRecord none = StoredParameter(4, "None", UNSET, 0, 0, 10);
    const ParameterRecord neither = StoredParameter(5, "Neither", UNSET, UNSET, UNSET, UNSET);
    const std::string notYesNo = "is not a value of this parameter (YES or NO)";
    const std::string notRange = "is neither a number nor a value of this parameter";
    const std::string onlyWithCodes = "; it is a value code, which only --codes reads";
    CheckCells({
        {heated, "YES", 0, ""},
        {heated, "NO", 1, ""},
        {heated, "yes", 0, ""},
        {heated, "No", 1, ""},
        {heated, "TRUE", 0, ""},
        {heated, "false", 1, ""},
        {heated, "1", 0, ""},
        {heated, "0", 1, ""},
        {heated, "000", -1, "\"000\" " + notYesNo + onlyWithCodes},
        {heated, "002", -1, "\"002\" " + notYesNo},
        {heated, "Y", -1, "\"Y\" " + notYesNo},
        {heated, "121", -1, "\"121\" " + notYesNo}, // another slot's code
        {pressure, "[-5.00, -2.50)", 0, ""},
        {pressure, "[2.50, 5.00)", 3, ""},
        {pressure, "[2.5, 5)", -1, "\"[2.5, 5)\" " + notRange},
        {pressure, "12a", -1, "\"12a\" " + notRange}, // symbol 10: past the four values
        {pressure, "121", -1, "\"121\" lies outside the range [-5.00, 5.00)"}, // a number
        {pressure, "-2.5", 1, ""},
        {pressure, "+2.5", 3, ""},
        {pressure, "2,5", 3, ""},
        {pressure, "-25e-1", 1, ""},
        {pressure, "-0", 2, ""},
        {pressure, "5", -1, "\"5\" lies outside the range [-5.00, 5.00)"},
        {pressure, "-5.01", -1, "\"-5.01\" lies outside the range [-5.00, 5.00)"},
        {pressure, "1.2.3", -1, "\"1.2.3\" " + notRange},
        {pressure, "+-1", -1, "\"+-1\" " + notRange},
        {pressure, "inf", -1, "\"inf\" " + notRange},
        {pressure, "0x1", -1, "\"0x1\" " + notRange},
        {pressure, "1e999", -1, "\"1e999\" " + notRange},
        {pressure, "yes", -1, "\"yes\" " + notRange},
        {both, "[0.00, 5.00)", 0, ""},
        {both, "YES", 2, ""},
        {both, "no", 3, ""},
        {both, "1", 0, ""}, // a number here, not YES
        {both, "03a", -1, "\"03a\" " + notRange},
        {none, "x", -1, "\"x\" is not a value: this parameter offers none"},
        {neither, "YES", 0, ""}, // its value list offers YES and NO
        {neither, "0", 1, ""},
        {heated, "caf\xC3\xA9\x01", -1, "\"caf\xC3\xA9\\x01\" " + notYesNo},
    });
}

// Missing values as other tools write them, in every kind of column, read as values or
// as codes; words that only look like them are not.
TEST(ParameterCells, MissingValues) {
    const ParameterRecord heated = YesNo(0, "Heated");
    const ParameterRecord pressure = Range(12, "Pressure", 4, -5, 5);
    std::vector<CellCase> cases;
    for (const char* word :
         {"", "?", "NA", "na", "N/A", "n/a", "nan", "NaN", "NAN", "null", "NULL", "Null"})
        for (const ParameterRecord& record : {heated, pressure})
            for (const Form form : {Form::Values, Form::Codes})
                cases.push_back({record, word, -2, "", form});
    for (const char* word : {"??", "N.A.", "none", "nil", "-", "nul", "nulls", "-nan", "NA "})
        cases.push_back(
            {pressure, word, -1,
             "\"" + std::string(word) + "\" is neither a number nor a value of this parameter"});
    CheckCells(cases);
}

// A cell is a code only with --codes: the same text is a number without it.
TEST(ParameterCells, CodesOnlyWhenAsked) {
    // A measurement of 133 in slot 13, where 133 is also the code of [34.14, 45.52).
    const ParameterRecord area = Range(13, "area error", 50, 0, 569);
    // A zero-padded number in slot 00.
    const ParameterRecord radius = Range(0, "radius", 10, 0, 30);
    const ParameterRecord heated = YesNo(0, "Heated");
    const std::string notCode = "is not a value code of this parameter";
    CheckCells({
        {area, "133", 11, ""},
        {area, "133", 3, "", Form::Codes},
        {area, "[125.18, 136.56)", 11, ""},
        {area, "[34.14, 45.52)", 3, ""},
        {area, "[125.18, 136.56)", -1, "\"[125.18, 136.56)\" " + notCode + " (130 to 13|)",
         Form::Codes},
        {area, "13|", 49, "", Form::Codes},
        {area, "13|", -1,
         "\"13|\" is neither a number nor a value of this parameter; it is a "
         "value code, which only --codes reads"},
        {radius, "001", 0, ""},
        {radius, "001", 1, "", Form::Codes},
        {radius, "1", -1, "\"1\" " + notCode + " (000 to 009)", Form::Codes},
        {radius, "00a", -1, "\"00a\" " + notCode + " (000 to 009)", Form::Codes},
        {heated, "000", 0, "", Form::Codes},
        {heated, "001", 1, "", Form::Codes},
        {heated, "YES", -1, "\"YES\" " + notCode + " (000 to 001)", Form::Codes},
        {heated, "010", -1, "\"010\" " + notCode + " (000 to 001)", Form::Codes},
        {StoredParameter(4, "None", UNSET, 0, 0, 10), "040", -1,
         "\"040\" is not a value code: this parameter offers none", Form::Codes},
    });
}

// --- Numbers placed exactly ---

// num / den (den > 0) as a decimal of `digits` decimals: the smallest such decimal at or
// above it, so the number itself wherever it has no more decimals.
std::string CeilingText(std::int64_t num, std::int64_t den, int digits) {
    const bool negative = num < 0;
    const std::int64_t magnitude = negative ? -num : num;
    std::string text = std::to_string(magnitude / den);
    std::int64_t rest = magnitude % den;
    for (int k = 0; k < digits; ++k) {
        rest *= 10;
        text += static_cast<char>('0' + rest / den);
        rest %= den;
    }
    // Cutting the digits off rounds a negative number up already, a positive one down.
    if (!negative && rest != 0) {
        std::size_t at = text.size();
        while (at > 0 && text[at - 1] == '9')
            text[--at] = '0';
        if (at == 0)
            text.insert(text.begin(), '1');
        else
            ++text[at - 1];
    }
    const std::size_t whole = text.size() - static_cast<std::size_t>(digits);
    return (negative ? "-" : "") + text.substr(0, whole) + "." + text.substr(whole);
}

// The largest double below the double nearest to the decimal text, in its shortest text.
std::string PreviousDoubleText(const std::string& text) {
    const double below = std::nextafter(std::strtod(text.c_str(), nullptr), -INFINITY);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, below);
    return std::string(buffer, result.ptr);
}

// A range whose boundaries are whole hundredths: low / 100 to upper / 100.
struct Hundredths {
    std::int64_t low;
    std::int64_t upper;
};

// Bound i of count subranges is (count * low + i * (upper - low)) / (100 * count). Each
// bound, written with enough decimals to be exact or just above, lies in the subrange
// that begins there; the largest double below it (what a program that computes bounds
// in doubles may well write for the bound) lies in the subrange before.
void CheckEveryBound(const Hundredths& range, int count) {
    const ParameterRecord record = Range(7, "Measure", count, static_cast<double>(range.low) / 100,
                                         static_cast<double>(range.upper) / 100);
    const OneParameter cells(record);
    for (int i = 0; i <= count; ++i) {
        const std::string bound =
            CeilingText(count * range.low + i * (range.upper - range.low), 100 * count, 30);
        const std::string below = PreviousDoubleText(bound);
        const ParameterCells::Reading at = cells.Read(bound);
        const ParameterCells::Reading before = cells.Read(below);
        EXPECT_EQ(at.value, i < count ? i : -1) << count << " subranges: bound " << bound;
        EXPECT_EQ(before.value, i - 1) << count << " subranges: " << below;
    }
}

TEST(ParameterCells, EveryBoundOfEveryCountLiesInItsOwnSubrange) {
    const std::vector<Hundredths> ranges = {{100, 500},  {-500, 500}, {5, 17},
                                            {-250, 370}, {0, 100},    {-100, -5}};
    for (const Hundredths& range : ranges)
        for (int count = 1; count <= 50; ++count)
            CheckEveryBound(range, count);
}

// The numbers that doubles put one subrange too low: the bounds 2.4, 3.4, 3.8 and 4.8
// of 1 to 5 in 20, as the value list shows them.
TEST(ParameterCells, ShownBoundsTypedAsNumbers) {
    const ParameterRecord record = Range(1, "Sepal", 20, 1, 5);
    const std::vector<std::string> entries = ValueListEntries(record, ValueList::Picked);
    CheckCells({
        {record, "2.4", 7, ""},
        {record, "3.4", 12, ""},
        {record, "3.8", 14, ""},
        {record, "4.8", 19, ""},
        {record, "2.39999999999999999999", 6, ""},
        {record, "4.99999999999999999999", 19, ""},
        {record, "5.00", -1, "\"5.00\" lies outside the range [1.00, 5.00)"},
    });
    // Every bound the list shows, typed back, gives its own entry.
    for (int i = 0; i < 20; ++i) {
        const std::string& entry = entries[static_cast<std::size_t>(i)];
        EXPECT_EQ(OneParameter(record).Read(entry.substr(entry.find_first_not_of(' ', 1))).value, i)
            << entry;
    }
}

// Ranges the value list cannot show with two decimals: their texts come back, and the
// message of a number outside shows the same decimals.
TEST(ParameterCells, RangeTextsWithMoreDecimals) {
    const ParameterRecord record = Range(2, "Fraction", 4, 0.05, 0.06);
    CheckCells({
        {record, "[0.050, 0.053)", 0, ""},
        {record, "[0.058, 0.060)", 3, ""},
        {record, "0.0575", 3, ""},
        {record, "0.05749", 2, ""},
        {record, "0.06", -1, "\"0.06\" lies outside the range [0.050, 0.060)"},
    });
}

// Numbers whose doubles are too coarse to place them; a stored count above 50 offers
// 50 subranges of its own width; a range that runs downward, or whose boundaries are
// undefined, holds no number.
TEST(ParameterCells, RangesThatHoldFewOrNoNumbers) {
    const ParameterRecord many = Range(3, "Many", 100, 0, 100);
    // Doubles are an eighth apart at these numbers: only the exact reckoning tells. (Its
    // bounds lie beyond the eleven digits of the number text.)
    const ParameterRecord huge = Range(4, "Huge", 4, 1e15, 1e15 + 1);
    const ParameterRecord downward = Range(6, "Down", 2, 5, -5);
    const ParameterRecord undefined = Range(8, "Undefined", 2, std::nan(""), 1);
    CheckCells({
        {huge, "1000000000000000.25", 1, ""},
        {huge, "1000000000000000.2499999", 0, ""},
        {huge, "1000000000000000.3", 1, ""},
        {huge, "1000000000000000.9999999", 3, ""},
        {huge, "1e15", 0, ""},
        {huge, "999999999999999.9999", -1,
         "\"999999999999999.9999\" lies outside the range "
         "[1000000000000000.00, 1000000000000000.00)"},
        {many, "0", 0, ""},
        {many, "49.99", 49, ""},
        {many, "50", -1, "\"50\" lies outside the range [0.00, 50.00)"},
        {downward, "0", -1, "\"0\" lies outside the range [5.00, -5.00)"},
        {undefined, "0", -1, "\"0\" lies outside the range [nan, nan)"},
    });
}

// The number a shown bound or a decimal text stands for.
double Number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// Random ranges with decimal boundaries, 1 to 50 subranges: the value list shows each
// bound within half a unit of its last decimal; the export writes the same numbers and
// the import reads its texts, codes and midpoints back; every bound lies in its own subrange and
// the double below it in the one before; a random number lies in the subrange the
// exact bounds give, and within half a unit of the shown bounds of that subrange.
TEST(ValuesAgree, ValueListExportAndImportOnRandomRanges) {
    std::mt19937_64 random(20261216);
    auto uniform = [&random](std::int64_t from, std::int64_t to) {
        return std::uniform_int_distribution<std::int64_t>(from, to)(random);
    };
    for (int round = 0; round < 400; ++round) {
        // Boundaries low / scale and (low + width) / scale; narrow ranges now and then, so
        // that two decimals do not suffice.
        const int places = static_cast<int>(uniform(0, 3));
        std::int64_t scale = 1;
        for (int k = 0; k < places; ++k)
            scale *= 10;
        const std::int64_t low = uniform(-100000, 100000);
        const std::int64_t width = round % 3 == 0 ? uniform(1, 30) : uniform(1, 200000);
        const int count = static_cast<int>(uniform(1, 50));
        const ParameterRecord record =
            Range(9, "Random", count, static_cast<double>(low) / static_cast<double>(scale),
                  static_cast<double>(low + width) / static_cast<double>(scale));
        const std::string what = std::to_string(low) + "/" + std::to_string(scale) + " + " +
                                 std::to_string(width) + "/" + std::to_string(scale) + " in " +
                                 std::to_string(count);
        SCOPED_TRACE(what);
        // Bound i is edge(i) / (scale * count).
        auto edge = [&](std::int64_t i) { return count * low + i * width; };
        const std::int64_t den = scale * count;

        const std::vector<std::string> entries = ValueListEntries(record, ValueList::Picked);
        const ParameterTable table = TableWith({record});
        const std::vector<std::string> names = ExportColumns(table, CellForm::Names).at(0).values;
        const std::vector<std::string> codes = ExportColumns(table, CellForm::Codes).at(0).values;
        const std::vector<std::string> middles =
            ExportColumns(table, CellForm::Midpoints).at(0).values;
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(count));
        ASSERT_EQ(names.size(), entries.size());
        std::vector<std::string> shown;
        for (const std::string& entry : entries)
            shown.push_back(entry.substr(entry.find_first_not_of(' ', 1)));
        const std::string last = names.back();
        shown.push_back(last.substr(last.find(", ") + 2, last.size() - last.find(", ") - 3));
        const std::size_t point = shown[0].find('.');
        const int decimals = static_cast<int>(shown[0].size() - point - 1);
        const double half = 0.5 * std::pow(10.0, -decimals);
        auto near = [half](double shownNumber, double exact) {
            return std::fabs(shownNumber - exact) <= half * (1 + 1e-9) + 1e-9 * std::fabs(exact);
        };

        const OneParameter values(record);
        const OneParameter asCodes(record, Form::Codes);
        for (int i = 0; i <= count; ++i) {
            const std::string exact = CeilingText(edge(i), den, 30);
            EXPECT_TRUE(near(Number(shown[static_cast<std::size_t>(i)]), Number(exact)))
                << shown[static_cast<std::size_t>(i)] << " shown for " << exact;
            EXPECT_EQ(values.Read(exact).value, i < count ? i : -1) << exact;
            EXPECT_EQ(values.Read(PreviousDoubleText(exact)).value, i - 1) << exact;
            if (i == count)
                break;
            const std::size_t v = static_cast<std::size_t>(i);
            EXPECT_EQ(names[v], "[" + shown[v] + ", " + shown[v + 1] + ")");
            EXPECT_EQ(values.Read(names[v]).value, i) << names[v];
            EXPECT_EQ(asCodes.Read(codes[v]).value, i) << codes[v];
            EXPECT_EQ(values.Read(middles[v]).value, i) << middles[v];
        }

        // Numbers a hair's breadth (from 10^-10 of a unit down) from each bound, where
        // doubles alone cannot tell the side.
        for (int i = 0; i <= count; ++i) {
            const std::int64_t r = uniform(-1000, 1000);
            const std::string text = CeilingText(edge(i) * 10000000000 + r, den * 10000000000, 30);
            const int expected = r >= 0 ? (i < count ? i : -1) : i - 1;
            EXPECT_EQ(values.Read(text).value, expected) << text;
        }

        // Numbers with two decimals more than the boundaries, in and around the range.
        for (int n = 0; n < 30; ++n) {
            const std::int64_t x =
                uniform(low * 100 - width * 20, (low + width) * 100 + width * 20);
            const std::string text = CeilingText(x, scale * 100, places + 2);
            const std::int64_t offset = count * (x - low * 100);
            const int expected = offset < 0 || offset >= count * width * 100
                                     ? -1
                                     : static_cast<int>(offset / (width * 100));
            const ParameterCells::Reading reading = values.Read(text);
            ASSERT_EQ(reading.value, expected) << text;
            if (expected < 0) {
                EXPECT_NE(reading.problem.find("lies outside the range"), std::string::npos);
                continue;
            }
            const std::size_t v = static_cast<std::size_t>(expected);
            EXPECT_LE(Number(shown[v]) - half * (1 + 1e-9), Number(text)) << text;
            EXPECT_LT(Number(text), Number(shown[v + 1]) + half * (1 + 1e-9)) << text;
        }
    }
}

// In this table -1 stands for a word that must be refused. An empty word is accepted and gives
// UNSET, so whether an empty cell is allowed is left to the caller, which refuses it for a
// training set.
TEST(ParameterCells, AssessmentWords) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"positive", kPositive},
        {"POSITIVE", kPositive},
        {"Pos", kPositive},
        {"+", kPositive},
        {"1", kPositive},
        {"negative", kNegative},
        {"NEG", kNegative},
        {"-", kNegative},
        {"0", kNegative},
        {"", UNSET},
        {"yes", -1},
        {"positives", -1},
        {"2", -1},
        {"p", -1},
    };
    for (const auto& [word, expected] : cases) {
        int assessment = 0;
        const bool known = ParseAssessmentWord(word, assessment);
        EXPECT_EQ(known, expected != -1) << word;
        // The output value is compared for known words only; nothing is required of it after a
        // refusal.
        if (known) {
            EXPECT_EQ(assessment, expected) << word;
        }
    }
}

// --- Whole imports ---

// A set with a Yes/No parameter in slot 0, ranges in slots 1 and 10 (so that the codes
// of slot 10 read like numbers: 100 to 109), and two stored training descriptions.
class ImportSet : public ::testing::Test {
protected:
    // Must stay the first member, since the paths below are initialised from it.
    TempFolder folder;
    std::string dsc = folder.PathOf("run1.dsc");
    std::string trn = folder.PathOf("run1.trn");
    std::string exp = folder.PathOf("run1.exp");
    std::string csv = folder.PathOf("table.csv");
    // The bytes of the training file as SetUp leaves it. Tests compare against them to show that
    // the file is unchanged, or that new records stand behind the old ones.
    std::string stored;

    void SetUp() override {
        WriteFileBytes(dsc, DescriptionWith({YesNo(0, "Heated"), Range(1, "Pressure", 4, -5, 5),
                                             Range(10, "Temperature", 10, 0, 200)}));
        // One description with Heated YES and one with Pressure in [-2.50, 0.00). No recognition
        // file is created, so a test can tell from its absence that nothing was written there.
        stored = RecordsBytes({MakeRecord({"000"}, kPositive), MakeRecord({"011"}, kNegative)});
        WriteFileBytes(trn, stored);
    }
    // Replaces the table at each call but leaves the record files as they are, so records of an
    // earlier call remain unless the test removes the file.
    Outcome Run(const std::string& table, std::vector<std::string> options = {}) const {
        WriteFileBytes(csv, table);
        options.push_back(dsc);
        options.push_back(csv);
        return Import(options);
    }
};

TEST_F(ImportSet, AppendsEveryRowToTheTrainingSet) {
    // The header has semicolons, which leaves the comma free for decimals: 199,5 / 20 is 9.975, so
    // value 9, code 109. That cell is no code, so the whole column holds numbers, and the 109
    // below it gives 109 / 20 = 5.45, code 105. The last row has no values, only its class, and is
    // still stored.
    const Outcome run = Run("\xEF\xBB\xBFheated;PRESSURE ;Temperature;Assessment\r\n"
                            "yes;-5;199,5;pos\r\n"
                            "NO;\"[0.00, 2.50)\";109;-\r\n"
                            ";;;NEGATIVE\r\n");
    EXPECT_EQ(run.status, kImportClean);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "3 descriptions imported into " + trn + "\n");
    EXPECT_EQ(FileBytes(trn), stored + RecordsBytes({MakeRecord({"000", "010", "109"}, kPositive),
                                                     MakeRecord({"001", "012", "105"}, kNegative),
                                                     MakeRecord({}, kNegative)}));
}

TEST_F(ImportSet, WithoutAnAssessmentColumnTheRecognitionSet) {
    // With no assessment column and no option the records go to the recognition file. 4.99 is 9.99
    // above the low boundary, value 3 at a width of 2.5; -0 counts as zero, value 2. The blank
    // line between them is no description and is not counted.
    const Outcome run = Run("Pressure\n4.99\n\n-0\n");
    EXPECT_EQ(run.status, kImportClean);
    EXPECT_EQ(run.out, "2 descriptions imported into " + exp + "\n");
    EXPECT_EQ(FileBytes(exp), RecordsBytes({MakeRecord({"013"}), MakeRecord({"012"})}));
    EXPECT_EQ(FileBytes(trn), stored);
}

TEST_F(ImportSet, AllOrNothingWithTheErrorsOfEveryRow) {
    const std::string table = "Heated,Temperature,Colour,assessment\r\n"
                              "maybe,200,red,pos\r\n"
                              "yes,100,,\r\n"
                              "yes,-1,,positive,extra\r\n"
                              "no,105,,neg\r\n"
                              "no,\"105\",,good\r\n";
    const std::string at = "quillet-import: " + csv + ": ";
    const std::string errors =
        at + "column 3 \"Colour\": no parameter has this name\n" + at +
        "row 2, column 1 \"Heated\": \"maybe\" is not a value of this parameter (YES or NO)\n" +
        at + "row 2, column 2 \"Temperature\": \"200\" lies outside the range [0.00, 200.00)\n" +
        at +
        "row 3, column 4 \"assessment\": the cell is empty: a training description needs "
        "positive or negative\n" +
        at + "row 4: 5 cells where the header has 4\n" + at +
        "row 6, column 4 \"assessment\": \"good\" is not an assessment (positive or negative)\n";
    const Outcome run = Run(table);
    EXPECT_EQ(run.status, kImportRejected);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              errors + "quillet-import: 6 errors; nothing was imported into " + trn + "\n");
    EXPECT_EQ(FileBytes(trn), stored);
    EXPECT_FALSE(std::filesystem::exists(exp));

    // Checking only: the same errors, and how many rows would go in.
    const Outcome dry = Run(table, {"--dry-run"});
    EXPECT_EQ(dry.status, kImportRejected);
    EXPECT_EQ(dry.err, errors);
    EXPECT_EQ(dry.out, "column 1 \"Heated\": parameter 00, read as Yes/No words; 0 of 4 cells "
                       "missing\n"
                       "column 2 \"Temperature\": parameter 10, read as numbers or range texts; "
                       "0 of 4 cells missing\n"
                       "column 3 \"Colour\": not read\n"
                       "column 4 \"assessment\": the assessment; 1 of 4 cells missing\n"
                       "1 of 5 rows can be imported into " +
                           trn + "\n");
    EXPECT_EQ(FileBytes(trn), stored);

    // Leaving the bad rows out: the good one is written, the column ignored.
    const Outcome skip = Run(table, {"--skip-bad"});
    EXPECT_EQ(skip.status, kImportRejected);
    EXPECT_EQ(skip.err, at + "column 3 \"Colour\": no parameter has this name; ignored\n" +
                            errors.substr(errors.find('\n') + 1) +
                            "quillet-import: 4 rows with errors left out\n");
    EXPECT_EQ(skip.out, "1 description imported into " + trn + "\n");
    EXPECT_EQ(FileBytes(trn), stored + RecordsBytes({MakeRecord({"001", "105"}, kNegative)}));
}

TEST_F(ImportSet, TwentyErrorsAreToldAndTheRestCounted) {
    std::string table = "Heated\n";
    for (int i = 0; i < 25; ++i)
        table += "x" + std::to_string(i) + "\n";
    // A training set without its class column is refused before any row is read into errors, so
    // this one message stands alone although all 25 rows are bad.
    const Outcome run = Run(table, {"--training"});
    EXPECT_EQ(run.status, kImportRejected);
    EXPECT_EQ(run.err, "quillet-import: " + csv +
                           ": has no column \"assessment\": a training set needs one (positive or "
                           "negative)\nquillet-import: nothing was imported into " +
                           trn + "\n");

    const Outcome recognition = Run(table);
    const std::string at = "quillet-import: " + csv + ": row ";
    std::string expected;
    // The first twenty bad rows are 2 to 21; the other five appear only in the count, while the
    // closing line gives the full 25.
    for (int i = 0; i < 20; ++i)
        expected += at + std::to_string(i + 2) + ", column 1 \"Heated\": \"x" + std::to_string(i) +
                    "\" is not a value of this parameter (YES or NO)\n";
    expected += "quillet-import: and 5 more errors\n"
                "quillet-import: 25 errors; nothing was imported into " +
                exp + "\n";
    EXPECT_EQ(recognition.err, expected);
    EXPECT_EQ(recognition.status, kImportRejected);
}

// The codes 100 to 109 of slot 10 read like numbers, and so do 010 to 013 of slot 1:
// they are codes with --codes, numbers without it, whatever the other rows hold.
TEST_F(ImportSet, CodesOnlyWithTheOption) {
    EXPECT_EQ(Run("Temperature,Pressure\n105,010\n109,\n100,013\n", {"--codes"}).status,
              kImportClean);
    EXPECT_EQ(FileBytes(exp), RecordsBytes({MakeRecord({"105", "010"}), MakeRecord({"109"}),
                                            MakeRecord({"100", "013"})}));
    std::filesystem::remove(exp);

    // Alone or with other rows, 105 is the number 105.
    EXPECT_EQ(Run("Temperature\n105\n").status, kImportClean);
    EXPECT_EQ(Run("Temperature\n105\n150.5\n").status, kImportClean);
    EXPECT_EQ(FileBytes(exp),
              RecordsBytes({MakeRecord({"105"}), MakeRecord({"105"}), MakeRecord({"107"})}));
    std::filesystem::remove(exp);

    const std::string at = "quillet-import: " + csv + ": row ";
    const Outcome numbers = Run("Pressure,Heated\n013,000\n");
    EXPECT_EQ(numbers.status, kImportRejected);
    EXPECT_EQ(numbers.err, at +
                               "2, column 1 \"Pressure\": \"013\" lies outside the range "
                               "[-5.00, 5.00)\n" +
                               at +
                               "2, column 2 \"Heated\": \"000\" is not a value of this "
                               "parameter (YES or NO); it is a value code, which only --codes "
                               "reads\n"
                               "quillet-import: 2 errors; nothing was imported into " +
                               exp + "\n");
    const Outcome codes = Run("Pressure,Heated\n1,YES\n", {"--codes"});
    EXPECT_EQ(codes.status, kImportRejected);
    EXPECT_EQ(codes.err,
              at +
                  "2, column 1 \"Pressure\": \"1\" is not a value code of this parameter "
                  "(010 to 013)\n" +
                  at +
                  "2, column 2 \"Heated\": \"YES\" is not a value code of this parameter (000 "
                  "to 001)\n"
                  "quillet-import: 2 errors; nothing was imported into " +
                  exp + "\n");
    EXPECT_FALSE(std::filesystem::exists(exp));
}

// Missing cells give no value in any column, read as values or as codes.
TEST_F(ImportSet, MissingCellsGiveNoValue) {
    EXPECT_EQ(Run("Heated,Pressure,Temperature\n?,NA,n/a\nNaN,null,\nyes,-5,NULL\n").status,
              kImportClean);
    EXPECT_EQ(Run("Heated,Pressure\nN/A,012\n000,?\n", {"--codes"}).status, kImportClean);
    EXPECT_EQ(FileBytes(exp),
              RecordsBytes({MakeRecord({}), MakeRecord({}), MakeRecord({"000", "010"}),
                            MakeRecord({"012"}), MakeRecord({"000"})}));
}

// Checking only tells how each column is read and how many of its cells are missing.
TEST_F(ImportSet, DryRunTellsHowEachColumnIsRead) {
    const std::string table = "Heated,Pressure,Colour,Temperature,assessment\n"
                              "yes,?,red,,pos\n"
                              "NA,1,,3,neg\n"
                              "no,,,NaN,\n"
                              "1,2\n";
    const Outcome run = Run(table, {"--dry-run", "--skip-bad"});
    EXPECT_EQ(run.status, kImportRejected);
    EXPECT_EQ(run.out, "column 1 \"Heated\": parameter 00, read as Yes/No words; 1 of 3 cells "
                       "missing\n"
                       "column 2 \"Pressure\": parameter 01, read as numbers or range texts; 2 "
                       "of 3 cells missing\n"
                       "column 3 \"Colour\": not read\n"
                       "column 4 \"Temperature\": parameter 10, read as numbers or range texts; "
                       "2 of 3 cells missing\n"
                       "column 5 \"assessment\": the assessment; 1 of 3 cells missing\n"
                       "2 of 4 rows can be imported into " +
                           trn + "\n");
    EXPECT_EQ(FileBytes(trn), stored);

    const Outcome codes = Run("Heated,Pressure\n000,\n", {"-n", "--codes"});
    EXPECT_EQ(codes.status, kImportClean);
    EXPECT_EQ(codes.out, "column 1 \"Heated\": parameter 00, read as codes 000 to 001; 0 of 1 "
                         "cell missing\n"
                         "column 2 \"Pressure\": parameter 01, read as codes 010 to 013; 1 of 1 "
                         "cell missing\n"
                         "1 of 1 row can be imported into " +
                             exp + "\n");
}

TEST_F(ImportSet, RecognitionSetRefusesAnAssessmentColumn) {
    const Outcome run = Run("Heated,assessment\nyes,pos\n", {"--recognition"});
    EXPECT_EQ(run.status, kImportRejected);
    EXPECT_EQ(run.err, "quillet-import: " + csv +
                           ": column 2 \"assessment\": a recognition set stores no assessment\n"
                           "quillet-import: 1 error; nothing was imported into " +
                           exp + "\n");
    // Leaving out what is bad drops the column here, not the row, so the description is stored
    // without its class and the status still reports the error. The single record in the file also
    // shows that the first run wrote nothing.
    const Outcome skip = Run("Heated,assessment\nyes,pos\n", {"--recognition", "--skip-bad"});
    EXPECT_EQ(skip.status, kImportRejected);
    EXPECT_EQ(FileBytes(exp), RecordsBytes({MakeRecord({"000"})}));
}

TEST_F(ImportSet, ProgramExitStatusesAndFiles) {
    const std::string program = QUILLET_IMPORT_EXECUTABLE;
    const std::string err = folder.PathOf("err.txt");
    WriteFileBytes(csv, "Heated,assessment\nyes,+\n");
    auto status = [&](const std::string& args) {
        return Shell(Quote(program) + " " + args + " 2>" + Quote(err) + " >/dev/null").first;
    };
    const auto [helpStatus, help] = Shell(Quote(program) + " --help");
    EXPECT_EQ(helpStatus, 0);
    for (const char* word :
         {"--training", "--recognition", "--codes", "--skip-bad", "--dry-run", "--help",
          "LOW + i*(UPPER-LOW)/N <= x < LOW + (i+1)*(UPPER-LOW)/N", "rounded", "N/A"})
        EXPECT_NE(help.find(word), std::string::npos) << word;

    struct Case {
        std::string args;
        std::string message;
    };
    const std::vector<Case> failures = {
        {"", "a description file and a table are needed"},
        {"--training --recognition " + Quote(dsc) + " " + Quote(csv), "exclude each other"},
        {"--code " + Quote(dsc) + " " + Quote(csv), "unknown option --code"},
        {Quote(dsc) + " " + Quote(csv) + " x", "too many files: x"},
        {Quote(folder.PathOf("none.dsc")) + " " + Quote(csv), "none.dsc: cannot be read"},
        {Quote(dsc) + " " + Quote(folder.PathOf("none.csv")), "none.csv: cannot be read"},
        {Quote(dsc) + " " + Quote(trn), "is a file of the set itself"},
        {Quote(dsc) + " /dev/null", "/dev/null: is a device, not a file"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(status(c.args), kImportFailed);
        EXPECT_NE(FileBytes(err).find(c.message), std::string::npos) << FileBytes(err);
    }
    EXPECT_EQ(FileBytes(trn), stored);

    // The description file named as Open names it: run1 stands for run1.dsc.
    EXPECT_EQ(status("-n " + Quote(folder.PathOf("run1")) + " " + Quote(csv)), kImportClean);
    EXPECT_EQ(FileBytes(trn), stored);

    // A write that fails half-way takes back what it wrote: a file size limit stops the
    // append after a few records of a large table.
    std::string table = "Heated,assessment\n";
    for (int i = 0; i < 5000; ++i)
        table += "yes,+\n";
    WriteFileBytes(csv, table);
    EXPECT_EQ(Shell("trap '' XFSZ; ulimit -f 64; " + Quote(program) + " " + Quote(dsc) + " " +
                    Quote(csv) + " 2>" + Quote(err))
                  .first,
              kImportFailed);
    EXPECT_NE(FileBytes(err).find("could not be written whole; nothing was imported"),
              std::string::npos)
        << FileBytes(err);
    EXPECT_EQ(FileBytes(trn), stored);

    EXPECT_EQ(status(Quote(dsc) + " " + Quote(csv)), kImportClean);
    EXPECT_EQ(FileBytes(trn).size(), stored.size() + 5000 * sizeof(ExperimentRecord));
}

// --- Round trip ---

// Every value of every parameter, names that need quoting, two parameters of one name,
// one named like the class, one that offers no values, an empty name, and a
// description with no value at all.
TEST(RoundTrip, ExportThenImportGivesTheSameBytes) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    WriteFileBytes(dsc,
                   DescriptionWith({YesNo(0, "Size, \"big\" or 'small'"), YesNo(1, "Weight"),
                                    Range(2, "Weight", 50, -1000, 1000), YesNo(3, "assessment"),
                                    StoredParameter(4, "Nothing", UNSET, UNSET, UNSET, UNSET),
                                    Range(5, "", 3, 0, 100), Range(17, "Tiny", 7, 0.1, 0.8),
                                    StoredParameter(20, "Both", 1, 2, 0, 10),
                                    Range(10, "Temperature", 10, 0, 200)}));
    std::vector<ExperimentRecord> records;
    for (int v = 0; v < 50; ++v) {
        const std::string a = ValueCode(0, v % 2), b = ValueCode(1, (v + 1) % 2),
                          c = ValueCode(2, v), d = ValueCode(3, v % 2), e = ValueCode(5, v % 3),
                          f = ValueCode(17, v % 7), g = ValueCode(20, v % 4),
                          h = ValueCode(10, v % 10);
        records.push_back(MakeRecord({a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str(),
                                      f.c_str(), g.c_str(), h.c_str()},
                                     v % 3 == 0 ? kNegative : kPositive));
        if (v % 5 == 0)
            records.push_back(MakeRecord({c.c_str()}, kPositive));
    }
    records.push_back(MakeRecord({}, kNegative));
    const std::string original = RecordsBytes(records);
    std::string recognition = original;
    for (std::size_t r = 0; r < records.size(); ++r)
        std::memcpy(
            &recognition[r * sizeof(ExperimentRecord) + offsetof(ExperimentCell, assessment)],
            &UNSET, sizeof UNSET);

    for (const bool training : {true, false})
        for (const bool codes : {false, true}) {
            SCOPED_TRACE(std::string(training ? "training" : "recognition") +
                         (codes ? ", codes" : ", values"));
            TempFolder work;
            const std::string from = work.PathOf(training ? "from.trn" : "from.exp");
            WriteFileBytes(from, training ? original : recognition);
            std::vector<std::string> args = {dsc, from};
            if (codes)
                args.insert(args.begin(), "--codes");
            const Outcome exported = Export(args);
            ASSERT_EQ(exported.status, 0) << exported.err;
            const std::string table = work.PathOf("table.csv");
            WriteFileBytes(table, exported.out);

            const std::string into = work.PathOf("into.dsc");
            WriteFileBytes(into, FileBytes(dsc));
            std::vector<std::string> back = {into, table};
            if (codes)
                back.insert(back.begin(), "--codes");
            const Outcome imported = Import(back);
            ASSERT_EQ(imported.status, kImportClean) << imported.err;
            EXPECT_EQ(FileBytes(work.PathOf(training ? "into.trn" : "into.exp")),
                      training ? original : recognition);
        }
}

// --- Two programs on one set ---

// A window (the main form on the headless platform) completes descriptions into the
// recognition set before, while and after a large import appends to it: every record
// of both is there, whole, the import's rows stand together in their order, and the
// window's later completions go after them. The window starts the import after its
// first completions, completes more while the import runs, and waits for the import to
// end before the rest, so the three stretches exist on a machine of any speed.
TEST_F(ImportSet, WindowAppendsWhileTheImportRuns) {
    const int rows = 5000;
    const int first = 40;  // completed before the import starts
    const int during = 20; // completed while it runs
    const int last = 40;   // completed after it ended
    const int present = 100;
    std::string table = "Pressure\n";
    for (int i = 0; i < rows; ++i)
        table += std::to_string(-5 + (i % 10)) + "\n";
    WriteFileBytes(csv, table);
    const std::string before =
        RecordsBytes(std::vector<ExperimentRecord>(present, MakeRecord({"000"})));
    WriteFileBytes(exp, before);

    HeadlessPlatform platform;
    AppState state;
    InitialiseAppState(state);
    VormexDlg form(platform, state);
    platform.SetMainWindow(form);
    platform.Open(form);
    platform.QueueFileChoice(dsc);
    platform.Command(ids::kOpenDescription);
    platform.Click(ids::kRecognition);
    auto complete = [&](int count) {
        for (int n = 0; n < count; ++n) {
            test::PickValue(platform, 0, 1);
            platform.Click(ids::kComplete);
        }
    };

    complete(first);
    const std::string import =
        Quote(QUILLET_IMPORT_EXECUTABLE) + " " + Quote(dsc) + " " + Quote(csv) + " >/dev/null";
    FILE* running = ::popen(import.c_str(), "r");
    ASSERT_NE(running, nullptr);
    complete(during);
    const int status = ::pclose(running);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kImportClean) << status;
    complete(last);
    for (const auto& box : platform.Messages())
        ADD_FAILURE() << "the window said: " << box.text;
    platform.Close(form);

    const std::string bytes = FileBytes(exp);
    ASSERT_EQ(bytes.size() / sizeof(ExperimentRecord), present + rows + first + during + last);
    ASSERT_EQ(bytes.substr(0, before.size()), before);
    const std::string fromWindow = RecordsBytes({MakeRecord({"001"})});
    int windowBefore = 0; // the window's records before the import's first
    int windowAfter = 0;  // and after its last
    int next = 0;         // the next row of the import
    for (std::size_t at = before.size(); at < bytes.size(); at += sizeof(ExperimentRecord)) {
        const std::string record = bytes.substr(at, sizeof(ExperimentRecord));
        if (record == fromWindow) {
            windowBefore += next == 0 ? 1 : 0;
            windowAfter += next == rows ? 1 : 0;
            continue;
        }
        ASSERT_EQ(windowAfter, 0) << "the window wrote inside the import's rows";
        const std::string code = ValueCode(1, (next % 10) * 4 / 10);
        ASSERT_EQ(record, RecordsBytes({MakeRecord({code.c_str()})})) << "row " << next;
        ++next;
    }
    EXPECT_EQ(next, rows);
    // The completions made while the import ran went before or after its rows.
    EXPECT_GE(windowBefore, first);
    EXPECT_GE(windowAfter, last);
    EXPECT_EQ(windowBefore + windowAfter, first + during + last);
}

} // namespace
} // namespace quillet
