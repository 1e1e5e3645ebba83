/*
 * Exports small experiment sets as CSV and ARFF and compares the whole output, the messages and
 * the exit status: 0 for a finished export, 1 when data had to be skipped or ignored, 2 when the
 * command could not run. The helpers build parameter and experiment records, which are stored
 * through the same library calls the tests include or written as raw bytes where a file must be
 * damaged. Parameters are stored in slot order, and a value code begins with its slot, so the
 * order of the store calls decides which codes are valid. The functions that write names, values
 * and numbers are tested on their own as well. Two tests run the real program through a shell, and
 * one of them lets SciPy read the result.
 */
#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include "common/TableCells.h"
#include "export/ArffWriter.h"
#include "export/CsvWriter.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "records/ParameterValues.h"
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Export;
using test::Outcome;
using test::Quote;
using test::ReadBytes;
using test::Shell;
using test::TempFolder;
using test::WriteBytes;

// Parameters left out stay UNSET, which marks a field as not in use. The boundaries are doubles,
// so UNSET is converted for them.
ParameterRecord Parameter(const std::string& name, std::int32_t yesNo, std::int32_t count = UNSET,
                          double low = UNSET, double upper = UNSET) {
    ParameterRecord record;
    // Zeroes the record whole, padding included, because records are stored as bytes. It also
    // supplies the zero that ends the name.
    std::memset(&record, 0, sizeof record);
    // At most one byte less than the field is copied, so a longer name is cut and still ends in a
    // zero.
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name - 1));
    record.yesNo = yesNo;
    record.subrangeCount = count;
    record.lowBoundary = low;
    record.upperBoundary = upper;
    return record;
}

ParameterRecord YesNo(const std::string& name) {
    return Parameter(name, 1);
}

// With yesNo at UNSET the values are the subranges alone: `count` equal parts from `low` up to,
// but not including, `upper`.
ParameterRecord Range(const std::string& name, std::int32_t count, double low, double upper) {
    return Parameter(name, UNSET, count, low, upper);
}

// A description as the program stores it: the value v picked for each listed slot k.
ExperimentRecord Description(const std::vector<std::pair<int, int>>& picks,
                             std::int32_t assessment = UNSET) {
    ExperimentRecord record;
    // Comes first, so that the slots not listed in `picks` hold no value.
    ResetExperimentRecord(record);
    // ValueCode gives the label and the symbol: slot 2 with value 1 is "021". Four bytes are
    // copied to take the closing zero along.
    for (const auto& [k, v] : picks)
        std::memcpy(record.cells[k].code, ValueCode(k, v).c_str(), 4);
    // The assessment belongs to the whole record but is kept in cell 0, even when slot 0 has no
    // value.
    record.cells[0].assessment = assessment;
    return record;
}

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Names and values that need care in both formats: quotes, commas and blanks, a name
// used twice, a parameter named like the class, one without values.
void MakeAwkwardSet(const std::string& dsc, const std::string& trn) {
    // A failed ASSERT returns from this function only, not from the test that called it. Callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    // The slots follow this order: 0 the name with quotes, 1 and 2 the two weights, 3 the namesake
    // of the class, 4 the range with no subranges and so no values.
    for (const ParameterRecord& record :
         {YesNo("Size, \"big\" or 'small'"), YesNo("Weight"), YesNo("Weight"), YesNo("assessment"),
          Range("Nothing", 0, 0, 1)})
        ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, record).outcome,
                  StoreResult::Outcome::Stored);
    // NO in slot 0, YES in slot 2, NO in slot 3. The first "Weight" has no value, so its column
    // must stay apart from that of the second.
    ASSERT_EQ(
        AppendExperimentRecord(NoHistory(), trn, Description({{0, 1}, {2, 0}, {3, 1}}, kNegative)),
        IoStatus::Ok);
}

// A description set made with the program's own operations: a Yes/No parameter in
// slot 0, a range of four subranges in slot 2 (slot 1 used once, then cleared), and
// three training records.
class TrainingSet : public ::testing::Test {
protected:
    TempFolder folder;
    std::string dsc = folder.PathOf("run1.dsc");
    std::string trn = folder.PathOf("run1.trn");

