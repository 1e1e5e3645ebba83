/*
 * Runs the quillet-check executable through a shell in a temporary folder and compares its exit
 * status, standard output and standard error with the text expected. A test first stores a
 * description set, through the program's record operations or as raw bytes, then passes arguments
 * to RunIn and checks the CheckRun that comes back. The command line names just the .dsc file; the
 * .trn and .exp files are found by sharing its base name, so a set's files must be named alike.
 * Both report forms are checked on the set of MakeReportSet, so a change to that set changes both
 * expected texts.
 */
#include "support/RecordFiles.h"
#include "support/ReportSet.h"
#include "support/StoppedRewrite.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include "check/Check.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "records/RewriteJournal.h"
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using test::TempFolder;

// What one run left behind. When the arguments contain a pipe, status and out belong to the last
// command of the pipeline, not to the check itself.
struct CheckRun {
    int status;
    std::string out;
    std::string err;
};

// The program itself, run in folder: the report names the files as they were given.
CheckRun RunIn(const TempFolder& folder, const std::string& arguments) {
    // The error text goes to a file in the same folder so that it stays apart from the report on
    // standard output. The name is shared by the runs of a test: the next run overwrites it.
    const std::string errPath = folder.PathOf("stderr.txt");
    // The paths are quoted but the arguments are not, so the shell splits them into words and an
    // empty string passes no argument at all. A pipe inside them works too; the redirection then
    // applies to the command after the pipe.
    const auto [status, out] = test::Shell("cd " + test::Quote(folder.Path().string()) + " && " +
                                           test::Quote(QUILLET_CHECK_EXECUTABLE) + " " + arguments +
                                           " 2>" + test::Quote(errPath));
    // Read here, after the shell has ended, so the text is complete and a later run in the same
    // folder cannot change it.
    return {status, out, test::FileBytes(errPath)};
}

// GoogleTest makes a new fixture object for each test, so both tests start from a freshly built
// set and neither sees the other's files.
class CheckOfASet : public ::testing::Test {
protected:
    TempFolder folder;
    test::ReportSetPaths paths;
    // The assertion is a fatal one: when the set cannot be built, GoogleTest skips the test body
    // instead of comparing a report on half a set.
    void SetUp() override { ASSERT_TRUE(test::MakeReportSet(folder.Path().string(), paths)); }
};

TEST_F(CheckOfASet, PrintsTheReportForAPerson) {
    const CheckRun run = RunIn(folder, "run1.dsc");
    // Status 1 means the set was read but is not clean. It is a result and no error, so standard
    // error stays empty.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "Description set run1.dsc\n"
              "  training set run1.trn: 8 descriptions: 3 positive, 4 negative, 1 with neither "
              "(damaged)\n"
              "  recognition set run1.exp: 4 descriptions\n"
              "\n"
              "Values given, by parameter\n"
              "                         training  positive  negative  recognition\n"
              "  00 Heated                     6         2         3            2\n"
              "     YES                        3         2         1            1\n"
              "     NO                         3         0         2            1\n"
              "  01 Pressure                   3         2         1            3\n"
              "     [-5.00, 0.00)              0         0         0            2\n"
              "     [0.00, 5.00)               3         2         1            1\n"
              "\n"
              "Duplicates (3)\n"
              "  training, positive, 000,011: lines 1, 3\n"
              "  training, negative, 001: lines 2, 8\n"
              "  recognition, 010: lines 2, 3\n"
              "\n"
              "Conflicts (1)\n"
              "  000,011: positive at lines 1, 3; negative at line 4\n"
              "\n"
              "Recognition descriptions also in the training set (2)\n"
              "  recognition line 1 is training line 1: 000,011\n"
              "  recognition line 4 is training line 2: 001\n"
              "\n"
              "Stale codes (2)\n"
              "  training line 5, cell 01: 013 names no value of parameter 01 \"Pressure\"\n"
              "  training line 7, cell 02: 020 belongs to slot 02, which holds no parameter\n"
              "\n"
              "Damaged training records (1)\n"
              "  line 6: neither positive nor negative\n"
              "\n"
              "Not clean: 1 conflict, 1 damaged record, 2 stale codes.\n");
}

