/*
 * Runs the import tool's command line, mostly with --define, which makes a description file and
 * its records from one table, and checks the status, the messages and the stored bytes. The
 * fixture writes a table to cells.csv, runs the import on it, and reads the result back as a
 * parameter table or as raw record bytes. Rows with a class end up in the .trn file, rows without
 * one in the .exp file. As --define refuses a description file that exists, a test that defines a
 * set twice has to remove the first one in between. The design of ranges is also tested directly,
 * and one case runs the real program through a shell.
 */
#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include "import/CommandLine.h"
#include "import/Import.h"
#include "import/TableDesign.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "records/ParameterValues.h"
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::FileBytes;
using test::MakeRecord;
using test::Outcome;
using test::Quote;
using test::RecordsBytes;
using test::Shell;
using test::TempFolder;
using test::WriteFileBytes;

// Calls the command line in process. `input` stands for the standard input and matters only where
// the arguments name the table as "-"; elsewhere it stays empty.
Outcome Import(const std::vector<std::string>& args, const std::string& input = {}) {
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(input);
    const int status = RunImportCommandLine(args, out, err, in);
    return {status, out.str(), err.str()};
}

// The parse result is dereferenced without a check, so `text` must be a number that ExactDecimal
// can parse.
ExactDecimal Decimal(const char* text) {
    return *ExactDecimal::Parse(text);
}