    void SetUp() override {
        ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
        ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, YesNo("Heated")).slot, 0);
        // Stored so that "Pressure" gets slot 2. It is cleared only after that, since a free slot
        // 1 would otherwise be open to the next parameter.
        ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, YesNo("Dropped")).slot, 1);
        ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, Range("Pressure", 4, -5, 5)).slot, 2);
        ParameterTable table{};
        // The table is loaded, slot 1 cleared in memory, and that one slot written back, which
        // leaves a gap between two parameters in the file.
        ASSERT_TRUE(LoadParameterTable(dsc, table));
        ClearParameterSlot(table[1]);
        ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc, 1, table[1]), IoStatus::Ok);

        // Three records cover both values present, no pressure, and no "Heated". Four subranges
        // from -5 to 5 are 2.5 wide, so value 1 is [-2.50, 0.00) and value 3 is [2.50, 5.00).
        Append(Description({{0, 0}, {2, 1}}, kPositive));
        Append(Description({{0, 1}}, kNegative));
        Append(Description({{2, 3}}, kPositive));
    }

    void Append(const ExperimentRecord& record) const {
        ASSERT_EQ(AppendExperimentRecord(NoHistory(), trn, record), IoStatus::Ok);
    }
};

TEST_F(TrainingSet, CsvHasOneColumnPerParameterAndTheAssessment) {
    const Outcome run = Export({dsc, trn});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The cleared slot 1 gets no column. A missing value is an empty cell, and a subrange is
    // quoted because its text contains a comma.
    EXPECT_EQ(run.out, "Heated,Pressure,assessment\r\n"
                       "YES,\"[-2.50, 0.00)\",positive\r\n"
                       "NO,,negative\r\n"
                       ",\"[2.50, 5.00)\",positive\r\n");
}

TEST_F(TrainingSet, CsvWithCodesOrAsRecognitionSet) {
    // Codes keep the slot's own number: "Pressure" stays 02 although it is the second column. They
    // contain no comma, so the quotes go away.
    EXPECT_EQ(Export({"--codes", dsc, trn}).out, "Heated,Pressure,assessment\r\n"
                                                 "000,021,positive\r\n"
                                                 "001,,negative\r\n"
                                                 ",023,positive\r\n");
    EXPECT_EQ(Export({"--recognition", dsc, trn}).out, "Heated,Pressure\r\n"
                                                       "YES,\"[-2.50, 0.00)\"\r\n"
                                                       "NO,\r\n"
                                                       ",\"[2.50, 5.00)\"\r\n");
    // The same records under another name: a recognition set unless told otherwise.
    const std::string exp = folder.PathOf("run1.exp");
    fs::copy_file(trn, exp);
    // The extension decides the kind of set, .trn for training and .exp for recognition, and
    // --training or --recognition overrides it. The bytes of the two files are the same.
    EXPECT_EQ(Export({dsc, exp}).out, Export({"--recognition", dsc, trn}).out);
    EXPECT_EQ(Export({"--training", dsc, exp}).out, Export({dsc, trn}).out);
}

TEST_F(TrainingSet, ArffHasNominalAttributesAndTheClass) {
    const Outcome run = Export({"--format", "arff", dsc, trn});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Every value a parameter offers is declared, also those no record uses, such as '[0.00,
    // 2.50)'. A missing value is a bare ?, without the quotes that real values have.
    EXPECT_EQ(
        run.out,
        "@relation run1\n"
        "\n"
        "@attribute Heated {'YES','NO'}\n"
        "@attribute Pressure {'[-5.00, -2.50)','[-2.50, 0.00)','[0.00, 2.50)','[2.50, 5.00)'}\n"
        "@attribute assessment {'positive','negative'}\n"
        "\n"
        "@data\n"
        "'YES','[-2.50, 0.00)','positive'\n"
        "'NO',?,'negative'\n"
        "?,'[2.50, 5.00)','positive'\n");
    // Unlike CSV, which drops the column, ARFF keeps the class for a recognition set and writes ?
    // in every row.
    EXPECT_EQ(Export({"--format=arff", "--codes", "--recognition", dsc, trn}).out,
              "@relation run1\n"
              "\n"
              "@attribute Heated {'000','001'}\n"
              "@attribute Pressure {'020','021','022','023'}\n"
              "@attribute assessment {'positive','negative'}\n"
              "\n"
              "@data\n"
              "'000','021',?\n"
              "'001',?,?\n"
              "?,'023',?\n");
}