TEST_F(CheckOfASet, PrintsTheReportAsJson) {
    const CheckRun run = RunIn(folder, "--json run1.dsc");
    // The form of the report does not alter the status: the same set gives 1 here as in the text
    // form.
    EXPECT_EQ(run.status, 1);
    // The size 28800 is 100 slots of 288 bytes. Recognition duplicates carry no assessment key, as
    // those records have none. The two stale reasons differ: 013 asks for value 3 of a parameter
    // now cut into two subranges, numbered 0 and 1, while 020 points to a slot that was cleared.
    EXPECT_EQ(
        run.out,
        "{\n"
        "  \"description\": {\"file\": \"run1.dsc\", \"size\": 28800},\n"
        "  \"training\": {\"file\": \"run1.trn\", \"exists\": true, \"records\": 8, "
        "\"strayBytes\": 0, \"positive\": 3, \"negative\": 4, \"neither\": 1},\n"
        "  \"recognition\": {\"file\": \"run1.exp\", \"exists\": true, \"records\": 4, "
        "\"strayBytes\": 0},\n"
        "  \"parameters\": [\n"
        "    {\"label\": \"00\", \"name\": \"Heated\", \"training\": 6, \"positive\": 2, "
        "\"negative\": 3, \"recognition\": 2, \"values\": [\n"
        "      {\"code\": \"000\", \"name\": \"YES\", \"training\": 3, \"positive\": 2, "
        "\"negative\": 1, \"recognition\": 1},\n"
        "      {\"code\": \"001\", \"name\": \"NO\", \"training\": 3, \"positive\": 0, "
        "\"negative\": 2, \"recognition\": 1}\n"
        "    ]},\n"
        "    {\"label\": \"01\", \"name\": \"Pressure\", \"training\": 3, \"positive\": 2, "
        "\"negative\": 1, \"recognition\": 3, \"values\": [\n"
        "      {\"code\": \"010\", \"name\": \"[-5.00, 0.00)\", \"training\": 0, \"positive\": "
        "0, \"negative\": 0, \"recognition\": 2},\n"
        "      {\"code\": \"011\", \"name\": \"[0.00, 5.00)\", \"training\": 3, \"positive\": "
        "2, \"negative\": 1, \"recognition\": 1}\n"
        "    ]}\n"
        "  ],\n"
        "  \"duplicates\": {\"total\": 3, \"items\": [\n"
        "    {\"set\": \"training\", \"codes\": \"000,011\", \"assessment\": \"positive\", "
        "\"lines\": [1, 3], \"lineCount\": 2},\n"
        "    {\"set\": \"training\", \"codes\": \"001\", \"assessment\": \"negative\", \"lines\": "
        "[2, 8], \"lineCount\": 2},\n"
        "    {\"set\": \"recognition\", \"codes\": \"010\", \"lines\": [2, 3], \"lineCount\": 2}\n"
        "  ]},\n"
        "  \"conflicts\": {\"total\": 1, \"items\": [\n"
        "    {\"codes\": \"000,011\", \"positive\": [1, 3], \"positiveCount\": 2, \"negative\": "
        "[4], \"negativeCount\": 1}\n"
        "  ]},\n"
        "  \"inTraining\": {\"total\": 2, \"items\": [\n"
        "    {\"recognitionLine\": 1, \"trainingLine\": 1, \"codes\": \"000,011\"},\n"
        "    {\"recognitionLine\": 4, \"trainingLine\": 2, \"codes\": \"001\"}\n"
        "  ]},\n"
        "  \"staleCodes\": {\"total\": 2, \"items\": [\n"
        "    {\"set\": \"training\", \"line\": 5, \"cell\": \"01\", \"code\": \"013\", \"reason\": "
        "\"noSuchValue\"},\n"
        "    {\"set\": \"training\", \"line\": 7, \"cell\": \"02\", \"code\": \"020\", \"reason\": "
        "\"freeSlot\"}\n"
        "  ]},\n"
        "  \"damaged\": {\"total\": 1, \"lines\": [6]},\n"
        "  \"clean\": false\n"
        "}\n");
    // Any JSON reader takes it.
    const CheckRun parsed = RunIn(folder, "--json run1.dsc | python3 -c 'import json,sys; "
                                          "print(json.load(sys.stdin)[\"conflicts\"][\"total\"])'");
    // Python prints the total of the conflicts only after it has parsed the whole report; on
    // malformed JSON it would print nothing to standard output. The status is not checked, because
    // it would be Python's.
    EXPECT_EQ(parsed.out, "1\n");
}

