/*
 * Tests the import of CSV tables into the record files of a parameter set, from the bottom up:
 * splitting bytes into rows, matching header names to parameters, turning one cell into a value,
 * then whole runs. The lower tests call the reader, matcher and cell classes directly, while the
 * whole runs write a description file and a table to a temporary folder, import, and compare
 * status, messages and the exact bytes of the stored records. The fixture for whole runs starts
 * each test with a training file and no recognition file; imports append, so a second import
 * within a test adds to what the first one stored. The last tests run the real programs through a
 * shell, for exit statuses, failed writes and a window storing into the same file at the same
 * time.
 */
#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include "import/CommandLine.h"
#include "import/CsvReader.h"
#include "import/Import.h"
#include "import/ParameterCells.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "records/ParameterValues.h"
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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

// The cells of one parameter, read against a description file that holds it alone.
class OneParameter {
public:
    // The decoder is built from the table and the cells from the decoder. Members are initialised
    // in the order of their declaration, so the table must stay declared before the decoder and
    // the decoder before the cells.
    explicit OneParameter(const ParameterRecord& record)
        : m_table(TableWith({record})), m_decoder(m_table),
          m_cells(record, LabelIndex(record.label), m_decoder) {}
    // A cell that could be a code or a number is taken as a number here. The choice between the
    // two for a whole column is made during an import, so the ImportSet tests cover it.
    ParameterCells::Reading Read(const std::string& cell) const {
        return m_cells.Read(cell, ParameterCells::Ambiguity::Numbers);
    }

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
    // The value is an index from 0 into the list of values the parameter offers, subranges first
    // and then YES and NO.
    int value; // -1: an error whose text holds problem
    std::string problem;
};

// A code is two digits for the slot and one symbol for the value, so "051" is value 1 of slot 5. A
// Yes/No parameter takes "1" as YES, value 0, but "001" as a code, value 1, which is NO: leading
// zeros matter.
TEST(ParameterCells, ReadsEveryFormOfCell) {
    const ParameterRecord heated = YesNo(0, "Heated");
    // Slot 12 makes codes that look like numbers. "123" would be value 3 as a code, but read as
    // the number 123 it lies outside the range. "-2.5" is 2.5 above the low boundary, one full
    // width, and so falls into value 1.
    const ParameterRecord pressure = Range(12, "Pressure", 4, -5, 5);
    // Offers two subranges 5 wide as values 0 and 1, then YES as 2 and NO as 3. The words still
    // work, but "1" is a number and falls into the first subrange.
    const ParameterRecord both = StoredParameter(3, "Both", 1, 2, 0, 10);
    // A count of 0 with the yes/no field unset leaves an empty value list, so any text is refused
    // with a message of its own. With the count unset as well, as in the next record, the list is
    // YES and NO.
    const ParameterRecord none = StoredParameter(4, "None", UNSET, 0, 0, 10);
    const ParameterRecord neither = StoredParameter(5, "Neither", UNSET, UNSET, UNSET, UNSET);
    const std::string notYesNo = "is not a value of this parameter (YES or NO)";
    const std::string notRange = "is neither a number nor a value of this parameter";
    const std::vector<CellCase> cases = {
        {heated, "YES", 0, ""},
        {heated, "NO", 1, ""},
        {heated, "000", 0, ""},
        {heated, "001", 1, ""},
        {heated, "yes", 0, ""},
        {heated, "No", 1, ""},
        {heated, "TRUE", 0, ""},
        {heated, "false", 1, ""},
        {heated, "1", 0, ""},
        {heated, "0", 1, ""},
        {heated, "002", -1, "\"002\" " + notYesNo},
        {heated, "Y", -1, "\"Y\" " + notYesNo},
        {heated, "121", -1, "\"121\" " + notYesNo}, // another slot's code
        {pressure, "[-5.00, -2.50)", 0, ""},
        {pressure, "[2.50, 5.00)", 3, ""},
        {pressure, "[2.5, 5)", -1, "\"[2.5, 5)\" " + notRange},
        {pressure, "12a", -1, "\"12a\" " + notRange}, // symbol 10: past the four values
        {pressure, "123", -1, "\"123\" lies outside the range [-5.00, 5.00)"}, // see below
        {pressure, "-2.5", 1, ""},
        {pressure, "+2.5", 3, ""},
        {pressure, "2,5", 3, ""},
        {pressure, "-25e-1", 1, ""},
        {pressure, "5", -1, "\"5\" lies outside the range [-5.00, 5.00)"},
        {pressure, "-5.01", -1, "\"-5.01\" lies outside the range [-5.00, 5.00)"},
        {pressure, "1.2.3", -1, "\"1.2.3\" " + notRange},
        {pressure, "+-1", -1, "\"+-1\" " + notRange},
        {pressure, "inf", -1, "\"inf\" " + notRange},
        {pressure, "nan", -1, "\"nan\" " + notRange},
        {pressure, "0x1", -1, "\"0x1\" " + notRange},
        {pressure, "1e999", -1, "\"1e999\" " + notRange},
        {pressure, "yes", -1, "\"yes\" " + notRange},
        {both, "[0.00, 5.00)", 0, ""},
        {both, "YES", 2, ""},
        {both, "no", 3, ""},
        {both, "1", 0, ""}, // a number here, not YES
        {both, "03a", -1, "\"03a\" is neither a number nor a value of this parameter"},
        {none, "x", -1, "\"x\" is not a value: this parameter offers none"},
        {neither, "YES", 0, ""}, // its value list offers YES and NO
        {neither, "051", 1, ""},
        {neither, "0", 1, ""},
        {heated, "caf\xC3\xA9\x01", -1, "\"caf\xC3\xA9\\x01\" " + notYesNo},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(NameText(c.parameter) + ": " + c.cell);
        const ParameterCells::Reading reading = OneParameter(c.parameter).Read(c.cell);
        EXPECT_EQ(reading.failed, c.value < 0);
        if (c.value >= 0) {
            EXPECT_EQ(reading.value, c.value);
        } else {
            // The message quotes the cell as it was written, except that a control character is
            // spelled out: byte 1 becomes the four characters \x01, while the accented letter in
            // UTF-8 passes unchanged.
            EXPECT_EQ(reading.problem, c.problem);
        }
    }
}