TEST_F(TrainingSet, NumericWritesMidpointsOfSubranges) {
    const Outcome csv = Export({"--numeric", dsc, trn});
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.err, "");
    // Value 1 of "Pressure" is [-2.50, 0.00), midpoint -1.25; value 3 is [2.50, 5.00), midpoint
    // 3.75. Yes/No parameters have no midpoint and keep their words.
    EXPECT_EQ(csv.out, "Heated,Pressure,assessment\r\n"
                       "YES,-1.25,positive\r\n"
                       "NO,,negative\r\n"
                       ",3.75,positive\r\n");
    const Outcome arff = Export({"--numeric", "--format", "arff", dsc, trn});
    EXPECT_EQ(arff.status, 0);
    EXPECT_EQ(arff.out, "@relation run1\n"
                        "\n"
                        "@attribute Heated {'YES','NO'}\n"
                        "@attribute Pressure numeric\n"
                        "@attribute assessment {'positive','negative'}\n"
                        "\n"
                        "@data\n"
                        "'YES',-1.25,'positive'\n"
                        "'NO',?,'negative'\n"
                        "?,3.75,'positive'\n");
    EXPECT_EQ(Export({"--codes", "--numeric", dsc, trn}).err,
              "quillet-export: --codes and --numeric exclude each other\n"
              "Try 'quillet-export --help'.\n");
}

// A range whose values are not all subranges with finite bounds has no numbers to
// write: it keeps its names, and says so. One with none at all stays out of ARFF.
TEST(NumericExport, RangesWithoutNumbersKeepTheirNames) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    const std::string exp = folder.PathOf("run1.exp");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    // One kind per slot: 0 plain subranges, 1 subranges together with YES and NO, 2 a boundary
    // that is no number, 3 no values at all, 4 boundaries close to the largest double.
    for (const ParameterRecord& record :
         {Range("Thirds", 3, 0, 1), Parameter("Both", 1, 2, 0, 1), Range("Odd", 1, std::nan(""), 1),
          Range("Empty", 0, 0, 1), Range("Huge", 2, 0, 1.7e308)})
        ASSERT_GE(StoreNewParameter(NoHistory(), dsc, record).slot, 0);
    // Value 3 of "Both" is NO: its two subranges come first as values 0 and 1, then YES and NO.
    ASSERT_EQ(
        AppendExperimentRecord(NoHistory(), exp, Description({{0, 2}, {1, 3}, {2, 0}, {4, 1}})),
        IoStatus::Ok);
    const Outcome run = Export({"--numeric", "--format", "arff", dsc, exp});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("@attribute Thirds numeric\n"
                           "@attribute Both {'[0.00, 0.50)','[0.50, 1.00)','YES','NO'}\n"
                           "@attribute Odd {'[nan, nan)'}\n"
                           "@attribute Huge numeric\n"),
              std::string::npos)
        << run.out;
    // "Thirds" gives the middle of 2/3 and 1, 0.8333. "Huge" gives the middle of 0.85e308 and
    // 1.7e308, which is 1.275e308, or 1275 and 305 zeros. Adding the two bounds before halving
    // would overflow a double. "Empty" has no field in the row, and the ? is the class.
    EXPECT_NE(run.out.find("@data\n0.83333333333,'NO','[nan, nan)'," + std::string("1275") +
                           std::string(305, '0') + ",?\n"),
              std::string::npos)
        << run.out;
    const std::string at = "quillet-export: " + dsc + ": note: parameter ";
    // The notes come in slot order, and the status stays 0: keeping names or leaving out an
    // attribute without values is no error.
    EXPECT_EQ(run.err, at +
                           "01 (\"Both\") keeps the names of its values: they are not all "
                           "subranges with finite bounds\n" +
                           at +
                           "02 (\"Odd\") keeps the names of its values: they are not all "
                           "subranges with finite bounds\n" +
                           at +
                           "03 (\"Empty\") offers no values and is left out of the "
                           "attributes\n");
}

