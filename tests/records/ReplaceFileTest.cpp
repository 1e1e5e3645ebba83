// Replacing a file's content: a new file under a name of its own, synced before it
// takes the old one's place; files with several names rewritten in place.

#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/ExperimentRecord.h"
#include "records/File.h"
#include "records/FileLock.h"
#include "records/FileRestore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::FileBytes;
using test::MakeRecord;
using test::RecordsBytes;
using test::TempFolder;
using test::WriteFileBytes;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool WriteText(File& file, const std::string& text) {
    return file.Write(text.data(), text.size());
}

// A disk that reports a failure on every sync, for as long as it lives.
struct FailingDisk {
    static int Fail(int) {
        errno = EIO;
        return -1;
    }
    SyncCall former = ReplaceSyncCallForTesting(&Fail);
    ~FailingDisk() { ReplaceSyncCallForTesting(former); }
};

TEST(ReplaceFileContent, NewContentUnderTheSameNameKeepingPermissionsAndNoOtherFile) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    WriteFileBytes(path, "old content, longer than the new");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Names a fixed temporary name would have taken are a user's own files.
    WriteFileBytes(dir.PathOf("run1.exp.quillet-new"), "the user's");
    WriteFileBytes(dir.PathOf("run1.exp.tmp"), "the user's too");
    const std::set<std::string> before = Names(dir.Path());

    ASSERT_TRUE(ReplaceFileContent(path, [](File& out) { return WriteText(out, "new"); }));
    EXPECT_EQ(FileBytes(path), "new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir.Path()), before);
    EXPECT_EQ(FileBytes(dir.PathOf("run1.exp.quillet-new")), "the user's");
    EXPECT_EQ(FileBytes(dir.PathOf("run1.exp.tmp")), "the user's too");
}

// Every name of a file with several keeps seeing its content: it is rewritten in
// place, after prepareInPlace (the deletion's scratch copy) has said yes.
TEST(ReplaceFileContent, AFileWithSeveralNamesIsRewrittenInPlace) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    const std::string other = dir.PathOf("shared.exp");
    WriteFileBytes(path, "old content, longer than the new");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    bool prepared = false;
    ASSERT_TRUE(ReplaceFileContent(
        path, [](File& out) { return WriteText(out, "new"); }, [&] { return prepared = true; }));
    EXPECT_TRUE(prepared);
    EXPECT_EQ(FileBytes(path), "new");
    EXPECT_EQ(FileBytes(other), "new");
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"run1.exp", "shared.exp"}));

    // A refusal of the preparation leaves the file alone.
    EXPECT_FALSE(ReplaceFileContent(
        path, [](File& out) { return WriteText(out, "newer"); }, [] { return false; }));
    EXPECT_EQ(FileBytes(other), "new");
}

// Deleting a record of a set that has a second name: both names lose the record,
// and the scratch file holds the copy.
TEST(ReplaceFileContent, DeletingFromAHardLinkedSetChangesEveryName) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    const std::string other = dir.PathOf("backup.exp");
    const auto a = MakeRecord({"000"});
    const auto b = MakeRecord({"011"});
    const auto c = MakeRecord({"023"});
    WriteFileBytes(path, RecordsBytes({a, b, c}));
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    ExperimentRecord buffer{};
    const DeleteResult result =
        DeleteExperimentRecord(NoHistory(), path, 1, dir.PathOf(kScratchFileName), buffer);
    ASSERT_TRUE(result.Done());
    EXPECT_EQ(FileBytes(path), RecordsBytes({a, c}));
    EXPECT_EQ(FileBytes(other), RecordsBytes({a, c}));
    EXPECT_EQ(FileBytes(dir.PathOf(kScratchFileName)), "");
}

// A disk that fails to sync: the replacement is a failure, the old content is whole
// and no new file is left behind, whichever way the file was to be rewritten.
TEST(ReplaceFileContent, AFailedSyncLeavesTheOldContentAndNoNewFile) {
    TempFolder dir;
    const std::string path = dir.PathOf("run1.exp");
    WriteFileBytes(path, "old");
    const std::set<std::string> before = Names(dir.Path());
    FailingDisk disk;
    EXPECT_FALSE(ReplaceFileContent(path, [](File& out) { return WriteText(out, "new"); }));
    EXPECT_EQ(FileBytes(path), "old");
    EXPECT_EQ(Names(dir.Path()), before);

    // In place, the preparation's own sync fails first: nothing is written.
    ASSERT_EQ(::link(path.c_str(), dir.PathOf("other").c_str()), 0);
    File scratch;
    ASSERT_TRUE(scratch.Open(dir.PathOf("scratch"), OpenMode::WriteTruncate));
    EXPECT_FALSE(ReplaceFileContent(
        path, [](File& out) { return WriteText(out, "new"); }, [&] { return scratch.Sync(); }));
    EXPECT_EQ(FileBytes(path), "old");
}

