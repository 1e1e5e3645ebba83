#include "RewriteJournal.h"

#include "File.h"
#include "FileLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalMark = ".quillet-rewrite";
constexpr char kMagic[16] = {'q', 'u', 'i', 'l', 'l', 'e', 't', '-',
                             'r', 'e', 'w', 'r', 'i', 't', 'e', '1'};
constexpr std::size_t kCopyBlock = 1 << 20;

// The closing mark of a complete journal.
struct Trailer {
    char magic[16];
    std::uint64_t size;
    std::uint64_t device;
    std::uint64_t inode;
};
static_assert(sizeof(Trailer) == 40);

// Makes the folder's entries (a journal put in place or removed) durable.
void SyncFolderOf(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // At best: many file systems cannot sync a folder, and the entries are then
        // as durable as they get.
        static_cast<void>(SyncDescriptor(fd));
        ::close(fd);
    }
}

void RemoveJournal(const std::string& journal) {
    if (::unlink(journal.c_str()) == 0)
        SyncFolderOf(journal);
}

// Copies the first size bytes of from over the file at path from its start, cuts the
// file after them and syncs it.
bool CopyOver(File& from, std::int64_t size, const std::string& path) {
    File out;
    if (!from.Seek(0) || !out.Open(path, OpenMode::ReadWrite) || !out.Seek(0))
        return false;
    std::vector<char> block(kCopyBlock);
    for (std::int64_t done = 0; done < size;) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), size - done));
        if (from.Read(block.data(), want) != want || !out.Write(block.data(), want))
            return false;
        done += static_cast<std::int64_t>(want);
    }
    if (!out.Flush() || ::ftruncate(out.Descriptor(), static_cast<off_t>(size)) != 0)
        return false;
    return out.Sync() && out.Close();
}

// Writes content over a file that is no regular file (a device): nothing to journal,
// and nothing after the content to cut.
bool WriteDirectly(const std::string& path, const std::function<bool(File&)>& write) {
    File out;
    if (!out.Open(path, OpenMode::ReadWrite) || !write(out) || !out.Flush())
        return false;
    const std::int64_t size = out.Position();
    if (::ftruncate(out.Descriptor(), static_cast<off_t>(size)) != 0 && errno != EINVAL)
        return false;
    return out.Sync() && out.Close();
}

// Reserves the disk space the file at path needs to grow from what target says to size
// bytes, without changing its size or content. False when the disk has no such room;
// true where the file system cannot reserve space ahead (the writing then finds out).
bool ReserveRoom(const std::string& path, const struct stat& target, std::int64_t size) {
#ifdef FALLOC_FL_KEEP_SIZE
    File room;
    if (!room.Open(path, OpenMode::ReadWrite))
        return false;
    const auto from = static_cast<off_t>(target.st_size);
    int result;
    do
        result = ::fallocate(room.Descriptor(), FALLOC_FL_KEEP_SIZE, from,
                             static_cast<off_t>(size) - from);
    while (result != 0 && errno == EINTR);
    return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
#else
    static_cast<void>(path);
    static_cast<void>(target);
    static_cast<void>(size);
    return true;
#endif
}

} // namespace

std::string RewriteJournalPath(const std::string& path) {
    const fs::path file(path);
    return (file.parent_path() / ("." + file.filename().string() + kJournalMark)).string();
}

bool IsRewriteJournalName(const std::string& fileName) {
    return fileName.size() > 1 && fileName[0] == '.' &&
           fileName.find(kJournalMark) != std::string::npos;
}

bool HasRewriteJournal(const std::string& path) {
    struct stat info;
    return ::lstat(RewriteJournalPath(path).c_str(), &info) == 0;
}

namespace {
// The journals of the file at path that a stopped program was still making.
std::vector<fs::path> StagedJournals(const std::string& path) {
    std::vector<fs::path> staged;
    const fs::path journal(RewriteJournalPath(path));
    const std::string prefix = journal.filename().string() + ".";
    std::error_code error;
    fs::path folder = journal.parent_path();
    if (folder.empty())
        folder = ".";
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
            staged.push_back(it->path());
    }
    return staged;
}
} // namespace