TEST(NumericExport, PlainNumbers) {
    struct Case {
        double value;
        const char* text;
    };
    // Numbers are rounded to eleven significant digits and written without an exponent, trailing
    // zeros or a negative zero. So 0.1 + 0.2 becomes 0.3, 99999999999.6 carries over into a
    // twelfth digit, and 123456789012345 keeps 12345678901 with zeros in the remaining places.
    const std::vector<Case> cases = {
        {0, "0"},
        {-0.0, "0"},
        {3.75, "3.75"},
        {-1.25, "-1.25"},
        {0.056, "0.056"},
        {1.0 / 3, "0.33333333333"},
        {2.0 / 3, "0.66666666667"},
        {12345678.9, "12345678.9"},
        {1e-7, "0.0000001"},
        {1e12, "1000000000000"},
        {0.1 + 0.2, "0.3"},
        {99999999999.6, "100000000000"},
        {-2.5e-3, "-0.0025"},
        {123456789012345.0, "123456789010000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainNumber(c.value), c.text) << c.value;
}

TEST_F(TrainingSet, OutputFileAndExitStatusesOfTheProgram) {
    const std::string program = QUILLET_EXPORT_EXECUTABLE;
    const std::string csv = folder.PathOf("table.csv");
    const std::string err = folder.PathOf("err.txt");
    // Runs the program through the shell, sends its messages to err.txt, which each run replaces,
    // and returns the exit status. `args` goes to the shell as it stands, so paths must be quoted
    // by the caller, and a redirection can be part of it.
    auto status = [&](const std::string& args) {
        return Shell(Quote(program) + " " + args + " 2>" + Quote(err)).first;
    };

    // The file must hold what the export in process writes to the standard output, the \r\n line
    // ends included.
    EXPECT_EQ(status("-o " + Quote(csv) + " " + Quote(dsc) + " " + Quote(trn)), 0);
    EXPECT_EQ(Text(ReadBytes(csv)), Export({dsc, trn}).out);
    EXPECT_EQ(Text(ReadBytes(err)), "");

    const auto [helpStatus, help] = Shell(Quote(program) + " --help");
    EXPECT_EQ(helpStatus, 0);
    for (const char* word :
         {"--format", "--codes", "--numeric", "--training", "--recognition", "-o", "--help"})
        EXPECT_NE(help.find(word), std::string::npos) << word;

    struct Case {
        std::string args;
        std::string message;
    };
    // Each line fails for another reason, from the options to the reading and the writing.
    // /dev/full is a Linux device on which every write fails for lack of space, which tests that a
    // failed write to the standard output is noticed. The last case names the training file as the
    // output too.
    const std::vector<Case> failures = {
        {"", "a description file and an experiment file are needed"},
        {Quote(dsc), "a description file and an experiment file are needed"},
        {"--format xml " + Quote(dsc) + " " + Quote(trn), "unknown format 'xml'"},
        {"--training --recognition " + Quote(dsc) + " " + Quote(trn), "exclude each other"},
        {"--verbose " + Quote(dsc) + " " + Quote(trn), "unknown option --verbose"},
        {Quote(dsc) + " " + Quote(trn) + " -o", "option -o needs a value"},
        {Quote(folder.PathOf("none.dsc")) + " " + Quote(trn), "none.dsc: cannot be read"},
        {Quote(dsc) + " " + Quote(folder.PathOf("none.trn")), "none.trn: cannot be read"},
        {Quote(folder.Path().string()) + " " + Quote(trn), "is a folder"},
        {Quote(dsc) + " " + Quote(trn) + " > /dev/full", "standard output could not be written"},
        {"-o " + Quote(folder.PathOf("no/such/t.csv")) + " " + Quote(dsc) + " " + Quote(trn),
         "cannot be written"},
        {"-o " + Quote(trn) + " " + Quote(dsc) + " " + Quote(trn), "is a file of the set"},
    };
    // Kept from before the failures, because the last case would destroy the training file if the
    // output were opened before the check.
    const Bytes stored = ReadBytes(trn);
    for (const Case& c : failures) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(status(c.args), 2);
        EXPECT_NE(Text(ReadBytes(err)).find(c.message), std::string::npos) << Text(ReadBytes(err));
    }
    EXPECT_EQ(ReadBytes(trn), stored);
}

TEST_F(TrainingSet, ArffLoadsInSciPy) {
    const std::string python = QUILLET_PYTHON;
    // The test needs a Python with SciPy. Where that is missing it is skipped, not failed, since
    // the exporter itself does not depend on it.
    if (Shell(Quote(python) + " -c 'import scipy.io.arff' 2>/dev/null").first != 0)
        GTEST_SKIP() << "SciPy is not importable by " << python;

    const std::string program = QUILLET_EXPORT_EXECUTABLE;
    // Exports with the real program to a file beside the experiment file and returns its path. The
    // check is an EXPECT because a lambda that returns a value cannot use ASSERT.
    auto exportArff = [&](const std::string& dscPath, const std::string& trnPath) {
        const std::string arff = trnPath + ".arff";
        EXPECT_EQ(Shell(Quote(program) + " --format arff -o " + Quote(arff) + " " + Quote(dscPath) +
                        " " + Quote(trnPath))
                      .first,
                  0);
        return arff;
    };
    // SciPy returns nominal values as bytes, hence the decode. Numeric columns would have no such
    // method, so this script suits exports without --numeric only.
    const char* script = "import sys\n"
                         "from scipy.io import arff\n"
                         "data, meta = arff.loadarff(sys.argv[1])\n"
                         "print('|'.join(meta.names()))\n"
                         "print('|'.join(meta.types()))\n"
                         "for row in data:\n"
                         "    print('|'.join(v.decode() for v in row))\n";
    // Each attribute's name, type and values, as the reader understood the header.
    const char* header =
        "import sys\n"
        "from scipy.io import arff\n"
        "data, meta = arff.loadarff(sys.argv[1])\n"
        "for name in meta.names():\n"
        "    print(name, meta[name])\n"
        "print(len(data), 'rows; classes', sorted({r[-1].decode() for r in data}))\n";
    auto load = [&](const std::string& arff) {
        return Shell(Quote(python) + " -c " + Quote(script) + " " + Quote(arff) + " 2>&1");
    };

    const auto [status, output] = load(exportArff(dsc, trn));
    EXPECT_EQ(status, 0) << output;
    // The reader splits the header and rows as intended, even with commas inside the quoted
    // subranges, and hands a missing nominal value back as "?".
    EXPECT_EQ(output, "Heated|Pressure|assessment\n"
                      "nominal|nominal|nominal\n"
                      "YES|[-2.50, 0.00)|positive\n"
                      "NO|?|negative\n"
                      "?|[2.50, 5.00)|positive\n");

    // A recognition set of the same description file has the same header, the class
    // unknown in every row: a model learnt from the one applies to the other.
    const std::string exp = folder.PathOf("run1.exp");
    ASSERT_EQ(AppendExperimentRecord(NoHistory(), exp, Description({{0, 1}, {2, 0}})),
              IoStatus::Ok);
    ASSERT_EQ(AppendExperimentRecord(NoHistory(), exp, Description({{2, 2}})), IoStatus::Ok);
    auto loadHeader = [&](const std::string& arff) {
        return Shell(Quote(python) + " -c " + Quote(header) + " " + Quote(arff) + " 2>&1");
    };
    const auto [trainingStatus, trainingHeader] = loadHeader(exportArff(dsc, trn));
    const auto [recognitionStatus, recognitionHeader] = loadHeader(exportArff(dsc, exp));
    EXPECT_EQ(trainingStatus, 0) << trainingHeader;
    EXPECT_EQ(recognitionStatus, 0) << recognitionHeader;
    // Drops the last line, the count of rows and the classes, which differs between the two sets.
    // The search starts at size - 2 to pass over the final newline: in "a\nb\n" it starts at 2,
    // finds the newline at 1 and leaves "a".
    const auto attributes = [](const std::string& text) {
        return text.substr(0, text.rfind("\n", text.size() - 2));
    };
    EXPECT_EQ(attributes(recognitionHeader), attributes(trainingHeader));
    EXPECT_NE(trainingHeader.find("assessment ('nominal', ('positive', 'negative'))"),
              std::string::npos)
        << trainingHeader;
    // The class is declared with both its values but is "?" in both rows, so the set of classes
    // found has that one entry.
    EXPECT_NE(recognitionHeader.find("2 rows; classes ['?']"), std::string::npos)
        << recognitionHeader;

    // Quoted names with commas, quotes and blanks load too. This reader keeps the
    // backslashes of escaped quotes in names, so only the data is compared.
    const std::string oddDsc = folder.PathOf("odd set.dsc");
    const std::string oddTrn = folder.PathOf("odd set.trn");
    ASSERT_NO_FATAL_FAILURE(MakeAwkwardSet(oddDsc, oddTrn));
    const auto [oddStatus, odd] = load(exportArff(oddDsc, oddTrn));
    EXPECT_EQ(oddStatus, 0) << odd;
    // Cuts off the line of names and starts at the line of types. If the script failed and
    // "nominal" is not there, find returns npos; min turns that into the length, so substr gives
    // an empty text instead of throwing.
    EXPECT_EQ(odd.substr(std::min(odd.find("nominal"), odd.size())),
              "nominal|nominal|nominal|nominal|nominal\n"
              "NO|?|YES|NO|negative\n");
}

TEST(ValueNames, FollowTheMainFormsValueLists) {
    struct Case {
        const char* what;
        ParameterRecord record;
        std::vector<std::string> texts;
    };
    // The position in the list is the value's number, the one the last symbol of a code stands
    // for. With subranges and Yes/No both set, YES therefore follows the last subrange. Equal
    // boundaries give equal texts, and the symbol is added so that the names stay distinct.
    const std::vector<Case> cases = {
        {"Yes/No", YesNo("a"), {"YES", "NO"}},
        {"thirds", Range("a", 3, 0, 100), {"[0.00, 33.33)", "[33.33, 66.67)", "[66.67, 100.00)"}},
        {"both set: subranges, then YES and NO",
         Parameter("a", 1, 2, 0, 1),
         {"[0.00, 0.50)", "[0.50, 1.00)", "YES", "NO"}},
        {"neither set: YES and NO, as when the user picks it",
         Parameter("a", UNSET),
         {"YES", "NO"}},
        {"no subranges", Range("a", 0, 0, 1), {}},
        {"equal boundaries: told apart by symbol",
         Range("a", 2, 5, 5),
         {"[5.00, 5.00) (0)", "[5.00, 5.00) (1)"}},
        {"undefined boundary", Range("a", 1, std::nan(""), 1), {"[nan, nan)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueNames(c.record), c.texts) << c.what;
    }

    // The count comes from a file and can be anything. Here the list must stop at 50 and not grow
    // towards INT_MAX entries.
    const std::vector<std::string> many = ValueNames(Parameter("a", 1, INT_MAX, 0, 1));
    ASSERT_EQ(many.size(), 50u); // one per symbol; YES and NO find none left
    EXPECT_EQ(many.back().substr(0, 6), "[0.00,");
    // 48 subranges, YES and NO make exactly 50, so NO still finds a symbol.
    EXPECT_EQ(ValueNames(Parameter("a", 1, 48, 0, 1)).back(), "NO");
}

TEST(Quoting, CsvAndArffTexts) {
    struct Case {
        std::string text;
        std::string csv;
        std::string arffName;
    };
    // The two formats differ in what needs care. CSV quotes a text with a comma, a quote or a line
    // break and doubles the quotes in it. ARFF names also need quotes for blanks, %, braces, a
    // backslash or a lone ?, which would otherwise read as a missing value, and they use a
    // backslash to escape. An empty name must be '' there to be seen at all.
    const std::vector<Case> cases = {
        {"plain", "plain", "plain"},
        {"two words", "two words", "'two words'"},
        {"a,b", "\"a,b\"", "'a,b'"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "'say \"hi\"'"},
        {"it's", "it's", "'it\\'s'"},
        {"100%", "100%", "'100%'"},
        {"back\\slash", "back\\slash", "'back\\\\slash'"},
        {"line\nbreak", "\"line\nbreak\"", "'line\\nbreak'"},
        {"{set}", "{set}", "'{set}'"},
        {"?", "?", "'?'"},
        {"", "", "''"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CsvField(c.text), c.csv) << c.text;
        EXPECT_EQ(ArffName(c.text), c.arffName) << c.text;
    }
    // Values are quoted even where a name would not be: YES is plain text but comes out as 'YES'.
    EXPECT_EQ(ArffValue("YES"), "'YES'");
    EXPECT_EQ(ArffValue("07%"), "'07%'");
}

TEST(AwkwardDescription, NamesAreQuotedAndToldApart) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("odd set.dsc");
    const std::string trn = folder.PathOf("odd set.trn");
    ASSERT_NO_FATAL_FAILURE(MakeAwkwardSet(dsc, trn));

    const Outcome csv = Export({dsc, trn});
    EXPECT_EQ(csv.status, 0);
    // CSV leaves the names as they are, so "Weight" and "assessment" each appear twice and the
    // columns are told apart by position. "Nothing" keeps its column too, empty in the row.
    EXPECT_EQ(csv.out, "\"Size, \"\"big\"\" or 'small'\",Weight,Weight,assessment,Nothing,"
                       "assessment\r\n"
                       "NO,,YES,NO,,negative\r\n");

    const Outcome arff = Export({"--format", "arff", dsc, trn});
    EXPECT_EQ(arff.status, 0);
    // ARFF attributes need names of their own, so both weights get their slot number. The
    // parameter "assessment" gets one as well, although it is the only one of that name, because
    // the class takes the plain name. The relation is called after the file, without its
    // extension.
    EXPECT_EQ(arff.out, "@relation 'odd set'\n"
                        "\n"
                        "@attribute 'Size, \"big\" or \\'small\\'' {'YES','NO'}\n"
                        "@attribute 'Weight (01)' {'YES','NO'}\n"
                        "@attribute 'Weight (02)' {'YES','NO'}\n"
                        "@attribute 'assessment (03)' {'YES','NO'}\n"
                        "@attribute assessment {'positive','negative'}\n"
                        "\n"
                        "@data\n"
                        "'NO',?,'YES','NO','negative'\n");
    EXPECT_EQ(arff.err, "quillet-export: " + dsc +
                            ": note: parameter 04 (\"Nothing\") offers no values and is left out "
                            "of the attributes\n");
}

TEST(HostileFiles, GarbageCodesAreReportedAndSkipped) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    const std::string trn = folder.PathOf("run1.trn");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, YesNo("Heated")).slot, 0);
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, Range("Pressure", 4, 0, 10)).slot, 1);

    // Starts from an empty record with an assessment that is neither of the two known numbers.
    // Each of the first five cells then gets a code that fails for a different reason.
    ExperimentRecord garbage = Description({}, 7);
    std::memcpy(garbage.cells[0].code, "00z", 4);      // a symbol past the parameter's values
    std::memcpy(garbage.cells[1].code, "05a", 4);      // the label of another slot
    std::memcpy(garbage.cells[2].code, "02a", 4);      // a slot without a parameter
    std::memcpy(garbage.cells[3].code, "ABCD", 4);     // no zero byte in the field
    std::memcpy(garbage.cells[4].code, "\x01\xff", 3); // bytes that are no text
    garbage.cells[3].reserved = 0x45454545;
    // The bytes are put together by hand, since the record is followed by a good one and then by a
    // piece too short to be a record.
    Bytes bytes(reinterpret_cast<const unsigned char*>(&garbage),
                reinterpret_cast<const unsigned char*>(&garbage) + sizeof garbage);
    const ExperimentRecord good = Description({{0, 1}, {1, 3}}, kPositive);
    bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&good),
                 reinterpret_cast<const unsigned char*>(&good) + sizeof good);
    bytes.resize(bytes.size() + 500, 0x33); // a record cut off
    WriteBytes(trn, bytes);

    const Outcome run = Export({dsc, trn});
    EXPECT_EQ(run.status, 1);
    // The bad record still gives a row, with all its cells empty, so rows and records keep the
    // same order and number. The good record after it is exported in full.
    EXPECT_EQ(run.out, "Heated,Pressure,assessment\r\n"
                       ",,\r\n"
                       "NO,\"[7.50, 10.00)\",positive\r\n");
    const std::string at = "quillet-export: " + trn + ": ";
    // The messages follow the file: the cells in order, the assessment of that record, then the
    // leftover bytes. Cells past the last parameter are checked too, and bytes that are no text
    // are written as \x01\xFF.
    EXPECT_EQ(run.err,
              at +
                  "record 1, cell 00: code \"00z\" names no value of parameter 00 \"Heated\"; "
                  "skipped\n" +
                  at +
                  "record 1, cell 01: code \"05a\" does not begin with its cell's label 01; "
                  "skipped\n" +
                  at +
                  "record 1, cell 02: code \"02a\" belongs to slot 02, which holds no "
                  "parameter; skipped\n" +
                  at + "record 1, cell 03: code \"ABCD\" is not a value code; skipped\n" + at +
                  "record 1, cell 04: code \"\\x01\\xFF\" is not a value code; skipped\n" + at +
                  "record 1: assessment 7 is neither positive (3) nor negative (2); its class is "
                  "left missing\n" +
                  at + "the last 500 bytes do not make a whole record and are ignored\n");

    // The same in the other format: missing values, and the class too.
    const Outcome arff = Export({"--format", "arff", dsc, trn});
    EXPECT_EQ(arff.status, 1);
    EXPECT_NE(arff.out.find("@data\n?,?,?\n'NO','[7.50, 10.00)','positive'\n"), std::string::npos)
        << arff.out;
}

