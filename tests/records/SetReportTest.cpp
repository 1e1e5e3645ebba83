/*
 * Writes small description, training and recognition files to a temporary folder, runs
 * MakeSetReport over them and compares its counts and line lists with fixed expected values. The
 * TEST_F cases share one prepared set and a list limit of 20. The others build their own in a
 * fixed order: the empty description file, its parameters, the raw records, then the report.
 * Record lines count from 1, cells and slots from 0. A list holds at most the limit in items while
 * its total goes on counting, so the tests with a limit of 2 or 3 check both numbers. One test
 * updates a report record by record with AddToSetReport and holds it against a full recount after
 * each step.
 */
#include "support/RecordFiles.h"
#include "support/ReportSet.h"
#include "support/TempFolder.h"

#include "records/SetReport.h"
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace quillet {
namespace {

using test::MakeRecord;
using test::TempFolder;
using Lines = std::vector<std::int64_t>;
using Outcome = DecodedCode::Outcome;

// GoogleTest builds a new fixture object for each TEST_F, so each test gets its own folder, files
// and report and cannot disturb another one's. The expected numbers in these tests all describe
// the one set that MakeReportSet writes, so a change to that set must be followed through every
// TEST_F here.
class ReportOfASet : public ::testing::Test {
protected:
    TempFolder folder;
    test::ReportSetPaths paths;
    SetReport report;

    // A failed ASSERT here keeps the test body from running, so the bodies may index into the
    // report without first checking that it was made.
    void SetUp() override {
        ASSERT_TRUE(test::MakeReportSet(folder.Path().string(), paths));
        // The limit of 20 is larger than any list this set produces, so nothing is cut in the
        // fixture tests.
        ASSERT_TRUE(MakeSetReport(paths.dsc, paths.trn, paths.exp, 20, report).Done());
    }
};

TEST_F(ReportOfASet, CountsRecordsAndAssessments) {
    EXPECT_TRUE(report.training.exists);
    // The three class counts below add up to this: 3 positive + 4 negative + 1 neither = 8. A
    // record without a usable assessment is therefore still counted as a record.
    EXPECT_EQ(report.training.records, 8);
    EXPECT_EQ(report.recognition.records, 4);
    EXPECT_EQ(report.positive, 3);
    EXPECT_EQ(report.negative, 4);
    EXPECT_EQ(report.neither, 1);
    // The damaged record is the one counted under neither. Braces make this a list holding the
    // single line number 6; Lines(6) would be six zeros.
    EXPECT_EQ(report.damaged.items, Lines{6});
    EXPECT_EQ(report.descriptionFileSize, -1);
    EXPECT_FALSE(report.Clean());
}

TEST_F(ReportOfASet, CountsEachParametersValuesNamedAsTheValueListNamesThem) {
    ASSERT_EQ(report.parameters.size(), 2u); // Colour was deleted
    const SetReport::ParameterCounts& heated = report.parameters[0];
    EXPECT_EQ(heated.slot, 0);
    EXPECT_EQ(heated.name, "Heated");
    // A parameter's count is the sum over its listed values: 3 for YES and 3 for NO. The two
    // training records missing from 8 give no countable value for this parameter.
    EXPECT_EQ(heated.training, 6);
    EXPECT_EQ(heated.recognition, 2);
    ASSERT_EQ(heated.values.size(), 2u);
    EXPECT_EQ(heated.values[0].name, "YES");
    EXPECT_EQ(heated.values[0].code, "000");
    EXPECT_EQ(heated.values[0].training, 3);
    EXPECT_EQ(heated.values[1].name, "NO");
    EXPECT_EQ(heated.values[1].training, 3);
    EXPECT_EQ(heated.values[1].recognition, 1);

    // Pressure now has two subranges: the code of the fourth is stale, not counted.
    const SetReport::ParameterCounts& pressure = report.parameters[1];
    EXPECT_EQ(pressure.training, 3);
    EXPECT_EQ(pressure.recognition, 3);
    ASSERT_EQ(pressure.values.size(), 2u);
    EXPECT_EQ(pressure.values[0].name, "[-5.00, 0.00)");
    EXPECT_EQ(pressure.values[0].recognition, 2);
    EXPECT_EQ(pressure.values[1].name, "[0.00, 5.00)");
    EXPECT_EQ(pressure.values[1].training, 3);
    EXPECT_EQ(pressure.values[1].recognition, 1);
}

// The training descriptions that give a value, by class; a description with neither
// assessment is in the value's training count and in neither class.
TEST_F(ReportOfASet, CountsEachValuesPositiveAndNegativeTrainingDescriptions) {
    struct Case {
        std::size_t parameter, value;
        std::int64_t positive, negative;
    };
    const Case cases[] = {{0, 0, 2, 1}, {0, 1, 0, 2}, {1, 0, 0, 0}, {1, 1, 2, 1}};
    for (const Case& c : cases) {
        const SetReport::ValueCount& value = report.parameters[c.parameter].values[c.value];
        EXPECT_EQ(value.positive, c.positive) << value.code;
        EXPECT_EQ(value.negative, c.negative) << value.code;
    }
    // The parameter's classes are the sums over its values: positive 2 + 0, negative 1 + 2. That
    // makes 5 of its 6 training descriptions; the sixth is the one with neither assessment.
    EXPECT_EQ(report.parameters[0].positive, 2);
    EXPECT_EQ(report.parameters[0].negative, 3);
    EXPECT_TRUE(report.parameters[1].values[0].Used()); // by the recognition set alone
}

// A record with a stale code is read cell by cell: its good values count in its class
// all the same.
TEST(SetReport, ValuesOfARecordWithAStaleCodeCountInItsClass) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("s.dsc");
    const std::string trn = folder.PathOf("s.trn");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(
        StoreNewParameter(NoHistory(), dsc, test::StoredParameter(0, "A", 1, UNSET, UNSET, UNSET))
            .slot,
        0);
    test::WriteFileBytes(trn, test::RecordsBytes({MakeRecord({"000", "010"}, kNegative),
                                                  MakeRecord({"000"}, kPositive),
                                                  MakeRecord({"001", "010"}, kPositive)}));
    SetReport report;
    ASSERT_TRUE(MakeSetReport(dsc, trn, folder.PathOf("s.exp"), 20, report).Done());
    EXPECT_EQ(report.staleCodes.total, 2);
    const std::vector<SetReport::ValueCount>& values = report.parameters[0].values;
    EXPECT_EQ(values[0].positive, 1);
    EXPECT_EQ(values[0].negative, 1);
    EXPECT_EQ(values[1].positive, 1);
    EXPECT_EQ(values[1].negative, 0);
}

// A conflict lists the first lines of each class even when the list of duplicates was
// full before the class that came first repeated: its lines are read again.
TEST(SetReport, AConflictListsTheFirstLinesOfAGroupPastTheLimit) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("s.dsc");
    const std::string trn = folder.PathOf("s.trn");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(
        StoreNewParameter(NoHistory(), dsc, test::StoredParameter(0, "A", UNSET, 3, 0, 3)).slot, 0);
    test::WriteFileBytes(
        trn, test::RecordsBytes({MakeRecord({"000"}, kPositive), MakeRecord({"000"}, kPositive),
                                 MakeRecord({"001"}, kPositive), MakeRecord({"001"}, kPositive),
                                 MakeRecord({"002"}, kPositive), MakeRecord({"002"}, kPositive),
                                 MakeRecord({"002"}, kPositive), MakeRecord({"002"}, kNegative),
                                 MakeRecord({"002"}, kPositive)}));
    SetReport report;
    ASSERT_TRUE(MakeSetReport(dsc, trn, folder.PathOf("s.exp"), 2, report).Done());
    EXPECT_EQ(report.duplicates.total, 3);
    ASSERT_EQ(report.conflicts.items.size(), 1u);
    // The limit also cuts the lines within a group: 5 and 6 are listed, while the total of 4
    // includes 7 and 9. The parentheses are needed because the preprocessor would otherwise split
    // the macro's arguments at the comma inside the braces.
    EXPECT_EQ(report.conflicts.items[0].positive.items, (Lines{5, 6}));
    EXPECT_EQ(report.conflicts.items[0].positive.total, 4);
    EXPECT_EQ(report.conflicts.items[0].negative.items, Lines{8});
}

