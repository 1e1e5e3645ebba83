// The lock that keeps two programs from interleaving their changes to one file, and
// the locked append of experiment records.

#include "support/LockWait.h"
#include "support/Processes.h"
#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/ExperimentRecord.h"
#include "records/File.h"
#include "records/FileLock.h"
#include "records/ParameterRecord.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FileBytes;
using test::MakeRecord;
using test::ProcessGroup;
using test::RecordsBytes;
using test::TempFolder;
using test::WriteFileBytes;

constexpr auto kShortWait = std::chrono::milliseconds(100);

// A record told apart by a number below 2500: the codes of cells 0 and 1.
ExperimentRecord Numbered(int n) {
    ExperimentRecord record;
    ResetExperimentRecord(record);
    const char symbols[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    const char first[] = {'0', '0', symbols[n % 50], '\0'};
    const char second[] = {'0', '1', symbols[n / 50 % 50], '\0'};
    std::memcpy(record.cells[0].code, first, 4);
    std::memcpy(record.cells[1].code, second, 4);
    return record;
}

// The numbers of the records of a file; -1 for a record that is no numbered record
// (torn, or two records mixed).
std::vector<int> NumbersIn(const std::string& path) {
    const std::string bytes = FileBytes(path);
    std::vector<int> numbers;
    for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        int found = -1;
        for (int n = 0; n < 2500 && found < 0; ++n) {
            const ExperimentRecord record = Numbered(n);
            if (std::memcmp(bytes.data() + at, &record, sizeof record) == 0)
                found = n;
        }
        numbers.push_back(found);
    }
    return numbers;
}

TEST(FileLock, OneHolderAtATimeAndTheOtherIsToldBusy) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    WriteFileBytes(path, "kept");
    FileLock first;
    ASSERT_EQ(first.Acquire(path, false), FileLock::Status::Locked);
    EXPECT_TRUE(first.Names(path));
    // A second holder, even in the same process, waits and gives up.
    FileLock second;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Acquire(path, false, kShortWait), FileLock::Status::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kShortWait);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(second.Acquire(path, false, kShortWait), FileLock::Status::Locked);
    // Taking the lock never changes the file.
    EXPECT_EQ(FileBytes(path), "kept");
}

TEST(FileLock, WhatCannotBeLocked) {
    TempFolder dir;
    FileLock lock;
    EXPECT_EQ(lock.Acquire(dir.PathOf("missing.exp"), false), FileLock::Status::Missing);
    EXPECT_FALSE(fs::exists(dir.PathOf("missing.exp")));
    EXPECT_EQ(lock.Acquire(dir.Path().string(), false), FileLock::Status::OpenFailed);
    EXPECT_EQ(lock.Acquire("", true), FileLock::Status::OpenFailed);
    ASSERT_EQ(::mkfifo(dir.PathOf("pipe").c_str(), 0600), 0);
    EXPECT_EQ(lock.Acquire(dir.PathOf("pipe"), false), FileLock::Status::OpenFailed);
    EXPECT_EQ(lock.Acquire(dir.PathOf("no-such-folder/run1.exp"), true),
              FileLock::Status::OpenFailed);
    // Asked to, it creates the file, empty.
    EXPECT_EQ(lock.Acquire(dir.PathOf("new.exp"), true), FileLock::Status::Locked);
    EXPECT_EQ(FileBytes(dir.PathOf("new.exp")), "");
}

