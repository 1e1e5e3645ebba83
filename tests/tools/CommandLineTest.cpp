// The conventions the three tools share on their command lines: --help and -h,
// --version, whole option names, values after "=" or attached, operands anywhere
// before "--", "-" for a standard stream only where one makes sense, and status 2 for
// a command line that cannot run.

#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include "check/Check.h"
#include "export/CommandLine.h"
#include "import/CommandLine.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using test::Outcome;
using Args = std::vector<std::string>;

// What the tests need to treat the tools alike. `name` is expected both in the version line and at
// the head of error messages, and `usage` is the exact text `--help` must print. `run` is a
// std::function so that the import tool, which also takes an input stream, can fit the same
// signature through a lambda.
struct Tool {
    const char* name;
    std::function<int(const Args&, std::ostream&, std::ostream&)> run;
    std::string usage;
};

// The list is built on the first call and shared afterwards. Its order is part of the contract:
// the test cases pick a tool by index, so a new tool belongs at the end.
const std::vector<Tool>& Tools() {
    static const std::vector<Tool> tools = {
        {"quillet-export", RunCommandLine, UsageText()},
        {"quillet-check", RunCheck, CheckUsageText()},
        {"quillet-import",
         [](const Args& args, std::ostream& out, std::ostream& err) {
             // A new stream for every run, so each one reads the table from its header "Heated"
             // on. A shared stream would be used up by the first run that reads "-", and the
             // import after the dry run would find nothing.
             std::istringstream in("Heated\nyes\n");
             return RunImportCommandLine(args, out, err, in);
         },
         ImportUsageText()},
    };
    return tools;
}