TEST_F(ReportOfASet, FindsDuplicatesConflictsKnownDescriptionsAndStaleCodes) {
    ASSERT_EQ(report.duplicates.total, 3);
    ASSERT_EQ(report.duplicates.items.size(), 3u);
    const auto& first = report.duplicates.items[0];
    EXPECT_EQ(first.set, SetKind::Training);
    EXPECT_EQ(first.codes, "000,011");
    EXPECT_EQ(first.assessment, Assessment::Positive);
    EXPECT_EQ(first.lines.items, (Lines{1, 3}));
    EXPECT_EQ(report.duplicates.items[1].codes, "001");
    EXPECT_EQ(report.duplicates.items[1].lines.items, (Lines{2, 8}));
    EXPECT_EQ(report.duplicates.items[2].set, SetKind::Recognition);
    EXPECT_EQ(report.duplicates.items[2].lines.items, (Lines{2, 3}));

    ASSERT_EQ(report.conflicts.items.size(), 1u);
    EXPECT_EQ(report.conflicts.items[0].codes, "000,011");
    EXPECT_EQ(report.conflicts.items[0].positive.items, (Lines{1, 3}));
    EXPECT_EQ(report.conflicts.items[0].negative.items, Lines{4});

    // Recognition line 4 (001) is training line 2 and, without assessment, line 6.
    ASSERT_EQ(report.known.items.size(), 2u);
    EXPECT_EQ(report.known.items[0].recognitionLine, 1);
    EXPECT_EQ(report.known.items[0].trainingLine, 1);
    EXPECT_EQ(report.known.items[1].recognitionLine, 4);
    EXPECT_EQ(report.known.items[1].trainingLine, 2);
    EXPECT_EQ(report.known.items[1].codes, "001");

    ASSERT_EQ(report.staleCodes.items.size(), 2u);
    const auto& edited = report.staleCodes.items[0];
    EXPECT_EQ(edited.set, SetKind::Training);
    EXPECT_EQ(edited.line, 5);
    EXPECT_EQ(edited.cell, 1);
    EXPECT_EQ(edited.code, "013");
    // The two reasons differ: cell 1 still has a parameter but no fourth value, whereas cell 2
    // belongs to the deleted Colour, so its slot is free and no code there can be good.
    EXPECT_EQ(edited.why, Outcome::NoSuchValue);
    const auto& deleted = report.staleCodes.items[1];
    EXPECT_EQ(deleted.line, 7);
    EXPECT_EQ(deleted.cell, 2);
    EXPECT_EQ(deleted.why, Outcome::FreeSlot);
}