TEST(HostileFiles, ShortFilesAreReadAsFarAsTheyGo) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    const std::string exp = folder.PathOf("run1.exp");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, YesNo("Heated")).slot, 0);
    Bytes description = ReadBytes(dsc);
    // A description file has 28800 bytes for 100 slots, 288 each. 300 bytes hold slot 0 and 12
    // bytes of slot 1, so "Heated" can be read and the rest counts as free.
    description.resize(300); // slot 0 and a piece of slot 1
    WriteBytes(dsc, description);
    WriteBytes(exp, Bytes(700, 0x40)); // not even one record

    // The export goes on with what it has and writes the header. The short description file is
    // reported as a note, and the 700 bytes that make no record are ignored with a message.
    const Outcome run = Export({dsc, exp});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Heated\r\n");
    EXPECT_EQ(run.err, "quillet-export: " + dsc +
                           ": note: 300 bytes where a description file has 28800; the missing "
                           "slots are free\n"
                           "quillet-export: " +
                           exp +
                           ": the last 700 bytes do not make a whole record and are ignored\n");

    // An empty set is a header alone, and clean.
    WriteBytes(exp, {});
    // Creating the file again replaces the short one, and its slot 0 is free for "Heated" once
    // more.
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, YesNo("Heated")).slot, 0);
    const Outcome empty = Export({dsc, exp});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "Heated\r\n");
    EXPECT_EQ(empty.err, "");
}

