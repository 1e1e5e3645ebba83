// What a program stopped part-way left at a set file (a cut-off record, an import
// half done) meets the window: it is taken back before the file is listed or written,
// and the user is told.

#include "ComposeFixture.h"

#include "forms/Messages.h"
#include "records/SetJournal.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

class InterruptedWork : public ComposeFixture {
protected:
    // Leaves a journal of an import into path after its present size, as an import
    // killed in its write pass does, with the records it had written after it.
    void LeaveStoppedImport(const fs::path& path, const std::string& added) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAppendJournal(path.string(), fd));
        ASSERT_EQ(::pwrite(fd, added.data(), added.size(), static_cast<off_t>(fs::file_size(path))),
                  static_cast<ssize_t>(added.size()));
        ::close(fd);
    }
};

TEST_F(InterruptedWork, CompleteCutsACutOffRecordAndStoresAfterTheLastWholeOne) {
    const ExperimentRecord first = MakeRecord({"001"}, kPositive);
    WriteRecords(trn, {first});
    test::WriteFileBytes(trn, FileBytes(trn) + std::string(464, '\x7f'));
    OpenSetIn(ids::kTraining);
    Pick(0, 0);
    platform.Click(ids::kNegative);
    NewMessages();

    platform.Click(ids::kComplete);

    EXPECT_EQ(NewMessages(), Strings{messages::CutOffRemoved(state.currentPath, 464)});
    ASSERT_EQ(fs::file_size(trn), 2 * 1200u);
    const auto records = ReadRecords(trn);
    ExpectStored(records[0], {"001"}, kPositive);
    ExpectStored(records[1], {"000"}, kNegative);
    EXPECT_EQ(Listing(), "1)   001,  POSITIVE\r\n2)   000,  NEGATIVE\r\n");

    // The Complete can be undone as any other: it wrote the record after the cut.
    platform.Command(ids::kUndo);
    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(fs::file_size(trn), 1200u);

    // Bytes a stopped program left after the history wrote the file: Redo cuts them and
    // then finds the file changed, so nothing is written after them.
    test::WriteFileBytes(trn, FileBytes(trn) + std::string(100, '\x01'));
    platform.Command(ids::kRedo);
    EXPECT_EQ(NewMessages(), (Strings{messages::CutOffRemoved(state.currentPath, 100),
                                      messages::ChangedSince(state.currentPath, false)}));
    EXPECT_EQ(fs::file_size(trn), 1200u);
    ExpectStored(ReadRecords(trn)[0], {"001"}, kPositive);
}

TEST_F(InterruptedWork, OpenTakesBackAStoppedImportAndTellsTheUser) {
    const ExperimentRecord first = MakeRecord({"001"}, kPositive);
    WriteRecords(trn, {first});
    LeaveStoppedImport(trn, test::RecordsBytes({MakeRecord({"000"}, kNegative)}) + "xyz");
    WriteRecords(exp, {MakeRecord({"010"})});
    LeaveStoppedImport(exp, std::string(5000, 'e'));

    OpenSetIn(ids::kTraining);

    EXPECT_EQ(NewMessages(), (Strings{messages::ImportUndone(state.trnPath),
                                      messages::ImportUndone(state.expPath)}));
    EXPECT_EQ(ReadRecords(trn).size(), 1u);
    EXPECT_EQ(fs::file_size(trn), 1200u);
    EXPECT_EQ(fs::file_size(exp), 1200u);
    EXPECT_FALSE(fs::exists(JournalPath(trn.string())));
    EXPECT_FALSE(fs::exists(JournalPath(exp.string())));
    EXPECT_EQ(Listing(), "1)   001,  POSITIVE\r\n");

    // An import stopped while the set is open is taken back at the next refresh.
    LeaveStoppedImport(trn, std::string(2400, 't'));
    platform.Click(ids::kTraining);
    platform.Click(ids::kTraining);
    EXPECT_EQ(NewMessages(), Strings{messages::ImportUndone(state.trnPath)});
    EXPECT_EQ(fs::file_size(trn), 1200u);
}

TEST_F(InterruptedWork, DeleteAllTakesBackAStoppedImportFirstAndUndoBringsBackOnlyTheSet) {
    WriteRecords(trn, {MakeRecord({"001"}, kPositive), MakeRecord({"000"}, kNegative)});
    const std::string held = FileBytes(trn);
    OpenSetIn(ids::kTraining);
    LeaveStoppedImport(trn, std::string(3000, 'i'));
    NewMessages();
    platform.QueueAnswer(Answer::Ok);

    platform.Click(ids::kDeleteAllLines);

    EXPECT_EQ(NewMessages(), (Strings{messages::kDeleteAllLinesQuestion,
                                      messages::ImportUndone(state.currentPath)}));
    EXPECT_EQ(fs::file_size(trn), 0u);
    platform.Command(ids::kUndo);
    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(FileBytes(trn), held);
}

TEST_F(InterruptedWork, AJournalThatCannotBeReadKeepsTheSetUnwritten) {
    WriteRecords(trn, {MakeRecord({"001"}, kPositive)});
    OpenSetIn(ids::kTraining);
    test::WriteFileBytes(JournalPath(trn.string()), "not a journal\n");
    Pick(0, 0);
    platform.Click(ids::kNegative);
    NewMessages();

    platform.Click(ids::kComplete);

    EXPECT_EQ(NewMessages(), Strings{messages::JournalUnreadable(state.currentPath,
                                                                 JournalPath(state.currentPath))});
    EXPECT_EQ(fs::file_size(trn), 1200u);
    // The description stays in the list for when the file can be written.
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"000", "NEGATIVE"}));
}

} // namespace
} // namespace quillet::testing