TEST(DesignRange, RoundBoundsAroundTheNumbers) {
    struct Case {
        std::string min;
        std::string max;
        int count;
        std::string low;
        std::string step;
        std::string upper;
    };
    // In each case upper = low + count * step and lies above max, since the upper boundary is
    // outside the last subrange. For 0.0506 to 0.163 in 10: low goes down to 0.05, 0.113 / 10 =
    // 0.0113 goes up to 0.012, and 0.05 + 10 * 0.012 = 0.17. For 12 to 15 a step of 0.3 would end
    // at 15 exactly, hence 0.31. In the last case the span of 2e308 is beyond a double, which only
    // exact decimals can carry.
    const Case cases[] = {
        {"0.0506", "0.163", 10, "0.05", "0.012", "0.17"},
        {"12", "15", 10, "12", "0.31", "15.1"}, // 15 itself would be the upper boundary
        {"1", "100", 10, "1", "10", "101"},
        {"-3.7", "12.2", 10, "-4", "1.7", "13"},
        {"-0.5", "-0.1", 4, "-0.5", "0.11", "-0.06"},
        {"1000000", "2000000", 50, "1000000", "21000", "2050000"},
        {"0", "1", 1, "0", "1.1", "1.1"},
        {"5", "5", 10, "5", "0.01", "5.1"}, // one number: a range just above it
        {"0", "0", 4, "0", "0.1", "0.4"},
        {"0.07", "0.0700001", 3, "0.07", "0.000000034", "0.070000102"},
        // Numbers a double tells apart no more: a range just above them still holds both.
        {"1e20", "100000000000000000001", 10, "100000000000000000000", "1000000000000000000",
         "110000000000000000000"},
        {"-1e308", "1e308", 2, "-1" + std::string(308, '0'), "11" + std::string(307, '0'),
         "12" + std::string(307, '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min + " to " + c.max);
        const std::optional<DesignedRange> range =
            DesignRange(Decimal(c.min.c_str()), Decimal(c.max.c_str()), c.count);
        ASSERT_TRUE(range);
        // Texts are compared, not doubles, so the test also pins that the bounds are written out
        // in full, without an exponent or trailing zeros.
        EXPECT_EQ(range->low.Text(), c.low);
        EXPECT_EQ(range->step.Text(), c.step);
        EXPECT_EQ(range->upper.Text(), c.upper);
    }
}

// A fresh folder for a set made from a table.
class DefineSet : public ::testing::Test {
protected:
    // `folder` must stay the first member: the paths below are initialised from it, and members
    // are initialised in the order of their declaration.
    TempFolder folder;
    std::string dsc = folder.PathOf("cells.dsc");
    std::string trn = folder.PathOf("cells.trn");
    std::string exp = folder.PathOf("cells.exp");
    std::string csv = folder.PathOf("cells.csv");

    // Replaces cells.csv with `table` and builds the line as --define, the options, then the two
    // files. An option that takes a value must bring it along in `options`, or it would swallow
    // the path that follows.
    Outcome Run(const std::string& table, std::vector<std::string> options = {}) const {
        WriteFileBytes(csv, table);
        options.insert(options.begin(), "--define");
        options.push_back(dsc);
        options.push_back(csv);
        return Import(options);
    }
    ParameterTable Parameters() const {
        ParameterTable table{};
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(LoadParameterTable(dsc, table));
        return table;
    }
};

// Chosen to mix the forms a cell can take: Yes/No words in different case and wording, a missing
// value written NA, and a text column that can serve as the class only.
const char* const kMeasurements = "width,height,wet,label\n"
                                  "0.0506,12,yes,good\n"
                                  "0.163,15,NO,bad\n"
                                  "0.1,NA,true,good\n";

TEST_F(DefineSet, ColumnsBecomeParametersAndRowsTrainingDescriptions) {
    const Outcome run = Run(kMeasurements, {"--positive", "good"});
    EXPECT_EQ(run.status, kImportClean) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "3 parameters defined in " + dsc + "\n3 descriptions imported into " + trn + "\n");
    const ParameterTable table = Parameters();
    EXPECT_EQ(NameText(table[0]), "width");
    // A range leaves yesNo at UNSET and a Yes/No parameter leaves subrangeCount at UNSET; that is
    // how the two kinds are told apart in a record.
    EXPECT_EQ(table[0].yesNo, UNSET);
    EXPECT_EQ(table[0].subrangeCount, 10);
    EXPECT_EQ(table[0].lowBoundary, 0.05);
    EXPECT_EQ(table[0].upperBoundary, 0.17);
    EXPECT_EQ(NameText(table[1]), "height");
    EXPECT_EQ(table[1].lowBoundary, 12);
    EXPECT_EQ(table[1].upperBoundary, 15.1);
    EXPECT_EQ(NameText(table[2]), "wet");
    EXPECT_EQ(table[2].yesNo, 1);
    EXPECT_EQ(table[2].subrangeCount, UNSET);
    // The fourth column became the class, so it takes no slot. In the records below, the first two
    // digits of a code are the slot and the last symbol the value: "021" is NO for "wet", and the
    // row with NA has no code for slot 01.
    EXPECT_TRUE(IsFreeSlot(table[3]));
    // 0.1 lies in [0.098, 0.11), the fifth subrange; 15 in the last of height's.
    EXPECT_EQ(FileBytes(trn), RecordsBytes({MakeRecord({"000", "010", "020"}, kPositive),
                                            MakeRecord({"009", "019", "021"}, kNegative),
                                            MakeRecord({"004", "020"}, kPositive)}));
    EXPECT_FALSE(fs::exists(exp));
}

TEST_F(DefineSet, DryRunTellsTheParametersAndCreatesNothing) {
    // With 4 subranges the width gets 0.113 / 4 = 0.02825, rounded up to 0.029, and ends at 0.05 +
    // 4 * 0.029 = 0.166. The height gets 0.76 instead of 0.75, so that 15 stays below the upper
    // boundary of 15.04.
    const Outcome run = Run(kMeasurements, {"--dry-run", "--subranges", "4", "--positive=good"});
    EXPECT_EQ(run.status, kImportClean) << run.err;
    EXPECT_EQ(run.out, "00    width    Range: 4 subranges from 0.05 to 0.166 (step 0.029)\n"
                       "01    height    Range: 4 subranges from 12 to 15.04 (step 0.76)\n"
                       "02    wet    Yes/No\n"
                       "class: column 4 \"label\", \"good\" positive, \"bad\" negative\n"
                       "the rows would go into " +
                           trn + "\n");
    EXPECT_FALSE(fs::exists(dsc));
    EXPECT_FALSE(fs::exists(trn));
}

TEST_F(DefineSet, WithoutAClassColumnTheRecognitionSet) {
    // With ";" between the cells the comma is a decimal mark, so "1,5" is 1.5. The column of 1 and
    // 0 is taken for Yes/No, not for a range of numbers.
    const Outcome run = Run("size;ok\n1,5;1\n2;0\n");
    EXPECT_EQ(run.status, kImportClean) << run.err;
    EXPECT_EQ(Parameters()[1].yesNo, 1);
    EXPECT_EQ(FileBytes(exp),
              RecordsBytes({MakeRecord({"000", "010"}), MakeRecord({"009", "011"})}));
    EXPECT_FALSE(fs::exists(trn));
}

TEST_F(DefineSet, TheClassColumnByNameOrOption) {
    // A column named class with the assessment words needs no --positive.
    EXPECT_EQ(Run("x,Class\n1,pos\n2,neg\n").status, kImportClean);
    // Of a range designed from 1 to 2, the smaller number falls in the first subrange and the
    // larger in the last, "009".
    EXPECT_EQ(FileBytes(trn),
              RecordsBytes({MakeRecord({"000"}, kPositive), MakeRecord({"009"}, kNegative)}));
    // Both files have to go before the next run: --define accepts neither an existing description
    // file nor a set that already holds records.
    fs::remove(dsc);
    fs::remove(trn);
    // --class picks another column; its one value, named positive, makes every row so.
    EXPECT_EQ(Run("x,kind\n1,A\n2,A\n", {"--class", "KIND", "--positive", "A"}).status,
              kImportClean);
    // The option said "KIND" and the header "kind": the column is found whatever the case of its
    // letters.
    EXPECT_EQ(FileBytes(trn),
              RecordsBytes({MakeRecord({"000"}, kPositive), MakeRecord({"009"}, kPositive)}));
}

TEST_F(DefineSet, RefusesWhatNoParameterCanHoldAndCreatesNothing) {
    std::string wide;
    std::string wideRow;
    // Builds the columns c0 to c100, one more than the 100 slots of a description file, with a
    // single row of ones so that nothing but the count is at fault.
    for (int c = 0; c < 101; ++c) {
        wide += (c == 0 ? "c" : ",c") + std::to_string(c);
        wideRow += c == 0 ? "1" : ",1";
    }
    // One byte more than a parameter's name can hold.
    const std::string longName(256, 'n');
    struct Case {
        std::string table;
        std::vector<std::string> options;
        std::string message;
    };
    const std::vector<Case> cases = {
        {wide + "\n" + wideRow + "\n",
         {},
         "the table has 101 columns of parameters: a "
         "description file holds 100"},
        {"x,colour\n1,red\n",
         {},
         "column 2 \"colour\" holds neither numbers nor Yes/No "
         "words (row 2: \"red\")"},
        {"x," + longName + "\n1,2\n",
         {},
         "column 2 has a name of 256 bytes: a parameter's "
         "name holds 255"},
        {"x,y\n1,\n", {}, "column 2 \"y\" has no values"},
        {"x,label\n1,a\n2,b\n3,c\n",
         {},
         "column 2 \"label\", the class, has more than two "
         "values (\"a\", \"b\", \"c\")"},
        {"x,label\n1,a\n2,b\n",
         {},
         "column 2 \"label\", the class, has the values \"a\" and "
         "\"b\": name the positive one with --positive"},
        {"x,label\n1,a\n2,b\n", {"--positive", "c"}, "--positive \"c\" is no value of column 2"},
        {"x,y\n1,2\n", {"--class", "z"}, "no column is named \"z\" (--class)"},
        {"x,y\n1,2\n3\n", {}, "row 3 has 1 cell where the header has 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome run = Run(c.table, c.options);
        // A table whose contents cannot be used gives kImportRejected; further down, files in the
        // way and wrong options give kImportFailed.
        EXPECT_EQ(run.status, kImportRejected);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was created"), std::string::npos) << run.err;
        // This also keeps the loop sound: as no case leaves a description file behind, the next
        // one is refused for its own table and not for an existing file.
        EXPECT_FALSE(fs::exists(dsc));
    }

    // An existing description file is never overwritten, nor a set that holds records.
    WriteFileBytes(dsc, "keep");
    EXPECT_EQ(Run("x\n1\n").status, kImportFailed);
    EXPECT_EQ(FileBytes(dsc), "keep");
    fs::remove(dsc);
    WriteFileBytes(exp, std::string(1200, '@'));
    // The description file is gone by now, so this refusal comes from the filled cells.exp alone.
    const Outcome held = Run("x\n1\n");
    EXPECT_EQ(held.status, kImportFailed);
    EXPECT_NE(held.err.find("holds descriptions already"), std::string::npos) << held.err;
    EXPECT_FALSE(fs::exists(dsc));

    struct Usage {
        std::vector<std::string> args;
        std::string message;
    };
    // Option errors, passed to Import directly since the fixture's Run would add --define by
    // itself. The limit of 50 subranges matches the 50 symbols a value code can end with.
    const std::vector<Usage> usages = {
        {{"--subranges", "51", "--define", dsc, csv},
         "--subranges takes a whole number from 1 "
         "to 50, not '51'"},
        {{"--subranges=0", "--define", dsc, csv}, "--subranges takes a whole number"},
        {{"--positive", "a", dsc, csv}, "--subranges, --class and --positive go with --define"},
        {{"--define", "--training", dsc, csv}, "--define takes the set from the table"},
        {{"--errors", "x", dsc, csv}, "--errors takes a whole number from 0"},
    };
    for (const Usage& usage : usages) {
        const Outcome run = Import(usage.args);
        EXPECT_EQ(run.status, kImportFailed);
        EXPECT_NE(run.err.find(usage.message), std::string::npos) << run.err;
    }
}

// The table forms that data tools write: tabs between cells, the row index pandas
// writes first, the table on the standard input.
TEST_F(DefineSet, TabsPandasIndexAndTheStandardInput) {
    // The header begins with a tab, so the first column has an empty name; its cells 0, 1, 2 count
    // up by row and mark it as an index. The last column holds yes and no, but its name makes it
    // the class, so it fills no slot and needs no --positive.
    const std::string table = "\tdepth\tlabel\n0\t3.5\tyes\n1\t4\tno\n2\t7.25\tyes\n";
    const Outcome run = Import({"--define", dsc, "-"}, table);
    EXPECT_EQ(run.status, kImportClean) << run.err;
    EXPECT_EQ(run.err, "quillet-import: standard input: note: column 1 has no name: it is taken "
                       "for the row index pandas writes (0, 1, 2, ...) and left out\n");
    EXPECT_EQ(NameText(Parameters()[0]), "depth");
    EXPECT_TRUE(IsFreeSlot(Parameters()[1]));
    EXPECT_EQ(FileBytes(trn),
              RecordsBytes({MakeRecord({"000"}, kPositive), MakeRecord({"001"}, kNegative),
                            MakeRecord({"009"}, kPositive)}));

    // The program itself, its table piped in; the temporary copy goes afterwards.
    const std::string tmp = folder.PathOf("tmp");
    fs::create_directory(tmp);
    const std::string other = folder.PathOf("other.dsc");
    // TMPDIR is set for the import program alone, and the status of a pipeline is that of its last
    // command, so `status` is the import's. The error stream is joined to the output: the
    // comparison below would show any stray message.
    const auto [status, out] =
        Shell("printf 'a,b\\n1,2\\n' | TMPDIR=" + Quote(tmp) + " " +
              Quote(QUILLET_IMPORT_EXECUTABLE) + " --define " + Quote(other) + " - 2>&1");
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "2 parameters defined in " + other + "\n1 description imported into " +
                       folder.PathOf("other.exp") + "\n");
    EXPECT_TRUE(fs::is_empty(tmp));

    // A first column without a name that is not the row index names no parameter.
    fs::remove(dsc);
    fs::remove(trn);
    // The unnamed column holds 0 and 5. As that is no running count, it is not left out like the
    // index above but refused as a parameter without a name.
    const Outcome notIndex = Run(",x\n0,1\n5,2\n");
    EXPECT_EQ(notIndex.status, kImportRejected);
    EXPECT_NE(notIndex.err.find("column 1 \"\" has no name: a parameter needs one"),
              std::string::npos)
        << notIndex.err;
}

// --errors tells as many errors as asked, and --rejects keeps the rows with errors as
// a table of their own, with what is wrong in a last column.
TEST(ImportErrors, ErrorsToTellAndRowsToKeep) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    const std::string csv = folder.PathOf("in.csv");
    const std::string rejects = folder.PathOf("rejects.csv");
    WriteFileBytes(dsc, test::DescriptionFileBytes(
                            {test::StoredParameter(0, "Heated", 1, UNSET, UNSET, UNSET)}));
    // Five rows, four of them wrong, each in a way of its own or with its own need for care: a
    // value that is no Yes/No word, one with a comma inside quotes, an unknown assessment, and a
    // row with a third cell.
    WriteFileBytes(csv, "Heated,assessment\nyes,pos\nmaybe,pos\n\"no, hot\",neg\nno,odd\n"
                        "no,neg,3\n");
    auto errorLines = [](const std::string& err) {
        return std::count(err.begin(), err.end(), '\n');
    };
    // Of four errors two are told; a line for the 2 others and one closing line make 4. With
    // --errors=0 there is no limit, so all four and the closing line make 5.
    const Outcome two = Import({"--errors", "2", dsc, csv});
    EXPECT_EQ(two.status, kImportRejected);
    EXPECT_NE(two.err.find("and 2 more errors\n"), std::string::npos) << two.err;
    EXPECT_EQ(errorLines(two.err), 4);
    const Outcome all = Import({"--errors=0", dsc, csv});
    EXPECT_EQ(errorLines(all.err), 5) << all.err;

    const Outcome skip = Import({"--skip-bad", "--rejects", rejects, dsc, csv});
    // The good row is imported, yet the status stays kImportRejected, so a caller can see that
    // rows were left behind.
    EXPECT_EQ(skip.status, kImportRejected);
    EXPECT_EQ(skip.out, "1 description imported into " + folder.PathOf("run1.trn") + "\n");
    // Rows keep their own cells in front of the problem. The last one had three cells, so its
    // problem stands in a fourth, past the header's "problem" column. Quotes inside a message are
    // doubled as CSV asks.
    EXPECT_EQ(FileBytes(rejects),
              "Heated,assessment,problem\r\n"
              "maybe,pos,\"column 1 \"\"Heated\"\": \"\"maybe\"\" is not a value of this "
              "parameter (YES or NO)\"\r\n"
              "\"no, hot\",neg,\"column 1 \"\"Heated\"\": \"\"no, hot\"\" is not a value of "
              "this parameter (YES or NO)\"\r\n"
              "no,odd,\"column 2 \"\"assessment\"\": \"\"odd\"\" is not an assessment "
              "(positive or negative)\"\r\n"
              "no,neg,3,3 cells where the header has 2\r\n");
    // Naming the table itself as the file of rejects is refused before it is opened for writing;
    // the first 17 bytes, the length of "Heated,assessment", show that the header is still there.
    EXPECT_EQ(Import({"--rejects", csv, dsc, csv}).status, kImportFailed);
    EXPECT_EQ(FileBytes(csv).substr(0, 17), "Heated,assessment");
}

} // namespace
} // namespace quillet