// Lists are cut at the limit and count the rest; a conflict keeps the lines of a
// listed duplicate group; foreign bytes are stale codes, never values.
TEST(SetReport, ListsAreCutAtTheLimitAndForeignCodesAreStale) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("s.dsc");
    const std::string trn = folder.PathOf("s.trn");
    const std::string exp = folder.PathOf("s.exp"); // never made: no recognition set
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(
        StoreNewParameter(NoHistory(), dsc, test::StoredParameter(0, "A", UNSET, 10, 0, 10)).slot,
        0);

    std::vector<ExperimentRecord> records;
    for (int copy = 0; copy < 5; ++copy)
        for (const char* code : {"000", "001", "002", "003"})
            records.push_back(MakeRecord({code}, kPositive));
    records.push_back(MakeRecord({"000"}, kNegative)); // line 21
    ExperimentRecord foreign = MakeRecord({}, kNegative);
    // The length of 2 takes in the zero byte, so the cell reads as the one-character code 0. The
    // next copy takes 4 bytes for the same reason: three characters and their zero byte.
    std::memcpy(foreign.cells[0].code, "0", 2);   // too short
    std::memcpy(foreign.cells[1].code, "99a", 4); // another cell's label
    records.push_back(foreign);
    test::WriteFileBytes(trn, test::RecordsBytes(records) + "stray");

    SetReport report;
    ASSERT_TRUE(MakeSetReport(dsc, trn, exp, 2, report).Done());
    EXPECT_FALSE(report.recognition.exists);
    EXPECT_EQ(report.training.strayBytes, 5);
    // All four groups are counted and two are listed. Their order is that of their first lines, so
    // 000 comes first, with 2 of its 5 lines listed.
    EXPECT_EQ(report.duplicates.total, 4);
    ASSERT_EQ(report.duplicates.items.size(), 2u);
    EXPECT_EQ(report.duplicates.items[0].lines.items, (Lines{1, 5}));
    EXPECT_EQ(report.duplicates.items[0].lines.total, 5);
    ASSERT_EQ(report.conflicts.items.size(), 1u);
    EXPECT_EQ(report.conflicts.items[0].positive.items, (Lines{1, 5}));
    EXPECT_EQ(report.conflicts.items[0].positive.total, 5);
    EXPECT_EQ(report.conflicts.items[0].negative.items, Lines{21});
    EXPECT_EQ(report.staleCodes.total, 2);
    ASSERT_EQ(report.staleCodes.items.size(), 2u);
    EXPECT_EQ(report.staleCodes.items[0].why, Outcome::NotACode);
    EXPECT_EQ(report.staleCodes.items[1].why, Outcome::WrongLabel);
    EXPECT_EQ(report.parameters[0].training, 21);
    EXPECT_FALSE(report.Clean());

    // A set without any of these is clean.
    test::WriteFileBytes(
        trn, test::RecordsBytes({MakeRecord({"000"}, kPositive), MakeRecord({"001"}, kNegative)}));
    // The same report object is used again, and the earlier total of 4 duplicates must be gone
    // afterwards: MakeSetReport starts afresh and does not add to what it is given. The
    // recognition file is still absent, which by itself does not make a report unclean.
    ASSERT_TRUE(MakeSetReport(dsc, trn, exp, 2, report).Done());
    EXPECT_TRUE(report.Clean());
    EXPECT_EQ(report.duplicates.total, 0);
}