// A writer that fails names the file it failed on and the system's reason: with several
// files, the one that failed; a file in use is no failure of the system.
TEST(IoResult, NamesTheFileThatFailedAndTheSystemsReason) {
    const test::LockWait shortWait(kShortWait);
    TempFolder dir;
    const std::string set = dir.PathOf("run1.exp");
    WriteFileBytes(set, RecordsBytes({Numbered(0)}));
    WriteFileBytes(dir.PathOf("plain"), "kept");
    const std::string inMissingFolder = dir.PathOf("no-such-folder/run1.trn");
    const std::string underAFile = dir.PathOf("plain/set.dsc");
    FileLock other;
    ASSERT_EQ(other.Acquire(set, false), FileLock::Status::Locked);

    struct Case {
        const char* what;
        std::function<IoResult()> write;
        IoStatus status;
        std::string path;
        int error;
    };
    const std::vector<std::string> both = {dir.PathOf("free.exp"), inMissingFolder};
    const std::vector<Case> cases = {
        {"a missing folder",
         [&] { return AppendExperimentRecord(NoHistory(), inMissingFolder, Numbered(1)); },
         IoStatus::OpenFailed, inMissingFolder, ENOENT},
        {"a file for a folder", [&] { return CreateEmptyDescriptionFile(NoHistory(), underAFile); },
         IoStatus::OpenFailed, underAFile, ENOTDIR},
        {"the second of two files",
         [&] {
             std::size_t failed = 0;
             return EmptyExperimentFiles(NoHistory(), both, failed);
         },
         IoStatus::OpenFailed, inMissingFolder, ENOENT},
        {"a set in use",
         [&] { return OverwriteExperimentRecord(NoHistory(), set, 0, Numbered(2)); },
         IoStatus::Busy, set, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IoResult result = c.write();
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.path, c.path);
        EXPECT_EQ(result.error, c.error) << std::strerror(result.error);
    }
    EXPECT_EQ(FileBytes(set), RecordsBytes({Numbered(0)}));
    other.Release();
    const IoResult done = OverwriteExperimentRecord(NoHistory(), set, 0, Numbered(2));
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(done.path, "");
}

// A holder replaces the file by renaming a new one over it while another program
// waits for the lock of the old one: the waiter ends up holding the new file.
TEST(FileLock, AWaiterFollowsAFileReplacedByRenaming) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    WriteFileBytes(path, "old");
    FileLock holder;
    ASSERT_EQ(holder.Acquire(path, false), FileLock::Status::Locked);

    std::thread waiter([&] {
        FileLock lock;
        const FileLock::Status status = lock.Acquire(path, false);
        // What this holder reads through the path is the file it holds.
        EXPECT_EQ(status, FileLock::Status::Locked);
        EXPECT_TRUE(lock.Names(path));
        EXPECT_EQ(FileBytes(path), "new");
    });
    std::this_thread::sleep_for(50ms);
    WriteFileBytes(dir.PathOf("fresh"), "new");
    fs::rename(dir.PathOf("fresh"), path);
    EXPECT_FALSE(holder.Names(path));
    holder.Release();
    waiter.join();
}

// Two programs append at once, record by record and in batches: every record lands
// whole, none is lost, and each batch stays together.
TEST(AppendExperimentRecords, TwoProgramsAtOnceLoseNothing) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    WriteFileBytes(path, RecordsBytes({Numbered(0)}));
    constexpr int kEach = 200;
    ProcessGroup programs;
    programs.Spawn([&] {
        for (int n = 1; n <= kEach; ++n)
            if (AppendExperimentRecord(NoHistory(), path, Numbered(n)) != IoStatus::Ok)
                return 1;
        return 0;
    });
    programs.Spawn([&] {
        for (int n = 1000; n < 1000 + kEach; n += 4) {
            const std::vector<ExperimentRecord> batch = {Numbered(n), Numbered(n + 1),
                                                         Numbered(n + 2), Numbered(n + 3)};
            if (AppendExperimentRecords(NoHistory(), path, batch) != IoStatus::Ok)
                return 1;
        }
        return 0;
    });
    programs.Start();
    std::string report;
    ASSERT_TRUE(programs.Wait(report)) << report;

    const std::vector<int> numbers = NumbersIn(path);
    ASSERT_EQ(numbers.size(), 1u + 2 * kEach);
    EXPECT_EQ(numbers[0], 0);
    std::set<int> seen(numbers.begin(), numbers.end());
    EXPECT_EQ(seen.count(-1), 0u) << "a record was torn or mixed";
    EXPECT_EQ(seen.size(), numbers.size());
    int lastSingle = 0;
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] < 1000) {
            EXPECT_GT(numbers[i], lastSingle) << "out of order at " << i;
            lastSingle = numbers[i];
        } else if (numbers[i] % 4 == 0) {
            ASSERT_LT(i + 3, numbers.size());
            for (int k = 1; k < 4; ++k)
                EXPECT_EQ(numbers[i + k], numbers[i] + k) << "a batch was split at " << i;
        }
    }
}

