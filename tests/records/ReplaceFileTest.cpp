// Replacing a file's content: a new file under a name of its own, synced before it
// takes the old one's place; files with several names rewritten in place.

#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "records/ExperimentRecord.h"
#include "records/File.h"
#include "records/FileLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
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
        DeleteExperimentRecord(path, 1, dir.PathOf(kScratchFileName), buffer);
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
