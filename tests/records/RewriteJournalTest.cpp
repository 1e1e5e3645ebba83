// The journal of an in-place rewrite: a program stopped after any write of a deletion
// from a set with a second name leaves, once the next program has taken the set's
// lock, the old records or the new ones, whole under both names.

#include "support/RecordFiles.h"
#include "support/StoppedRewrite.h"
#include "support/TempFolder.h"

#include "records/ExperimentRecord.h"
#include "records/File.h"
#include "records/FileLock.h"
#include "records/RewriteJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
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

constexpr int kRecords = 3000; // a few blocks of every copy
constexpr int kDeleted = 1700;

std::vector<ExperimentRecord> Numbered(int count) {
    std::vector<ExperimentRecord> records;
    for (int k = 0; k < count; ++k) {
        ExperimentRecord record = MakeRecord({"001"});
        record.cells[99].reserved = k; // tells every record apart
        records.push_back(record);
    }
    return records;
}

int g_writes = 0;
int g_stopAt = 0;

// Counts writes; ends the process, as a kill would, at the write numbered g_stopAt.
bool CountWrite(int) {
    if (++g_writes == g_stopAt)
        ::_exit(3);
    return true;
}

struct CountingWrites {
    WriteCall former = ReplaceWriteCallForTesting(&CountWrite);
    ~CountingWrites() { ReplaceWriteCallForTesting(former); }
};

std::set<std::string> JournalNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (IsRewriteJournalName(entry.path().filename().string()))
            names.insert(entry.path().filename().string());
    return names;
}

TEST(RewriteJournal, AHardLinkedSetStoppedAfterAnyWriteOfADeletionIsWholeUnderTheNextLock) {
    const std::vector<ExperimentRecord> records = Numbered(kRecords);
    std::vector<ExperimentRecord> kept = records;
    kept.erase(kept.begin() + kDeleted);
    const std::string oldBytes = RecordsBytes(records);
    const std::string newBytes = RecordsBytes(kept);

    const auto deleteOne = [](const TempFolder& dir) {
        ExperimentRecord last{};
        return DeleteExperimentRecord(NoHistory(), dir.PathOf("run1.exp"), kDeleted,
                                      dir.PathOf(kScratchFileName), last)
            .Done();
    };
    const auto makeSet = [&](const TempFolder& dir) {
        WriteFileBytes(dir.PathOf("run1.exp"), oldBytes);
        ASSERT_EQ(::link(dir.PathOf("run1.exp").c_str(), dir.PathOf("shared.exp").c_str()), 0);
    };

    // How many writes the whole deletion makes.
    int total = 0;
    {
        TempFolder dir;
        makeSet(dir);
        CountingWrites counting;
        g_writes = 0;
        g_stopAt = 0;
        ASSERT_TRUE(deleteOne(dir));
        total = g_writes;
        ASSERT_EQ(FileBytes(dir.PathOf("shared.exp")), newBytes);
    }
    ASSERT_GT(total, 8);

    for (int stop = 1; stop <= total; ++stop) {
        SCOPED_TRACE("stopped at write " + std::to_string(stop) + " of " + std::to_string(total));
        TempFolder dir;
        makeSet(dir);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ReplaceWriteCallForTesting(&CountWrite);
            g_writes = 0;
            g_stopAt = stop;
            ::_exit(deleteOne(dir) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 3) << "the deletion ended before its last write";

        // The next program to take the lock finds the set whole; one that opens it
        // leaves no journal behind.
        FileLock lock;
        ASSERT_EQ(lock.Acquire(dir.PathOf("run1.exp"), false), FileLock::Status::Locked);
        const std::string now = FileBytes(dir.PathOf("run1.exp"));
        EXPECT_TRUE(now == oldBytes || now == newBytes)
            << now.size() / kRecordSize << " records, not the old or the new ones";
        EXPECT_EQ(FileBytes(dir.PathOf("shared.exp")), now);
        lock.Release();
        EXPECT_NE(RecoverRewrite(dir.PathOf("run1.exp")), RewriteRecovery::Failed);
        EXPECT_EQ(JournalNames(dir.Path()), std::set<std::string>{});

        // And the next deletion works on it.
        const bool done = deleteOne(dir);
        EXPECT_TRUE(done);
        EXPECT_EQ(FileBytes(dir.PathOf("shared.exp")).size() + kRecordSize, now.size());
    }
}