// The wait is a setting: milliseconds up to a minute; anything else is the usual wait.
TEST(FileLock, TheWaitSetting) {
    const struct {
        const char* value;
        std::chrono::milliseconds wait;
    } cases[] = {
        {nullptr, FileLock::kWait},
        {"", FileLock::kWait},
        {"0", 0ms},
        {"150", 150ms},
        {"60000", 60000ms},
        {"60001", FileLock::kWait},
        {"99999999999999999999", FileLock::kWait},
        {"-5", FileLock::kWait},
        {"1.5", FileLock::kWait},
        {" 100", FileLock::kWait},
        {"100ms", FileLock::kWait},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileLock::WaitSetting(c.value), c.wait) << (c.value ? c.value : "(none)");
}

// The one test that waits out the real wait of three seconds.
TEST(AppendExperimentRecords, WaitsForAHolderAndIsBusyAfterTheWait) {
    const test::LockWait realWait(FileLock::kWait);
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    const std::string before = RecordsBytes({Numbered(0)});
    WriteFileBytes(path, before);
    FileLock other;
    ASSERT_EQ(other.Acquire(path, false), FileLock::Status::Locked);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AppendExperimentRecord(NoHistory(), path, Numbered(1)), IoStatus::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, FileLock::kWait);
    EXPECT_EQ(FileBytes(path), before);

    // A holder that lets go within the wait only delays the append.
    std::thread release([&] {
        std::this_thread::sleep_for(200ms);
        other.Release();
    });
    EXPECT_EQ(AppendExperimentRecord(NoHistory(), path, Numbered(1)), IoStatus::Ok);
    release.join();
    EXPECT_EQ(FileBytes(path), RecordsBytes({Numbered(0), Numbered(1)}));
}

// A disk that fails to store the data: the append is a failure and the file is cut
// back to its former end. Files that cannot be synced at all are not failures.
TEST(AppendExperimentRecords, AFailedSyncIsAFailedWriteAndTakesTheRecordsBack) {
    static int failure = 0;
    struct Restore {
        SyncCall former = ReplaceSyncCallForTesting([](int) {
            errno = failure;
            return -1;
        });
        ~Restore() { ReplaceSyncCallForTesting(former); }
    } restore;
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    const std::string before = RecordsBytes({Numbered(0)});
    for (const int error : {EIO, ENOSPC, EDQUOT}) {
        failure = error;
        WriteFileBytes(path, before);
        EXPECT_EQ(AppendExperimentRecords(NoHistory(), path, std::vector{Numbered(1), Numbered(2)}),
                  IoStatus::WriteFailed)
            << std::strerror(error);
        EXPECT_EQ(FileBytes(path), before) << std::strerror(error);
    }
    for (const int error : {EINVAL, EROFS, ENOTSUP}) {
        failure = error;
        WriteFileBytes(path, before);
        EXPECT_EQ(AppendExperimentRecord(NoHistory(), path, Numbered(1)), IoStatus::Ok)
            << std::strerror(error);
        EXPECT_EQ(FileBytes(path), RecordsBytes({Numbered(0), Numbered(1)}));
    }
}

// A deletion holds the set file's lock, then the scratch file's: when either is in
// use, nothing changes and the result names the file.
TEST(DeleteExperimentRecord, ASetOrScratchFileInUseChangesNothing) {
    const test::LockWait shortWait(kShortWait);
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    const std::string scratch = dir.PathOf(kScratchFileName);
    const std::string set = RecordsBytes({Numbered(0), Numbered(1)});
    for (const std::string& held : {path, scratch}) {
        WriteFileBytes(path, set);
        WriteFileBytes(scratch, "scratch");
        FileLock other;
        ASSERT_EQ(other.Acquire(held, false), FileLock::Status::Locked);
        ExperimentRecord buffer = Numbered(7);
        const DeleteResult result = DeleteExperimentRecord(NoHistory(), path, 0, scratch, buffer);
        EXPECT_EQ(result.outcome, DeleteResult::Outcome::Busy) << held;
        EXPECT_EQ(result.busyPath, held);
        EXPECT_EQ(FileBytes(path), set) << held;
        EXPECT_EQ(FileBytes(scratch), "scratch") << held;
    }
}