namespace {
// RecoverRewrite, waiting for the lock as long as wait says, or as FileLock waits by
// default when it says nothing.
RewriteRecovery Recover(const std::string& path, std::optional<std::chrono::milliseconds> wait) {
    const std::vector<fs::path> staged = StagedJournals(path);
    if (staged.empty() && !HasRewriteJournal(path))
        return RewriteRecovery::None;
    FileLock lock;
    switch (wait ? lock.Acquire(path, false, *wait) : lock.Acquire(path, false)) {
    case FileLock::Status::Locked:
        break;
    case FileLock::Status::Busy:
        return RewriteRecovery::Busy;
    case FileLock::Status::Missing:
        return RewriteRecovery::None;
    case FileLock::Status::OpenFailed:
        return HasRewriteJournal(path) ? RewriteRecovery::Failed : RewriteRecovery::None;
    }
    // Under the lock no program is making one: these are leftovers.
    for (const fs::path& leftover : staged) {
        struct stat entry;
        if (::lstat(leftover.c_str(), &entry) == 0 && !S_ISDIR(entry.st_mode))
            ::unlink(leftover.c_str());
    }
    return lock.FinishedRewrite() ? RewriteRecovery::Finished : RewriteRecovery::None;
}
} // namespace

RewriteRecovery RecoverRewrite(const std::string& path) {
    return Recover(path, std::nullopt);
}

RewriteRecovery RecoverRewrite(const std::string& path, std::chrono::milliseconds wait) {
    return Recover(path, wait);
}

bool RewriteInPlace(const std::string& path, const std::function<bool(File&)>& write) {
    struct stat target;
    if (::stat(path.c_str(), &target) != 0)
        return false;
    if (!S_ISREG(target.st_mode))
        return WriteDirectly(path, write);

    // The new content, whole and on the disk, under a name of its own first.
    const std::string journal = RewriteJournalPath(path);
    std::string fresh = journal + ".XXXXXX";
    const int fd = ::mkstemp(fresh.data());
    if (fd < 0)
        return false;
    ::close(fd);
    File staged;
    const auto drop = [&] {
        staged.CloseAfterReading();
        ::unlink(fresh.c_str());
        return false;
    };
    if (!staged.Open(fresh, OpenMode::ReadWrite) || !write(staged) || !staged.Sync() ||
        !staged.SeekEnd())
        return drop();
    // The journal was empty: all it holds now is the new content.
    const std::int64_t size = staged.Position();
    Trailer trailer;
    std::memcpy(trailer.magic, kMagic, sizeof kMagic);
    trailer.size = static_cast<std::uint64_t>(size);
    trailer.device = static_cast<std::uint64_t>(target.st_dev);
    trailer.inode = static_cast<std::uint64_t>(target.st_ino);
    if (!staged.Write(&trailer, sizeof trailer) || !staged.Sync())
        return drop();
    // A file that grows gets its room before any byte of it changes: a full disk then
    // refuses the rewrite while the old content is still whole. The room is kept past
    // the file's end, so the file shows none of it: made longer (with zero bytes) before
    // the journal is in place, it would be left so by a stop or a refusal from here on.
    if (size > static_cast<std::int64_t>(target.st_size) && !ReserveRoom(path, target, size))
        return drop();
    if (::rename(fresh.c_str(), journal.c_str()) != 0)
        return drop();
    SyncFolderOf(journal);

    // From here on the journal finishes what a stop leaves undone.
    if (!CopyOver(staged, size, path))
        return false;
    staged.CloseAfterReading();
    RemoveJournal(journal);
    return true;
}

RewriteRecovery FinishRewriteUnderLock(const std::string& path) {
    const std::string journal = RewriteJournalPath(path);
    struct stat entry;
    if (::lstat(journal.c_str(), &entry) != 0 || S_ISDIR(entry.st_mode))
        return RewriteRecovery::None;
    if (!S_ISREG(entry.st_mode)) {
        RemoveJournal(journal); // not this program's: never followed
        return RewriteRecovery::None;
    }
    File staged;
    if (!staged.Open(journal, OpenMode::Read))
        return RewriteRecovery::Failed;
    const std::int64_t total = staged.Size();
    Trailer trailer{};
    const bool marked = total >= static_cast<std::int64_t>(sizeof trailer) &&
                        staged.Seek(total - static_cast<std::int64_t>(sizeof trailer)) &&
                        staged.Read(&trailer, sizeof trailer) == sizeof trailer &&
                        std::memcmp(trailer.magic, kMagic, sizeof kMagic) == 0 &&
                        trailer.size == static_cast<std::uint64_t>(total) - sizeof(Trailer);
    struct stat target;
    const bool applies = marked && ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
                         static_cast<std::uint64_t>(target.st_dev) == trailer.device &&
                         static_cast<std::uint64_t>(target.st_ino) == trailer.inode;
    if (!applies) {
        staged.CloseAfterReading();
        RemoveJournal(journal);
        return RewriteRecovery::None;
    }
    if (!CopyOver(staged, static_cast<std::int64_t>(trailer.size), path))
        return RewriteRecovery::Failed;
    staged.CloseAfterReading();
    RemoveJournal(journal);
    return RewriteRecovery::Finished;
}

} // namespace quillet