// A rewrite that makes a file longer gets the room first, but the file shows nothing
// of it (no size, no zero bytes) before the journal is in place: a rewrite refused
// there, or a program stopped there, leaves the old content, here under both names.
TEST(RewriteJournal, AGrowingRewriteRefusedBeforeItsJournalLeavesTheFileAsItWas) {
    for (const int before : {0, 2}) {
        SCOPED_TRACE(std::to_string(before) + " records before");
        TempFolder dir;
        const std::string path = dir.PathOf("run1.exp");
        const std::string oldBytes = RecordsBytes(Numbered(before));
        const std::string newBytes = RecordsBytes(Numbered(50));
        WriteFileBytes(path, oldBytes);
        ASSERT_EQ(::link(path.c_str(), dir.PathOf("shared.exp").c_str()), 0);
        // A folder at the journal's name takes no journal.
        fs::create_directories(fs::path(RewriteJournalPath(path)) / "in the way");

        EXPECT_FALSE(RewriteInPlace(
            path, [&](File& out) { return out.Write(newBytes.data(), newBytes.size()); }));
        const std::string now = FileBytes(path);
        EXPECT_TRUE(now == oldBytes) << now.size() << " bytes, " << oldBytes.size() << " before";
        EXPECT_TRUE(FileBytes(dir.PathOf("shared.exp")) == now);
    }
}

// What lies at the journal's name and is no complete journal for the file there is
// removed, and the file left as it is; a complete one is finished and told.
TEST(RewriteJournal, OnlyACompleteJournalForTheFileItselfIsFinished) {
    const std::string oldBytes = RecordsBytes(Numbered(3));
    const std::string newBytes = RecordsBytes(Numbered(2));
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> leave;
        bool finished;
    };
    const auto complete = [&](const TempFolder& dir) {
        ASSERT_TRUE(test::LeaveStoppedRewrite(dir.PathOf("run1.exp"), newBytes));
    };
    const Case cases[] = {
        {"a complete journal", complete, true},
        {"a journal without its closing mark",
         [&](const TempFolder& dir) {
             WriteFileBytes(RewriteJournalPath(dir.PathOf("run1.exp")), newBytes);
         },
         false},
        {"a complete journal for a file gone since",
         [&](const TempFolder& dir) {
             complete(dir);
             const std::string path = dir.PathOf("run1.exp");
             fs::remove(path);
             WriteFileBytes(path, oldBytes);
         },
         false},
        {"a symbolic link",
         [&](const TempFolder& dir) {
             WriteFileBytes(dir.PathOf("other.exp"), newBytes);
             fs::create_symlink(dir.PathOf("other.exp"),
                                RewriteJournalPath(dir.PathOf("run1.exp")));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.PathOf("run1.exp");
        WriteFileBytes(path, oldBytes);
        ASSERT_EQ(::link(path.c_str(), dir.PathOf("shared.exp").c_str()), 0);
        c.leave(dir);
        ASSERT_TRUE(HasRewriteJournal(path));

        FileLock lock;
        ASSERT_EQ(lock.Acquire(path, false), FileLock::Status::Locked);
        EXPECT_EQ(lock.FinishedRewrite(), c.finished);
        EXPECT_EQ(FileBytes(path), c.finished ? newBytes : oldBytes);
        EXPECT_FALSE(HasRewriteJournal(path));
        if (fs::exists(dir.PathOf("other.exp"))) {
            EXPECT_EQ(FileBytes(dir.PathOf("other.exp")), newBytes);
        }
    }
}

} // namespace
} // namespace quillet