// --brief leaves out the values no description gives, in both forms; the counts of the
// values given stay.
TEST(Check, BriefLeavesOutValuesNoDescriptionGives) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    // Four subranges over 0 to 8 are 2 wide, so code 001 stands for [2.00, 4.00), 002 for [4.00,
    // 6.00) and 003 for [6.00, 8.00). No record below gives 000, the value that --brief has to
    // drop.
    ASSERT_EQ(
        StoreNewParameter(NoHistory(), dsc, test::StoredParameter(0, "Width", UNSET, 4, 0, 8)).slot,
        0);
    // No record gives this parameter a value, which shows what --brief does with a parameter left
    // without values: its own row stays.
    ASSERT_EQ(
        StoreNewParameter(NoHistory(), dsc, test::StoredParameter(1, "Wet", 1, UNSET, UNSET, UNSET))
            .slot,
        1);
    test::WriteFileBytes(folder.PathOf("run1.trn"),
                         test::RecordsBytes({test::MakeRecord({"001"}, kPositive),
                                             test::MakeRecord({"001"}, kPositive),
                                             test::MakeRecord({"003"}, kNegative)}));
    // The value 002 occurs in the recognition set alone. Its row must survive --brief although its
    // training counts are 0.
    test::WriteFileBytes(folder.PathOf("run1.exp"),
                         test::RecordsBytes({test::MakeRecord({"002"}, UNSET)}));

    const CheckRun brief = RunIn(folder, "--brief run1.dsc");
    // The two equal positive records are a duplicate, and the status is still 0: duplicates are
    // reported but do not make a set unclean.
    EXPECT_EQ(brief.status, 0) << brief.err;
    const std::string table = "Values given, by parameter\n"
                              "                         training  positive  negative  recognition\n"
                              "  00 Width                      3         2         1            1\n"
                              "     [2.00, 4.00)               2         2         0            0\n"
                              "     [4.00, 6.00)               0         0         0            1\n"
                              "     [6.00, 8.00)               1         0         1            0\n"
                              "  01 Wet                        0         0         0            0\n"
                              "\n";
    // The table is searched for as one block, up to the blank line that ends it, so a row for an
    // unused value anywhere inside it would break the match.
    EXPECT_NE(brief.out.find(table), std::string::npos) << brief.out;
    const CheckRun full = RunIn(folder, "run1.dsc");
    EXPECT_NE(full.out.find("  00 Width                      3         2         1            1\n"
                            "     [0.00, 2.00)               0         0         0            0\n"),
              std::string::npos)
        << full.out;
    EXPECT_NE(full.out.find("     NO                         0         0         0            0\n"),
              std::string::npos)
        << full.out;

    const CheckRun json = RunIn(folder, "--json --brief run1.dsc");
    // The text begins at the opening bracket of the values, so finding 001 right behind it proves
    // that 000 was left out and not merely moved.
    EXPECT_NE(json.out.find("\"values\": [\n      {\"code\": \"001\", \"name\": \"[2.00, 4.00)\", "
                            "\"training\": 2, \"positive\": 2, \"negative\": 0, "
                            "\"recognition\": 0},\n      {\"code\": \"002\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"name\": \"Wet\", \"training\": 0, \"positive\": 0, \"negative\": "
                            "0, \"recognition\": 0, \"values\": []}"),
              std::string::npos)
        << json.out;
}

