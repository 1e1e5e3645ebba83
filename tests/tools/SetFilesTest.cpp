// What the tools do with files that are no tables or sets, and with what a program
// stopped part-way left at a set: they refuse the first, and read or mend the second.

#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include "common/TableCells.h"
#include "records/SetJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::FileBytes;
using test::MakeRecord;
using test::Quote;
using test::RecordsBytes;
using test::Shell;
using test::StoredParameter;
using test::TempFolder;
using test::WriteFileBytes;

class ToolsOnASet : public ::testing::Test {
protected:
    TempFolder folder;
    std::string dsc = folder.PathOf("run1.dsc");
    std::string trn = folder.PathOf("run1.trn");
    std::string exp = folder.PathOf("run1.exp");
    std::string csv = folder.PathOf("table.csv");
    std::string errPath = folder.PathOf("err.txt");
    std::string stored = RecordsBytes({MakeRecord({"000"}, kPositive)});
    std::string imported = RecordsBytes({MakeRecord({"001"}, kNegative)});

    void SetUp() override {
        WriteFileBytes(dsc, test::DescriptionFileBytes(
                                {StoredParameter(0, "Heated", 1, UNSET, UNSET, UNSET)}));
        WriteFileBytes(trn, stored);
        WriteFileBytes(csv, "Heated,assessment\nno,-\n");
    }
    // Runs a tool's command line through the shell; a program that hangs is stopped
    // after 20 seconds (status 124). What it wrote on its standard error is err().
    int Run(const char* program, const std::string& args, const std::string& redirect = {}) {
        return Shell("timeout 20 " + Quote(program) + " " + args + " 2>" + Quote(errPath) + " " +
                     (redirect.empty() ? ">/dev/null" : redirect))
            .first;
    }
    std::string err() const { return FileBytes(errPath); }
    // An import into the training set stopped in its write pass: its journal and part of
    // a record after the set.
    void LeaveStoppedImport() {
        const int fd = ::open(trn.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAppendJournal(trn, fd));
        ::close(fd);
        WriteFileBytes(trn, stored + imported.substr(0, 700));
    }
};

TEST_F(ToolsOnASet, PipesAndDevicesAreRefusedAndNothingIsWritten) {
    const std::string fifo = folder.PathOf("pipe.dsc");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        const char* program;
        std::string args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {QUILLET_CHECK_EXECUTABLE, Quote(fifo), fifo + ": is a pipe, not a file"},
        {QUILLET_EXPORT_EXECUTABLE, Quote(fifo) + " " + Quote(trn), fifo + ": is a pipe"},
        {QUILLET_EXPORT_EXECUTABLE, Quote(dsc) + " " + Quote(fifo), fifo + ": is a pipe"},
        {QUILLET_EXPORT_EXECUTABLE, Quote(dsc) + " /dev/zero", "/dev/zero: is a device"},
        {QUILLET_IMPORT_EXECUTABLE, Quote(fifo) + " " + Quote(csv), fifo + ": is a pipe"},
        {QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " " + Quote(fifo), fifo + ": is a pipe"},
        {QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " /dev/zero", "/dev/zero: is a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run(c.program, c.args), 2);
        EXPECT_NE(err().find(c.message), std::string::npos) << err();
    }
    // A pipe in place of a set file: the check reads both sets, the import writes one.
    fs::remove(trn);
    ASSERT_EQ(::mkfifo(trn.c_str(), 0644), 0);
    EXPECT_EQ(Run(QUILLET_CHECK_EXECUTABLE, Quote(dsc)), 2);
    EXPECT_NE(err().find(trn + ": is a pipe"), std::string::npos) << err();
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " " + Quote(csv)), 2);
    EXPECT_NE(err().find(trn + ": is a pipe"), std::string::npos) << err();
}

TEST_F(ToolsOnASet, AnEndlessLineOrAHugeCellIsRefusedAndABadCellQuotedShort) {
    // The standard input without a line break: refused before it fills the disk.
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " - </dev/zero"), 2);
    EXPECT_NE(err().find("standard input: a line is longer than 16 MiB"), std::string::npos)
        << err();
    // A cell of 2 MiB, in quotes across lines, in a file.
    std::string cell = "\"";
    for (int i = 0; i < 2048; ++i)
        cell += std::string(1023, 'y') + "\n";
    WriteFileBytes(csv, "Heated,assessment\nno,-\n" + cell + "\",+\n");
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " " + Quote(csv)), 2);
    EXPECT_NE(err().find(csv + ": row 3 is longer than 16 MiB or has a cell longer than 1 MiB"),
              std::string::npos)
        << err();
    EXPECT_EQ(FileBytes(trn), stored);
    // The same when the table is to define a new set: nothing is created.
    const std::string fresh = folder.PathOf("fresh.dsc");
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, "--define " + Quote(fresh) + " " + Quote(csv)), 2);
    EXPECT_NE(err().find("row 3 is longer than 16 MiB"), std::string::npos) << err();
    EXPECT_FALSE(fs::exists(fresh));

    // A bad cell of 100 characters is quoted by its first 60.
    const std::string long_ = std::string(59, 'x') + "\xc3\xa9" + std::string(40, 'z');
    WriteFileBytes(csv, "Heated,assessment\n" + long_ + ",-\n");
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " " + Quote(csv)), 1);
    EXPECT_NE(err().find("\"" + std::string(59, 'x') + "\xc3\xa9\"... (101 bytes) is not a value"),
              std::string::npos)
        << err();
    EXPECT_EQ(QuotedCell("short \"one\""), "\"short \\\"one\\\"\"");
}