// Codes are compared as they read, up to their zero byte; a byte that no symbol has
// is a stale code even where it could pass for an empty cell.
TEST(SetReport, CodesCompareAsTheyReadAndOddBytesAreStale) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("s.dsc");
    const std::string trn = folder.PathOf("s.trn");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    ASSERT_EQ(
        StoreNewParameter(NoHistory(), dsc, test::StoredParameter(0, "A", 1, UNSET, UNSET, UNSET))
            .slot,
        0);
    // Copies exactly four bytes, whatever they are, so a test can place bytes after a zero byte or
    // fill all four without one, as 001Z does. The argument must have at least four readable
    // bytes, counting the literal's own closing zero.
    auto withCode = [](const char* bytes) {
        ExperimentRecord record = MakeRecord({}, kPositive);
        std::memcpy(record.cells[0].code, bytes, 4);
        return record;
    };
    test::WriteFileBytes(trn, test::RecordsBytes({
                                  withCode("00\x80"), // 1: a symbol byte with its top bit set
                                  MakeRecord({}, kPositive),      // 2: no codes
                                  withCode("00\xFF"),             // 3
                                  withCode("00\0X"),              // 4: reads as 00, like line 5
                                  withCode("00\0Y"),              // 5
                                  MakeRecord({"001"}, kPositive), // 6
                                  withCode("001Z"),               // 7: four bytes, not a code
                                  MakeRecord({"001"}, kPositive), // 8
                              }));
    SetReport report;
    ASSERT_TRUE(MakeSetReport(dsc, trn, folder.PathOf("s.exp"), 20, report).Done());
    EXPECT_EQ(report.parameters[0].training, 2);
    EXPECT_EQ(report.parameters[0].values[1].training, 2);
    EXPECT_EQ(report.staleCodes.total, 5);
    ASSERT_EQ(report.duplicates.items.size(), 2u);
    EXPECT_EQ(report.duplicates.items[0].lines.items, (Lines{4, 5}));
    EXPECT_EQ(report.duplicates.items[1].lines.items, (Lines{6, 8}));
}