// A backup is made only under a name no file has: a leftover under the name (a second
// name of the set, a link to it, a file) is never written through, and the set keeps
// its records.
TEST(KeepFileContent, ANameThatIsTakenIsNeverWrittenThrough) {
    TempFolder dir;
    const std::string set = dir.PathOf("run1.exp");
    const std::string records = RecordsBytes({MakeRecord({"000"}), MakeRecord({"011"})});
    const std::string taken = NewBackupName(set);
    const std::vector<std::pair<const char*, void (*)(const std::string&, const std::string&)>>
        leftovers = {
            {"a second name of the set",
             [](const std::string& from, const std::string& to) {
                 fs::create_hard_link(from, to);
             }},
            {"a link to the set",
             [](const std::string& from, const std::string& to) { fs::create_symlink(from, to); }},
            {"a file", [](const std::string&, const std::string& to) { WriteFileBytes(to, "x"); }},
        };
    for (const auto& [what, make] : leftovers) {
        SCOPED_TRACE(what);
        WriteFileBytes(set, records);
        fs::remove(taken);
        make(set, taken);
        for (const bool mayLink : {true, false})
            EXPECT_FALSE(KeepFileContent(set, taken, mayLink));
        EXPECT_FALSE(CopyFileContent(set, taken));
        EXPECT_EQ(FileBytes(set), records);
    }
    // Each name is new: a run never gives one twice.
    EXPECT_NE(NewBackupName(set), NewBackupName(set));
}

// What a killed run leaves beside a set is removed when the set is opened, and only
// that: a backup of a run that is gone (this run's own are kept), and the new content
// of a rewrite that was stopped, never while a rewrite runs, never a link or a file
// with other names, never a file of the user's that looks like one.
TEST(RemoveLeftovers, TakesWhatGoneRunsLeftAndNothingElse) {
    TempFolder dir;
    const std::string set = dir.PathOf("run1.exp");
    const std::string other = dir.PathOf("run1.trn");
    WriteFileBytes(set, RecordsBytes({MakeRecord({"000"})}));
    WriteFileBytes(other, "");
    const std::string own = fs::path(NewBackupName(set)).filename().string();
    const std::string pid = std::to_string(::getpid());
    const std::string gone = ".run1.exp.quillet-undo-" + pid + "-1-1";
    const std::string older = ".run1.trn.quillet-undo-999999999-3";
    const std::string stopped = ".run1.exp.quillet-new-Ab12Cd";
    for (const std::string& name : {own, gone, older, stopped})
        WriteFileBytes(dir.PathOf(name), "kept");
    const std::string linked = ".run1.exp.quillet-new-Xy34Zw";          // a second name of the set
    const std::string symlinked = ".run1.trn.quillet-undo-999999999-4"; // a link
    fs::create_hard_link(set, dir.PathOf(linked));
    fs::create_symlink(set, dir.PathOf(symlinked));
    const std::set<std::string> users = {"run1.exp.backup", "run1.exp.Ab12Cd",
                                         ".run2.exp.quillet-undo-" + pid + "-1-1",
                                         ".run1.exp.quillet-new-short"};
    for (const std::string& name : users)
        WriteFileBytes(dir.PathOf(name), "the user's");

    {
        // A rewrite of the set runs: its new content is not left over.
        FileLock rewriting;
        ASSERT_EQ(rewriting.Acquire(set, false), FileLock::Status::Locked);
        EXPECT_EQ(RemoveLeftovers({set, other}), 2);
        EXPECT_TRUE(fs::exists(dir.PathOf(stopped)));
    }
    EXPECT_EQ(RemoveLeftovers({set, other}), 1);

    std::set<std::string> expected = users;
    expected.insert({"run1.exp", "run1.trn", own, linked, symlinked});
    EXPECT_EQ(Names(dir.Path()), expected);
}

TEST(SyncDescriptor, OnlyFilesThatCannotBeSyncedAreExcused) {
    static int error = 0;
    const SyncCall former = ReplaceSyncCallForTesting([](int) {
        errno = error;
        return -1;
    });
    for (const int excused : {EINVAL, EROFS, ENOTSUP}) {
        error = excused;
        EXPECT_TRUE(SyncDescriptor(0)) << excused;
    }
    for (const int failure : {EIO, ENOSPC, EDQUOT, EBADF}) {
        error = failure;
        EXPECT_FALSE(SyncDescriptor(0)) << failure;
    }
    ReplaceSyncCallForTesting(former);
    // The real call on a device that cannot be synced.
    File null;
    ASSERT_TRUE(null.Open("/dev/null", OpenMode::ReadWrite));
    EXPECT_TRUE(null.Sync());
}

} // namespace
} // namespace quillet
