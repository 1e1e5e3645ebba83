#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/ExperimentRecord.h"
#include "records/SetJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::FileBytes;
using test::MakeRecord;
using test::RecordsBytes;
using test::TempFolder;
using test::WriteFileBytes;

std::vector<ExperimentRecord> Records(int n, const char* code) {
    return std::vector<ExperimentRecord>(static_cast<std::size_t>(n), MakeRecord({code}, 3));
}

// A journaled append that is stopped after writing (a child that ends without
// committing, as a killed import does), leaving its records and its journal.
void StoppedImport(const std::string& path, int records, std::size_t strayBytes = 0) {
    const pid_t child = ::fork();
    if (child == 0) {
        ExperimentAppend append;
        if (append.Begin(path, ExperimentAppend::Journal::Yes) != IoStatus::Ok)
            ::_exit(1);
        const std::vector<ExperimentRecord> block = Records(records, "011");
        if (!append.Write(block))
            ::_exit(1);
        // Half a record more, as a write cut short by the kill leaves it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        const std::string half(strayBytes, 'x');
        if (fd < 0 || ::write(fd, half.data(), half.size()) < 0)
            ::_exit(1);
        ::_exit(0); // no destructor runs: nothing is taken back
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SetJournal, AStoppedImportIsTakenBackByTheNextWriterAndSkippedByReaders) {
    TempFolder folder;
    const std::string path = folder.PathOf("run1.trn");
    const std::string before = RecordsBytes(Records(3, "021"));
    WriteFileBytes(path, before);
    StoppedImport(path, 5, 464);
    ASSERT_TRUE(fs::exists(JournalPath(path)));
    EXPECT_EQ(fs::path(JournalPath(path)).filename(), ".run1.trn.quillet-journal");
    EXPECT_TRUE(IsJournalName(".run1.trn.quillet-journal"));

    // A reader sees only the records that were there before the import.
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        const FinishedPart part = FinishedPartOf(path, fd);
        ::close(fd);
        EXPECT_TRUE(part.interrupted);
        EXPECT_EQ(part.size, static_cast<std::int64_t>(before.size()));
        EXPECT_EQ(part.unfinishedBytes, 5 * kRecordSize + 464);
    }

    // The next append cuts the set back to its noted size first, and says so.
    SetRecovery recovery;
    const ExperimentRecord next = MakeRecord({"031"}, 2);
    ASSERT_EQ(AppendExperimentRecord(NoHistory(), path, next, &recovery), IoStatus::Ok);
    EXPECT_TRUE(recovery.importUndone);
    EXPECT_EQ(recovery.importBytesRemoved, 5 * kRecordSize + 464);
    EXPECT_EQ(recovery.strayBytesRemoved, 0);
    EXPECT_EQ(FileBytes(path), before + RecordsBytes({next}));
    EXPECT_FALSE(fs::exists(JournalPath(path)));

    // Every other writer does the same before it writes.
    StoppedImport(path, 2);
    ExperimentRecord last;
    const DeleteResult deleted =
        DeleteExperimentRecord(NoHistory(), path, 0, folder.PathOf(kScratchFileName), last);
    ASSERT_TRUE(deleted.Done());
    EXPECT_EQ(FileBytes(path), RecordsBytes(Records(2, "021")) + RecordsBytes({next}));
    EXPECT_FALSE(fs::exists(JournalPath(path)));
}

TEST(SetJournal, ACutOffRecordIsCutBeforeAnyAppend) {
    TempFolder folder;
    const std::string path = folder.PathOf("run1.exp");
    const std::string whole = RecordsBytes(Records(2, "011"));
    const ExperimentRecord added = MakeRecord({"021"});
    // Each road that appends: one record, a stored line that is no longer found, and a
    // journaled append.
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(road);
        WriteFileBytes(path, whole + std::string(464, 'z'));
        SetRecovery recovery;
        if (road == 0) {
            ASSERT_EQ(AppendExperimentRecord(NoHistory(), path, added, &recovery), IoStatus::Ok);
        } else if (road == 1) {
            int line = 7;
            const ExperimentRecord gone = MakeRecord({"099"});
            ASSERT_EQ(StoreOpenedRecord(NoHistory(), path, line, &gone, added, &recovery),
                      IoStatus::Ok);
            EXPECT_EQ(line, 2);
        } else {
            ExperimentAppend append;
            ASSERT_EQ(append.Begin(path, ExperimentAppend::Journal::Yes), IoStatus::Ok);
            recovery = append.Recovery();
            EXPECT_EQ(append.FormerSize(), static_cast<std::int64_t>(whole.size()));
            ASSERT_TRUE(append.Write(std::span(&added, 1)));
            ASSERT_EQ(append.Commit(NoHistory()), IoStatus::Ok);
        }
        EXPECT_EQ(recovery.strayBytesRemoved, 464);
        EXPECT_FALSE(recovery.importUndone);
        EXPECT_EQ(FileBytes(path), whole + RecordsBytes({added}));
        EXPECT_FALSE(fs::exists(JournalPath(path)));
    }
}