// Sets read in many blocks find their lines across them, also when the first block
// holds one description only, so that the table is made small and grows later.
TEST(SetReport, LinesAreFoundAcrossBlocksAndAGrowingTable) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("s.dsc");
    const std::string trn = folder.PathOf("s.trn");
    const std::string exp = folder.PathOf("s.exp");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(
            StoreNewParameter(NoHistory(), dsc, test::StoredParameter(k, "P", UNSET, 50, 0, 50))
                .slot,
            k);
    // Description n: its digits in base 50, one for each parameter.
    auto description = [](int n, std::int32_t assessment = UNSET) {
        // The strings need names of their own: MakeRecord is given bare pointers into them, and
        // they must live until it returns. Example: n = 2999 gives the digits 49, 9 and 1, since
        // 49 + 9 * 50 + 1 * 2500 = 2999. Different n below 125,000 give different records.
        const std::string a = ValueCode(0, n % 50);
        const std::string b = ValueCode(1, n / 50 % 50);
        const std::string c = ValueCode(2, n / 2500);
        return MakeRecord({a.c_str(), b.c_str(), c.c_str()}, assessment);
    };

    // Line n holds description n, except: lines 3 to 256 repeat line 1; line 2,900
    // repeats line 2; line 2,999 holds line 300's as negative.
    std::vector<ExperimentRecord> training;
    for (int line = 1; line <= 3000; ++line) {
        // Outside the exceptions n equals the line number, so a line found wrongly shows at once
        // in the lists below. Descriptions 2900 and 2999 occur nowhere, because their lines hold 2
        // and 300 instead.
        const int n = line >= 3 && line <= 256 ? 1 : line == 2900 ? 2 : line == 2999 ? 300 : line;
        training.push_back(description(n, line == 2999 ? kNegative : kPositive));
    }
    test::WriteFileBytes(trn, test::RecordsBytes(training));
    test::WriteFileBytes(exp, test::RecordsBytes({description(0), description(1000)}));

    SetReport report;
    ASSERT_TRUE(MakeSetReport(dsc, trn, exp, 20, report).Done());
    EXPECT_EQ(report.training.records, 3000);
    EXPECT_EQ(report.positive, 2999);
    EXPECT_EQ(report.negative, 1);
    EXPECT_EQ(report.parameters[0].training, 3000);

    EXPECT_EQ(report.duplicates.total, 2);
    ASSERT_EQ(report.duplicates.items.size(), 2u);
    EXPECT_EQ(report.duplicates.items[0].lines.total, 255);
    EXPECT_EQ(report.duplicates.items[0].lines.items.size(), 20u);
    EXPECT_EQ(report.duplicates.items[0].lines.items.back(), 21);
    EXPECT_EQ(report.duplicates.items[1].lines.items, (Lines{2, 2900}));
    EXPECT_EQ(report.duplicates.items[1].lines.total, 2);

    EXPECT_EQ(report.conflicts.total, 1);
    ASSERT_EQ(report.conflicts.items.size(), 1u);
    EXPECT_EQ(report.conflicts.items[0].positive.items, Lines{300});
    EXPECT_EQ(report.conflicts.items[0].negative.items, Lines{2999});

    EXPECT_EQ(report.known.total, 1);
    ASSERT_EQ(report.known.items.size(), 1u);
    EXPECT_EQ(report.known.items[0].recognitionLine, 2);
    EXPECT_EQ(report.known.items[0].trainingLine, 1000);
    EXPECT_EQ(report.staleCodes.total, 0);
}

// What adding a record to a report must agree on with counting the set again.
void ExpectSameCounts(const SetReport& added, const SetReport& counted) {
    for (const auto& [a, c] : {std::pair{&added.training, &counted.training},
                               std::pair{&added.recognition, &counted.recognition}}) {
        EXPECT_EQ(a->exists, c->exists);
        EXPECT_EQ(a->records, c->records);
        EXPECT_EQ(a->strayBytes, c->strayBytes);
    }
    EXPECT_EQ(added.positive, counted.positive);
    EXPECT_EQ(added.negative, counted.negative);
    EXPECT_EQ(added.neither, counted.neither);
    EXPECT_EQ(added.damaged.items, counted.damaged.items);
    EXPECT_EQ(added.damaged.total, counted.damaged.total);
    ASSERT_EQ(added.parameters.size(), counted.parameters.size());
    for (std::size_t p = 0; p < added.parameters.size(); ++p) {
        const auto& a = added.parameters[p];
        const auto& c = counted.parameters[p];
        EXPECT_EQ(std::tie(a.slot, a.training, a.recognition, a.positive, a.negative),
                  std::tie(c.slot, c.training, c.recognition, c.positive, c.negative))
            << "parameter " << a.name;
        ASSERT_EQ(a.values.size(), c.values.size());
        for (std::size_t v = 0; v < a.values.size(); ++v)
            EXPECT_EQ(std::tie(a.values[v].training, a.values[v].recognition, a.values[v].positive,
                               a.values[v].negative),
                      std::tie(c.values[v].training, c.values[v].recognition, c.values[v].positive,
                               c.values[v].negative))
                << a.name << " value " << v;
    }
    // Turns the listed codes into tuples, which compare field by field. One comparison of the
    // vectors then covers the contents, the length and the order of the list.
    auto stale = [](const SetReport& report) {
        std::vector<std::tuple<SetKind, std::int64_t, int, std::string, Outcome>> items;
        for (const auto& code : report.staleCodes.items)
            items.emplace_back(code.set, code.line, code.cell, code.code, code.why);
        return items;
    };
    EXPECT_EQ(stale(added), stale(counted));
    EXPECT_EQ(added.staleCodes.total, counted.staleCodes.total);
}