// Runs the tool inside the test process and keeps its two streams apart, so a test can tell a
// message on the error stream from one mixed into the output.
Outcome RunTool(const Tool& tool, const Args& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = tool.run(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(ToolCommandLines, HelpAndVersionAreAnsweredAlike) {
    for (const Tool& tool : Tools()) {
        SCOPED_TRACE(tool.name);
        // The third command line holds an unknown option after -h: help is still answered with
        // status 0 rather than refused.
        for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"-h", "--bogus"}}) {
            const Outcome help = RunTool(tool, args);
            EXPECT_EQ(help.status, 0);
            EXPECT_EQ(help.out, tool.usage);
            EXPECT_EQ(help.err, "");
        }
        EXPECT_NE(tool.usage.find("--version"), std::string::npos);
        const Outcome version = RunTool(tool, {"--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string(tool.name) + " " + QUILLET_VERSION + "\n");
        EXPECT_EQ(version.err, "");
    }
}

TEST(ToolCommandLines, WrongCommandLinesEndWithStatus2) {
    struct Case {
        std::size_t tool; // 0 export, 1 check, 2 import
        Args args;
        std::string error;
    };
    // Two cases depend on how arguments are taken apart. In "-nq" the letters are read one by one:
    // -n is known to the import tool, so the message names -q alone. After "--" the text "-n"
    // counts as the second file, which makes t.csv the third and the one reported.
    const std::vector<Case> cases = {
        // Whole names only: a prefix of an option is no option.
        {0, {"--form", "csv", "a.dsc", "a.trn"}, "unknown option --form"},
        {1, {"--js", "a.dsc"}, "unknown option --js"},
        {2, {"--dry", "a.dsc", "t.csv"}, "unknown option --dry"},
        {1, {"--version=2"}, "option --version takes no value"},
        {2, {"--codes=yes", "a.dsc", "t.csv"}, "option --codes takes no value"},
        {0, {"a.dsc", "a.trn", "--format"}, "option --format needs a value"},
        {2, {"a.dsc", "t.csv", "--errors"}, "option --errors needs a value"},
        {2, {"-nq", "a.dsc", "t.csv"}, "unknown option -q"},
        {1, {"-x"}, "unknown option -x"},
        // The set's files are never the standard input.
        {0,
         {"-", "a.trn"},
         "DSC_FILE cannot be the standard input: a set is read from its files "
         "(./- names a file called -)"},
        {0,
         {"a.dsc", "-"},
         "EXPERIMENT_FILE cannot be the standard input: a set is read from "
         "its files (./- names a file called -)"},
        {1,
         {"-"},
         "DSC_FILE cannot be the standard input: a set is read from its files (./- "
         "names a file called -)"},
        {2,
         {"-", "-"},
         "DSC_FILE cannot be the standard input: a set is read from its files "
         "(./- names a file called -)"},
        // The standard output carries the import's report.
        {2,
         {"--rejects", "-", "a.dsc", "t.csv"},
         "--rejects takes a file, not the standard output, which carries the report (./- names "
         "a file called -)"},
        // After "--" every argument is an operand.
        {2, {"a.dsc", "--", "-n", "t.csv"}, "too many files: t.csv"},
    };
    for (const Case& c : cases) {
        const Tool& tool = Tools()[c.tool];
        std::string line;
        for (const std::string& arg : c.args)
            line += " " + arg;
        SCOPED_TRACE(tool.name + line);
        const Outcome run = RunTool(tool, c.args);
        EXPECT_EQ(run.status, 2);
        // The whole error text is compared, so a wrong command line gives exactly two lines, the
        // error and the hint at --help, and leaves the standard output empty.
        EXPECT_EQ(run.err,
                  std::string(tool.name) + ": " + c.error + "\nTry '" + tool.name + " --help'.\n");
        EXPECT_EQ(run.out, "");
    }
}

// One set, read through every spelling of the same command line.
TEST(ToolCommandLines, OptionsAnywhereValuesAttachedAndTheStandardStreams) {
    test::TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    const std::string trn = folder.PathOf("run1.trn");
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), dsc), IoStatus::Ok);
    // The parameter has to land in slot 0, because the record appended next carries the code
    // "000": slot 00, value 0, which is YES for a Yes/No parameter.
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc,
                                test::StoredParameter(0, "Heated", 1, UNSET, UNSET, UNSET))
                  .slot,
              0);
    ASSERT_EQ(AppendExperimentRecord(NoHistory(), trn, test::MakeRecord({"000"}, kPositive)),
              IoStatus::Ok);

    const Tool& exporter = Tools()[0];
    // This run sets the reference text. The spellings below must reproduce it byte for byte,
    // including the two that name the standard output as "-".
    const Outcome arff = RunTool(exporter, {"--format", "arff", dsc, trn});
    ASSERT_EQ(arff.status, 0) << arff.err;
    for (const Args& args : {Args{dsc, trn, "--format=arff"}, Args{dsc, "--format", "arff", trn},
                             Args{"-o", "-", "--format", "arff", dsc, trn},
                             Args{"--output=-", dsc, trn, "--format", "arff"}}) {
        const Outcome run = RunTool(exporter, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, arff.out);
    }
    const std::string table = folder.PathOf("t.arff");
    // Both runs write to the same path, so the second finds the table of the first already there
    // and must still end with status 0. With a file named, nothing goes to the standard output.
    for (const Args& args : {Args{"-o" + table, "--format", "arff", dsc, trn},
                             Args{dsc, trn, "--format=arff", "--output", table}}) {
        const Outcome run = RunTool(exporter, args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(test::FileBytes(table), arff.out);
    }

    const Outcome check = RunTool(Tools()[1], {dsc, "--brief"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, RunTool(Tools()[1], {"--brief", dsc}).out);

    // "-" as the table: the standard input, bundled with -n for a dry run.
    const Outcome dry = RunTool(Tools()[2], {"-n", dsc, "-"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // No record may have been written by the dry run. This has to be checked before the next
    // import, which does fill run1.exp.
    EXPECT_EQ(test::FileBytes(folder.PathOf("run1.exp")), "");
    // The same two lines of input without -n now add one record. The table has no assessment
    // column, so the row goes to run1.exp beside the description file, and "yes" is stored as
    // "000".
    const Outcome added = RunTool(Tools()[2], {dsc, "-", "--errors=5"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(test::FileBytes(folder.PathOf("run1.exp")),
              test::RecordsBytes({test::MakeRecord({"000"})}));
}

} // namespace
} // namespace quillet