// A number at each lower bound goes into its subrange, the largest number below the
// next bound as well; the upper boundary itself and anything outside is an error.
TEST(ParameterCells, NumbersAtEveryBinEdge) {
    // Widths such as 100/3 or 0.06 have no exact binary form, so a plain division could put a
    // number at a bound into the neighbouring subrange. The single subrange checks that the first
    // and last may be the same.
    const std::vector<ParameterRecord> ranges = {
        Range(1, "Thirds", 3, 0, 100),    Range(2, "Halves", 4, -1, 1),
        Range(3, "Tenths", 10, 0.1, 0.7), Range(4, "Fine", 50, -1e6, 3e6),
        Range(5, "One", 1, 2.5, 2.75),
    };
    // Seventeen significant digits bring back the same double when read, so two neighbouring
    // doubles stay different as text. With fewer digits a number just below a bound could be
    // rounded onto it.
    auto text = [](double x) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", x);
        return std::string(buffer);
    };
    for (const ParameterRecord& record : ranges) {
        SCOPED_TRACE(NameText(record));
        const OneParameter cells(record);
        auto read = [&](double x) { return cells.Read(text(x)); };
        const int n = record.subrangeCount;
        for (int i = 0; i < n; ++i) {
            const double low = SubrangeBound(record, i);
            const double next = SubrangeBound(record, i + 1);
            EXPECT_EQ(read(low).value, i) << text(low);
            // The largest double below the next bound still belongs to subrange i, since the upper
            // end of each is open. For the last i the next bound is the top of the whole range.
            EXPECT_EQ(read(std::nextafter(next, -INFINITY)).value, i) << text(next);
        }
        const double upper = SubrangeBound(record, n);
        // The top is tested twice, as computed from the subranges and as stored in the record,
        // because the two need not be the same double after rounding.
        EXPECT_TRUE(read(upper).failed);
        EXPECT_TRUE(read(record.upperBoundary).failed);
        EXPECT_TRUE(read(std::nextafter(record.lowBoundary, -INFINITY)).failed);
        EXPECT_EQ(read(std::nextafter(upper, -INFINITY)).value, n - 1);
        EXPECT_NE(read(upper).problem.find("lies outside the range"), std::string::npos);
    }
    // A range that runs downward holds no number.
    const ParameterRecord downward = Range(6, "Down", 2, 5, -5);
    // Zero lies between the two boundaries, but no number is both at least 5 and below -5.
    EXPECT_TRUE(OneParameter(downward).Read("0").failed);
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
    // Row 5 is the one good row. Row 2 has two bad cells and both are told; row 4 has a cell too
    // many and gets that one message, with nothing said about its -1.
    const std::string table = "Heated,Temperature,Colour,assessment\r\n"
                              "maybe,200,red,pos\r\n"
                              "yes,100,,\r\n"
                              "yes,-1,,positive,extra\r\n"
                              "no,105,,neg\r\n"
                              "no,\"105\",,good\r\n";
    const std::string at = "quillet-import: " + csv + ": ";
    // The messages come in the order of the file, columns of the header first and then rows from
    // top to bottom, with the cells of a row from left to right.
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
    // A dry run returns the same status as the real one, but the closing line about nothing being
    // imported is absent, and the count of usable rows goes to standard output.
    EXPECT_EQ(dry.status, kImportRejected);
    EXPECT_EQ(dry.err, errors);
    EXPECT_EQ(dry.out, "1 of 5 rows can be imported into " + trn + "\n");
    EXPECT_EQ(FileBytes(trn), stored);

    // Leaving the bad rows out: the good one is written, the column ignored.
    const Outcome skip = Run(table, {"--skip-bad"});
    // The status stays "rejected" although a record was written, so a script can notice that
    // something was left out.
    EXPECT_EQ(skip.status, kImportRejected);
    // The first line of the errors is cut off because the column message now ends in "; ignored";
    // the others are unchanged. Four rows are left out, not five, since row 2 has two errors.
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