TEST_F(ToolsOnASet, ReportsThatCannotBeWrittenAndOutputsOverTheSet) {
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " " + Quote(csv), ">/dev/full"), 2);
    EXPECT_NE(err().find("the standard output could not be written"), std::string::npos) << err();
    WriteFileBytes(trn, stored);

    // The table never goes over a file of the set, whether that file exists or not.
    WriteFileBytes(exp, imported);
    for (const std::string& output : {trn, exp, dsc, folder.PathOf("./run1.trn")}) {
        SCOPED_TRACE(output);
        EXPECT_EQ(Run(QUILLET_EXPORT_EXECUTABLE,
                      "-o " + Quote(output) + " " + Quote(dsc) + " " + Quote(exp)),
                  2);
        EXPECT_NE(err().find("is a file of the set; it is not overwritten"), std::string::npos)
            << err();
    }
    fs::remove(trn);
    EXPECT_EQ(
        Run(QUILLET_EXPORT_EXECUTABLE, "-o " + Quote(trn) + " " + Quote(dsc) + " " + Quote(exp)),
        2);
    EXPECT_FALSE(fs::exists(trn));
    EXPECT_EQ(FileBytes(exp), imported);
}

TEST_F(ToolsOnASet, AStoppedImportIsReadAroundByReadersAndUndoneByTheNextImport) {
    LeaveStoppedImport();
    const std::string before = FileBytes(trn);

    // The check and the export write nothing: they read the set as it was before the
    // import, and say what they leave out.
    EXPECT_EQ(Run(QUILLET_CHECK_EXECUTABLE, Quote(dsc), ">" + Quote(folder.PathOf("report"))), 1);
    const std::string report = FileBytes(folder.PathOf("report"));
    EXPECT_NE(report.find("training set " + trn +
                          ": 1 description, and an import under way or interrupted: the 700 "
                          "bytes it has added are not read"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Not clean: 1 unfinished import."), std::string::npos) << report;
    const std::string table = folder.PathOf("out.csv");
    EXPECT_EQ(
        Run(QUILLET_EXPORT_EXECUTABLE, "-o " + Quote(table) + " " + Quote(dsc) + " " + Quote(trn)),
        1);
    EXPECT_EQ(FileBytes(table), "Heated,assessment\r\nYES,positive\r\n");
    EXPECT_NE(err().find(trn + ": note: an import into it is under way or was interrupted; "
                               "the 700 bytes it has added are not read"),
              std::string::npos)
        << err();
    EXPECT_EQ(FileBytes(trn), before);
    EXPECT_TRUE(fs::exists(JournalPath(trn)));

    // The next import takes it back first, and tells.
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " " + Quote(csv)), 0);
    EXPECT_EQ(err(), "quillet-import: " + trn +
                         ": an import into it was interrupted and has been undone (700 bytes it "
                         "had added were removed)\n");
    EXPECT_EQ(FileBytes(trn), stored + imported);
    EXPECT_FALSE(fs::exists(JournalPath(trn)));

    // A cut-off record with no journal: the import cuts it before it appends.
    WriteFileBytes(trn, stored + std::string(464, 'q'));
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " " + Quote(csv)), 0);
    EXPECT_EQ(err(), "quillet-import: " + trn +
                         ": 464 bytes of a cut-off description at its end were removed\n");
    EXPECT_EQ(FileBytes(trn), stored + imported);

    // A journal that cannot be made (here a folder stands at the name it is made
    // under): the import adds nothing rather than rows it could not take back.
    fs::create_directory(JournalPath(trn) + "-new");
    EXPECT_EQ(Run(QUILLET_IMPORT_EXECUTABLE, Quote(dsc) + " " + Quote(csv)), 2);
    EXPECT_NE(err().find("its journal " + JournalPath(trn) + " cannot be made"), std::string::npos)
        << err();
    EXPECT_EQ(FileBytes(trn), stored + imported);
    EXPECT_FALSE(fs::exists(JournalPath(trn)));
}

} // namespace
} // namespace quillet