// The scratch file is emptied and filled with the set's records: a scratch file that
// is a link, or another name of a file, would empty that file instead (the set itself,
// the other set of the folder, any file the user may write). It is left alone, and a
// link to nothing makes no file.
TEST(DeleteExperimentRecord, AScratchFileThatIsALinkOrHasOtherNamesIsLeftAlone) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    const std::string other = dir.PathOf("run1.trn");
    const std::string set = RecordsBytes({Numbered(0), Numbered(1)});
    const std::string otherSet = RecordsBytes({Numbered(7)});
    const std::string scratch = dir.PathOf("ExperimentSet.tmp");
    const std::string nowhere = dir.PathOf("nowhere");
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"a second name of the set", [&] { fs::create_hard_link(path, scratch); }},
        {"a link to the set", [&] { fs::create_symlink(path, scratch); }},
        {"a link to the other set", [&] { fs::create_symlink(other, scratch); }},
        {"a second name of the other set", [&] { fs::create_hard_link(other, scratch); }},
        {"a link to nothing", [&] { fs::create_symlink(nowhere, scratch); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        WriteFileBytes(path, set);
        WriteFileBytes(other, otherSet);
        fs::remove(scratch);
        make();
        ExperimentRecord buffer{};
        const DeleteResult result = DeleteExperimentRecord(NoHistory(), path, 0, scratch, buffer);
        EXPECT_EQ(result.outcome, DeleteResult::Outcome::ScratchNotOwn);
        EXPECT_EQ(FileBytes(path), set);
        EXPECT_EQ(FileBytes(other), otherSet);
        EXPECT_FALSE(fs::exists(nowhere));
    }
}

// Another program deleted lines before the opened one, or changed it: the deletion
// and the store find the opened record where it is now, or leave every line alone.
TEST(OpenedRecord, IsFoundWhereItIsNowBeforeItIsDeletedOrStored) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    const std::string scratch = dir.PathOf(kScratchFileName);
    const ExperimentRecord opened = Numbered(3);
    ExperimentRecord buffer{};
    // Opened as line 3; lines 0 and 1 went since.
    WriteFileBytes(path, RecordsBytes({Numbered(2), Numbered(3), Numbered(4)}));
    DeleteResult result =
        DeleteExperimentRecord(NoHistory(), path, 3, scratch, buffer, {}, &opened);
    EXPECT_TRUE(result.Done());
    EXPECT_EQ(result.deleted, 1);
    EXPECT_EQ(NumbersIn(path), (std::vector<int>{2, 4}));
    // Gone already: nothing is deleted.
    result = DeleteExperimentRecord(NoHistory(), path, 1, scratch, buffer, {}, &opened);
    EXPECT_TRUE(result.Done());
    EXPECT_EQ(result.deleted, -1);
    EXPECT_EQ(NumbersIn(path), (std::vector<int>{2, 4}));

    // Duplicates: the nearest to where it was opened.
    WriteFileBytes(path,
                   RecordsBytes({Numbered(3), Numbered(5), Numbered(6), Numbered(3), Numbered(7)}));
    int line = 4;
    ASSERT_EQ(StoreOpenedRecord(NoHistory(), path, line, &opened, Numbered(9)), IoStatus::Ok);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(NumbersIn(path), (std::vector<int>{3, 5, 6, 9, 7}));
    // Changed or deleted by the other program, or never stored: a new line, and the
    // other program's lines stay as they are.
    WriteFileBytes(path, RecordsBytes({Numbered(5), Numbered(6)}));
    line = 1;
    ASSERT_EQ(StoreOpenedRecord(NoHistory(), path, line, &opened, Numbered(10)), IoStatus::Ok);
    EXPECT_EQ(line, 2);
    line = -1;
    ASSERT_EQ(StoreOpenedRecord(NoHistory(), path, line, nullptr, Numbered(11)), IoStatus::Ok);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(NumbersIn(path), (std::vector<int>{5, 6, 10, 11}));
}

} // namespace
} // namespace quillet