// The codes 100 to 109 of slot 10 read like numbers, and so do 010 to 013 of slot 1: a
// column of nothing but codes (quillet-export --codes) is read as codes, any other one
// as numbers.
TEST_F(ImportSet, CodeColumnsAndNumberColumns) {
    // Every filled cell of both columns is a code of its parameter, and the empty one does not
    // change that. Read as numbers, 109 and 100 would both give value 5, and 010 would lie outside
    // the pressure range.
    EXPECT_EQ(Run("Temperature,Pressure\n105,010\n109,\n100,013\n").status, kImportClean);
    EXPECT_EQ(FileBytes(exp), RecordsBytes({MakeRecord({"105", "010"}), MakeRecord({"109"}),
                                            MakeRecord({"100", "013"})}));
    // Imports append, so the file has to go before the next run can be compared with its own
    // records alone.
    std::filesystem::remove(exp);

    // 150.5 is no code, which turns the whole column into numbers: 105 and 109 both fall into
    // [100.00, 120.00), value 5, and 150.5 / 20 = 7.525 gives value 7.
    EXPECT_EQ(Run("Temperature\n105\n109\n150.5\n").status, kImportClean);
    EXPECT_EQ(FileBytes(exp),
              RecordsBytes({MakeRecord({"105"}), MakeRecord({"105"}), MakeRecord({"107"})}));
    std::filesystem::remove(exp);

    // As a number, 013 lies outside the range; as a code it would be fine.
    const Outcome run = Run("Pressure\n1\n013\n");
    EXPECT_EQ(run.status, kImportRejected);
    EXPECT_EQ(run.err, "quillet-import: " + csv +
                           ": row 3, column 1 \"Pressure\": \"013\" lies outside the range [-5.00, "
                           "5.00) (read as a number: the column holds cells that are not codes)\n"
                           "quillet-import: 1 error; nothing was imported into " +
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
    // Standard error goes to a file that each call overwrites, so the messages checked after a
    // call are those of that call; standard output is discarded.
    auto status = [&](const std::string& args) {
        return Shell(Quote(program) + " " + args + " 2>" + Quote(err) + " >/dev/null").first;
    };
    const auto [helpStatus, help] = Shell(Quote(program) + " --help");
    EXPECT_EQ(helpStatus, 0);
    for (const char* word : {"--training", "--recognition", "--skip-bad", "--dry-run", "--help"})
        EXPECT_NE(help.find(word), std::string::npos) << word;

    struct Case {
        std::string args;
        // Only a part of the message is looked for, as the rest holds paths that differ from run
        // to run.
        std::string message;
    };
    const std::vector<Case> failures = {
        {"", "a description file and a table are needed"},
        {"--training --recognition " + Quote(dsc) + " " + Quote(csv), "exclude each other"},
        {"--codes " + Quote(dsc) + " " + Quote(csv), "unknown option --codes"},
        {Quote(dsc) + " " + Quote(csv) + " x", "too many files: x"},
        {Quote(folder.PathOf("none.dsc")) + " " + Quote(csv), "none.dsc: cannot be read"},
        {Quote(dsc) + " " + Quote(folder.PathOf("none.csv")), "none.csv: cannot be read"},
        {Quote(dsc) + " " + Quote(trn), "is a file of the set itself"},
        {Quote(dsc) + " /dev/null", "is empty"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(status(c.args), kImportFailed);
        EXPECT_NE(FileBytes(err).find(c.message), std::string::npos) << FileBytes(err);
    }
    // One check after the loop is enough, since an append by any of the failed calls would still
    // show here.
    EXPECT_EQ(FileBytes(trn), stored);

    // The description file named as Open names it: run1 stands for run1.dsc.
    EXPECT_EQ(status("-n " + Quote(folder.PathOf("run1")) + " " + Quote(csv)), kImportClean);
    EXPECT_EQ(FileBytes(trn), stored);

    // A set that ends in part of a record is not appended to.
    WriteFileBytes(trn, stored + "xyz");
    // Appending after the odd bytes would shift every later record off its boundary. The program
    // refuses and leaves the three bytes where they are.
    EXPECT_EQ(status(Quote(dsc) + " " + Quote(csv)), kImportFailed);
    EXPECT_NE(FileBytes(err).find("ends in 3 bytes that make no whole record"), std::string::npos);
    EXPECT_EQ(FileBytes(trn), stored + "xyz");
    WriteFileBytes(trn, stored);

    // A write that fails half-way takes back what it wrote: a file size limit stops the
    // append after a few records of a large table.
    std::string table = "Heated,assessment\n";
    for (int i = 0; i < 5000; ++i)
        table += "yes,+\n";
    WriteFileBytes(csv, table);
    // Going over the file size limit normally kills a process by signal. The trap makes the shell
    // ignore that signal, and a program started from it inherits this, so the write fails with an
    // error the import can handle.
    EXPECT_EQ(Shell("trap '' XFSZ; ulimit -f 64; " + Quote(program) + " " + Quote(dsc) + " " +
                    Quote(csv) + " 2>" + Quote(err))
                  .first,
              kImportFailed);
    EXPECT_NE(FileBytes(err).find("could not be written whole; nothing was imported"),
              std::string::npos)
        << FileBytes(err);
    EXPECT_EQ(FileBytes(trn), stored);

    // The same table without the limit goes in completely, so the failure above came from the
    // limit and left a file that can still be appended to.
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
    // Fifty rounds are needed for the fifty subranges of slot 2. The shorter lists wrap round by
    // the remainder, so each of their values occurs as well.
    for (int v = 0; v < 50; ++v) {
        // Weight in slot 1 runs opposite to the other Yes/No parameters, so a mix-up of those
        // columns would change the bytes. The strings must outlive the call below, which gets
        // pointers into them.
        const std::string a = ValueCode(0, v % 2), b = ValueCode(1, (v + 1) % 2),
                          c = ValueCode(2, v), d = ValueCode(3, v % 2), e = ValueCode(5, v % 3),
                          f = ValueCode(17, v % 7), g = ValueCode(20, v % 4),
                          h = ValueCode(10, v % 10);
        records.push_back(MakeRecord({a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str(),
                                      f.c_str(), g.c_str(), h.c_str()},
                                     v % 3 == 0 ? kNegative : kPositive));
        // Ten descriptions have a value in slot 2 alone, so their other parameter cells are empty;
        // with the last one there are 61 in all.
        if (v % 5 == 0)
            records.push_back(MakeRecord({c.c_str()}, kPositive));
    }
    records.push_back(MakeRecord({}, kNegative));
    const std::string original = RecordsBytes(records);
    std::string recognition = original;
    // Only the assessment field of each record is overwritten, so the recognition bytes differ
    // from the training bytes in nothing else.
    for (std::size_t r = 0; r < records.size(); ++r)
        std::memcpy(
            &recognition[r * sizeof(ExperimentRecord) + offsetof(ExperimentCell, assessment)],
            &UNSET, sizeof UNSET);

    // Both kinds of set are taken through both forms of export. In a recognition table the one
    // column named assessment belongs to the parameter in slot 3, and the import must not take it
    // for the class and choose the training set.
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

            // The description is copied under a new name in a fresh folder, so the import starts
            // with no record file and its whole content can be compared with the original.
            const std::string into = work.PathOf("into.dsc");
            WriteFileBytes(into, FileBytes(dsc));
            const Outcome imported = Import({into, table});
            ASSERT_EQ(imported.status, kImportClean) << imported.err;
            EXPECT_EQ(FileBytes(work.PathOf(training ? "into.trn" : "into.exp")),
                      training ? original : recognition);
        }
}

// --- Two programs on one set ---

// A window (the headless form, driven by quillet-drive) completes descriptions into the
// recognition set while a large import appends to it: every record of both is there,
// whole, and the import's rows stand together in their order.
TEST_F(ImportSet, WindowAppendsWhileTheImportRuns) {
    const int rows = 5000;
    const int completions = 100;
    // Stored descriptions make each refresh of the window take a while, so that its
    // completions are spread over the import's run: with ten thousand, the window's
    // hundred completions outlast the import's start by far even on a busy machine
    // (with a thousand, a loaded machine let the window finish before the import wrote).
    const int present = 10000;
    std::string table = "Pressure\n";
    // The numbers run through -5 to 4 again and again, so a lost or swapped row shows up as a
    // wrong subrange in most places.
    for (int i = 0; i < rows; ++i)
        table += std::to_string(-5 + (i % 10)) + "\n";
    WriteFileBytes(csv, table);
    std::string script = "choose " + dsc + "\ncommand 57601\nclick 1015\n";
    // Each round stores one description with Heated NO, code 001.
    for (int i = 0; i < completions; ++i)
        script += "select 1001 0\nselect 1004 1\nclick 1016\nclick 1017\n";
    const std::string scriptPath = folder.PathOf("window.qdrive");
    WriteFileBytes(scriptPath, script);
    // The records already there have code 000, which neither the window nor the import produces,
    // so the three sources can be told apart.
    const std::string before =
        RecordsBytes(std::vector<ExperimentRecord>(present, MakeRecord({"000"})));
    WriteFileBytes(exp, before);

    const std::string window =
        Quote(QUILLET_DRIVE_EXECUTABLE) + " " + Quote(scriptPath) + " >/dev/null";
    const std::string import =
        Quote(QUILLET_IMPORT_EXECUTABLE) + " " + Quote(dsc) + " " + Quote(csv) + " >/dev/null";
    // The import starts once the window has stored its first description.
    const std::string waitForWindow = "n=0; while [ $(stat -c %s " + Quote(exp) + ") -le " +
                                      std::to_string(before.size()) +
                                      " ] && [ $n -lt 2000 ]; do sleep 0.01; n=$((n+1)); done; ";
    // The window runs in the background while the shell polls the file size, at most 2000 times at
    // 0.01 seconds, so a window that never stores cannot hang the test. The import's status is
    // saved at once, as waiting for the window replaces it; both are printed because the shell
    // itself returns the status of echo.
    const auto [status, output] =
        Shell("(" + window + ") & w=$!; " + waitForWindow + import + "; i=$?; wait $w; echo $i $?");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, "0 0\n");

    const std::string bytes = FileBytes(exp);
    // No record may be lost by one program writing over the other's: 10000 + 5000 + 100 = 15100.
    ASSERT_EQ(bytes.size() / sizeof(ExperimentRecord), present + rows + completions);
    ASSERT_EQ(bytes.substr(0, before.size()), before);
    const std::string fromWindow = RecordsBytes({MakeRecord({"001"})});
    int windowRecords = 0;
    int windowBefore = 0; // the window's records before the import's first
    int next = 0;         // the next row of the import
    for (std::size_t at = before.size(); at < bytes.size(); at += sizeof(ExperimentRecord)) {
        // The file is cut at multiples of the record size, so a torn or shifted record would equal
        // neither the window's record nor the expected row.
        const std::string record = bytes.substr(at, sizeof(ExperimentRecord));
        if (record == fromWindow) {
            ++windowRecords;
            // Counts while no row of the import has been seen yet.
            windowBefore += next == 0 ? 1 : 0;
            continue;
        }
        // Row k of ten holds -5 + k, which is k / 2.5 widths above the low boundary, in whole
        // numbers k * 4 / 10. For k = 7 that is 28 / 10 = 2, the subrange [0.00, 2.50) that holds
        // 2.
        const std::string code = ValueCode(1, (next % 10) * 4 / 10);
        ASSERT_EQ(record, RecordsBytes({MakeRecord({code.c_str()})})) << "row " << next;
        ++next;
    }
    EXPECT_EQ(windowRecords, completions);
    EXPECT_EQ(next, rows);
    // The two did run at the same time.
    EXPECT_GT(windowBefore, 0);
    // If all of the window's records stood before the first imported row, the two would merely
    // have run one after the other.
    EXPECT_LT(windowBefore, completions);
}

} // namespace
} // namespace quillet