TEST(HostileFiles, HugeSubrangeCountGivesFiftyValues) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    const std::string exp = folder.PathOf("run1.exp");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, Range("Wide", INT_MAX, 0, 1)).slot, 0);
    // Value 49 is the last one that has a symbol, so this record tests the upper end of the
    // limited list.
    ASSERT_EQ(AppendExperimentRecord(NoHistory(), exp, Description({{0, 49}})), IoStatus::Ok);
    const Outcome run = Export({"--codes", "--format", "arff", dsc, exp});
    EXPECT_EQ(run.status, 0);
    // The list of values ends with the codes for 48 and 49, "00=" and "00|". A count of INT_MAX
    // taken as it is would ask for a header of billions of names.
    EXPECT_NE(run.out.find("'00=','00|'}\n"), std::string::npos);
    EXPECT_NE(run.out.find("@data\n'00|',?\n"), std::string::npos);
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

// A description file edited after entry can leave a bad code in every record: the
// first twenty are reported one by one, the rest in one count, of each kind.
TEST(HostileFiles, ManyBadCodesAreReportedBriefly) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    const std::string trn = folder.PathOf("run1.trn");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc, YesNo("Heated")).slot, 0);
    // Value 5 gives the code "005", well formed and with the right label, but a Yes/No parameter
    // has values 0 and 1 only. That makes 25 errors of one kind, five past the limit.
    std::vector<ExperimentRecord> records(25, Description({{0, 5}}, kPositive));
    // The last record has a good code but no assessment, so a second kind of error turns up after
    // the limit of the first is reached. It must still be told in full.
    records.push_back(Description({{0, 1}}, UNSET));
    test::WriteFileBytes(trn, test::RecordsBytes(records));

    const Outcome run = Export({dsc, trn});
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);)
        lines.push_back(line);
    // Twenty bad codes, one bad assessment and one line for the codes left over make 22. That last
    // line comes at the end, after record 26, because the number is known only when all records
    // are read.
    ASSERT_EQ(lines.size(), 22u) << run.err;
    const std::string prefix = "quillet-export: " + trn + ": ";
    EXPECT_EQ(lines[0], prefix + "record 1, cell 00: code \"005\" names no value of parameter 00 "
                                 "\"Heated\"; skipped");
    // The ten characters are those of "record 20,", enough to show that the twentieth error is the
    // last one told singly.
    EXPECT_EQ(lines[19].substr(0, prefix.size() + 10), prefix + "record 20,");
    // 999999 is the number behind UNSET. In a training set a missing assessment is reported like
    // any other wrong one.
    EXPECT_EQ(lines[20], prefix + "record 26: assessment 999999 is neither positive (3) nor "
                                  "negative (2); its class is left missing");
    EXPECT_EQ(lines[21], prefix + "and 5 more codes that do not fit the description file; skipped");
    // One header and 26 rows: shortening the messages leaves no record out of the table.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 27);
}

} // namespace
} // namespace quillet