// Exit statuses: 0 for a clean set, 2 for wrong usage and files that cannot be read.
TEST(Check, ExitStatusesAndUsage) {
    TempFolder folder;
    // No clean.exp is made in this test: a set without a recognition file counts as clean, and the
    // report says that the file is not made yet.
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), folder.PathOf("clean.dsc")), IoStatus::Ok);
    ASSERT_EQ(StoreNewParameter(NoHistory(), folder.PathOf("clean.dsc"),
                                test::StoredParameter(0, "Heated", 1, UNSET, UNSET, UNSET))
                  .slot,
              0);
    ASSERT_EQ(AppendExperimentRecord(NoHistory(), folder.PathOf("clean.trn"),
                                     test::MakeRecord({"000"}, kPositive)),
              IoStatus::Ok);
    std::filesystem::create_directory(folder.PathOf("sub.dsc"));
    const CheckRun clean = RunIn(folder, "clean.dsc");
    EXPECT_EQ(clean.status, 0) << clean.out;
    EXPECT_NE(clean.out.find("  recognition set clean.exp: not made yet, no descriptions\n"),
              std::string::npos)
        << clean.out;
    // The last 8 characters are a line break, "Clean." and another line break. The leading break
    // makes sure that the verdict stands on a line of its own.
    EXPECT_EQ(clean.out.substr(clean.out.size() - 8), "\nClean.\n");

    struct Case {
        const char* arguments;
        const char* err;
    };
    // The first three are usage mistakes and end with the hint to try --help; the last two name a
    // path that cannot be used and give no hint. The folder sub.dsc has its own message, apart
    // from that of a missing file.
    const std::vector<Case> cases = {
        {"", "quillet-check: a description file is needed\nTry 'quillet-check --help'.\n"},
        {"--csv clean.dsc", "quillet-check: unknown option --csv\nTry 'quillet-check --help'.\n"},
        {"a.dsc b.dsc", "quillet-check: too many files: b.dsc\nTry 'quillet-check --help'.\n"},
        {"missing.dsc", "quillet-check: missing.dsc: cannot be read\n"},
        {"sub.dsc", "quillet-check: sub.dsc: is a folder, not a file\n"},
    };
    for (const Case& c : cases) {
        const CheckRun run = RunIn(folder, c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
        // A failed run writes nothing to standard output, so a program reading the report never
        // gets part of one.
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    const CheckRun help = RunIn(folder, "--help");
    EXPECT_EQ(help.status, 0);
    // The expected text comes from the same function the tool's sources declare, so rewording the
    // help needs no change here.
    EXPECT_EQ(help.out, CheckUsageText());
}

// A rewrite of a set file that a stopped program left half done is finished before
// the set is read, and told on the standard error.
TEST(Check, FinishesAnInterruptedRewriteFirst) {
    TempFolder folder;
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), folder.PathOf("run1.dsc")), IoStatus::Ok);
    ASSERT_EQ(StoreNewParameter(NoHistory(), folder.PathOf("run1.dsc"),
                                test::StoredParameter(0, "Heated", 1, UNSET, UNSET, UNSET))
                  .slot,
              0);
    const auto yes = test::MakeRecord({"000"}, kPositive);
    const auto no = test::MakeRecord({"001"}, kNegative);
    ASSERT_EQ(
        AppendExperimentRecords(NoHistory(), folder.PathOf("run1.trn"), std::vector{yes, no, no}),
        IoStatus::Ok);
    // The training file still holds its three records after this call, while the journal beside it
    // holds the new content of one record. The new content is shorter, so finishing the rewrite
    // must also cut the file.
    ASSERT_TRUE(test::LeaveStoppedRewrite(folder.PathOf("run1.trn"), test::RecordsBytes({yes})));

    const CheckRun run = RunIn(folder, "run1.dsc");
    EXPECT_EQ(run.err, "quillet-check: run1.trn: a rewrite that a stopped program left half "
                       "done was finished\n");
    // The status alone would not tell the old content from the new: the three old records hold a
    // duplicate but no conflict, and would be clean too. The bytes compared next settle it.
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(test::FileBytes(folder.PathOf("run1.trn")), test::RecordsBytes({yes}));
    EXPECT_FALSE(HasRewriteJournal(folder.PathOf("run1.trn")));
}

// A large set lists the first 20 items of each list and counts the rest.
TEST(Check, LongListsShowTheirFirstTwentyItems) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("big.dsc");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    // 50 subranges over 0 to 50 give enough values for the 30 different codes used below, so none
    // of them is stale.
    ASSERT_EQ(
        StoreNewParameter(NoHistory(), dsc, test::StoredParameter(0, "Range", UNSET, 50, 0, 50))
            .slot,
        0);
    std::vector<ExperimentRecord> records;
    // Value v lands on lines v + 1 and v + 31, which makes 30 groups of duplicates. All records
    // are positive, so no conflict arises.
    for (int copy = 0; copy < 2; ++copy)
        for (int v = 0; v < 30; ++v)
            records.push_back(test::MakeRecord({ValueCode(0, v).c_str()}, kPositive));
    for (int i = 0; i < 25; ++i)
        records.push_back(test::MakeRecord({"00a"}, kPositive)); // one group of 27 lines
    test::WriteFileBytes(folder.PathOf("big.trn"), test::RecordsBytes(records));

    const CheckRun run = RunIn(folder, "big.dsc");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\nDuplicates (30)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  training, positive, 000: lines 1, 31\n"), std::string::npos);
    // 30 groups less the 20 listed leaves 10. The heading of the next section is part of the text,
    // so nothing may follow the count.
    EXPECT_NE(run.out.find("  and 10 more\n\nConflicts: none\n"), std::string::npos);
    EXPECT_NE(
        run.out.find("  training, positive, 00a: lines 11, 41, 61, 62, 63, 64, 65, 66, 67, 68, "
                     "69, 70, 71, 72, 73, 74, 75, 76, 77, 78 and 7 more\n"),
        std::string::npos)
        << run.out;
}

} // namespace
} // namespace quillet