TEST(SetJournal, AJournalThatFitsNoFileGoesAndOneThatCannotBeReadStopsWriters) {
    TempFolder folder;
    const std::string path = folder.PathOf("run1.trn");
    const std::string held = RecordsBytes(Records(4, "011"));
    WriteFileBytes(path, held);

    // Noted for another file that had the name (a set replaced since): nothing is cut.
    WriteFileBytes(JournalPath(path), "quillet-journal 1\nappend 0 1 1\n");
    SetRecovery recovery = RecoverSet(path, false, FileLock::kWait);
    EXPECT_EQ(recovery.outcome, SetRecovery::Outcome::Nothing);
    EXPECT_EQ(FileBytes(path), held);
    EXPECT_FALSE(fs::exists(JournalPath(path)));

    // Not a journal of this program: no writer touches the set.
    for (const std::string& bytes : {std::string("quillet-journal 1\nappend 12\n"),
                                     std::string("rm -rf /\n"), std::string(5000, 'j')}) {
        SCOPED_TRACE(bytes.substr(0, 30));
        WriteFileBytes(JournalPath(path), bytes);
        recovery = {};
        EXPECT_EQ(AppendExperimentRecord(NoHistory(), path, MakeRecord({"021"}), &recovery),
                  IoStatus::WriteFailed);
        EXPECT_EQ(recovery.outcome, SetRecovery::Outcome::Failed);
        EXPECT_EQ(recovery.journalPath, JournalPath(path));
        EXPECT_EQ(OverwriteExperimentRecord(NoHistory(), path, 0, MakeRecord({"021"})),
                  IoStatus::WriteFailed);
        EXPECT_EQ(FileBytes(path), held);
        const int fd = ::open(path.c_str(), O_RDONLY);
        const FinishedPart part = FinishedPartOf(path, fd);
        ::close(fd);
        EXPECT_TRUE(part.unreadable);
        EXPECT_EQ(part.size, static_cast<std::int64_t>(held.size()));
    }
    // A journal that is a link is not followed.
    fs::remove(JournalPath(path));
    fs::create_symlink(path, JournalPath(path));
    EXPECT_EQ(RecoverSet(path, false, FileLock::kWait).outcome, SetRecovery::Outcome::Failed);
    EXPECT_EQ(FileBytes(path), held);
}

TEST(SetJournal, AnAppendThatFailsOrIsCommittedLeavesNoJournal) {
    TempFolder folder;
    const std::string path = folder.PathOf("run1.trn");
    const std::string held = RecordsBytes(Records(1, "011"));
    WriteFileBytes(path, held);
    const std::vector<ExperimentRecord> block = Records(3, "021");
    {
        ExperimentAppend append;
        ASSERT_EQ(append.Begin(path, ExperimentAppend::Journal::Yes), IoStatus::Ok);
        EXPECT_TRUE(fs::exists(JournalPath(path)));
        ASSERT_TRUE(append.Write(block));
        append.Abandon();
    }
    EXPECT_EQ(FileBytes(path), held);
    EXPECT_FALSE(fs::exists(JournalPath(path)));
    {
        ExperimentAppend append;
        ASSERT_EQ(append.Begin(path, ExperimentAppend::Journal::Yes), IoStatus::Ok);
        ASSERT_TRUE(append.Write(block));
        ASSERT_EQ(append.Commit(NoHistory()), IoStatus::Ok);
    }
    EXPECT_EQ(FileBytes(path), held + RecordsBytes(block));
    EXPECT_FALSE(fs::exists(JournalPath(path)));
    // Only the journal's own names are left in the folder: nothing else was made.
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(entry.path().filename(), "run1.trn");
}

} // namespace
} // namespace quillet