// Records appended one by one and added to the report give the counts a new report
// gives: classes, values, damaged records, and stale codes in their order (training
// before recognition) and cut at the limit.
TEST(SetReport, ARecordAddedCountsAsTheWholeSetCountedAgain) {
    TempFolder folder;
    ExperimentRecord foreign = MakeRecord({"000"});
    // The hexadecimal escape ends before y, which is no hexadecimal digit, so these are the bytes
    // x, 1, y and a closing zero. The code sits in cell 5, beside a good 000 in the same record.
    std::memcpy(foreign.cells[5].code, "x\x01y", 4);
    struct Case {
        SetKind set;
        ExperimentRecord record;
    };
    const Case cases[] = {
        {SetKind::Training, MakeRecord({"000", "011"}, kPositive)},
        {SetKind::Training, MakeRecord({"001", "010"}, kNegative)},
        {SetKind::Training, MakeRecord({"010"}, UNSET)}, // damaged
        {SetKind::Recognition, MakeRecord({"000", "013"})},
        {SetKind::Recognition, foreign},
        // Training stale codes go before the recognition ones and push them out.
        {SetKind::Training, MakeRecord({"013", "020"}, kPositive)},
        {SetKind::Recognition, MakeRecord({"001"})},
    };
    // The prepared set already has two stale training codes. With a limit of 3 the next one fills
    // the list, and later ones must either push an entry out or change the total alone. With 20
    // there is room for all. Each limit gets its own folder because the records are appended to
    // the files.
    for (const std::size_t limit : {std::size_t{3}, std::size_t{20}}) {
        SCOPED_TRACE(limit);
        const std::filesystem::path dir = folder.Path() / std::to_string(limit);
        std::filesystem::create_directory(dir);
        test::ReportSetPaths paths;
        ASSERT_TRUE(test::MakeReportSet(dir.string(), paths));
        ParameterTable parameters{};
        // Loading the table once is enough: the loop appends to the two set files and leaves the
        // description file as it is.
        ASSERT_TRUE(LoadParameterTable(paths.dsc, parameters));
        SetReport added;
        ASSERT_TRUE(MakeSetReport(paths.dsc, paths.trn, paths.exp, limit, added).Done());
        for (const Case& c : cases) {
            const bool training = c.set == SetKind::Training;
            ASSERT_EQ(
                AppendExperimentRecord(NoHistory(), training ? paths.trn : paths.exp, c.record),
                IoStatus::Ok);
            // The record must be both in the file and in the report before they are compared. The
            // report is carried on from case to case and never recounted, so an error in one step
            // would also show in the later ones.
            AddToSetReport(added, parameters, c.set, c.record, limit);
            SetReport counted;
            ASSERT_TRUE(MakeSetReport(paths.dsc, paths.trn, paths.exp, limit, counted).Done());
            // A failure message names the record count after the step, which is the line number of
            // the record just added in its set.
            SCOPED_TRACE(training ? added.training.records : added.recognition.records);
            ExpectSameCounts(added, counted);
        }
    }
}

TEST(SetReport, UnreadableFilesAreTold) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("s.dsc");
    SetReport report;
    // None of the three files exists yet. A missing set is no failure, but a missing description
    // file is, so the outcome names the description.
    EXPECT_EQ(MakeSetReport(dsc, dsc + ".trn", dsc + ".exp", 20, report).outcome,
              SetReportResult::Outcome::DescriptionUnreadable);
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    // A folder where a set belongs cannot be read as one.
    std::filesystem::create_directory(folder.PathOf("s.exp"));
    // The training file is still missing and passes as a set that does not exist. The recognition
    // path does exist but is a folder, and that must be reported as unreadable, not as an absent
    // set.
    EXPECT_EQ(
        MakeSetReport(dsc, folder.PathOf("s.trn"), folder.PathOf("s.exp"), 20, report).outcome,
        SetReportResult::Outcome::RecognitionUnreadable);
}

} // namespace
} // namespace quillet
