#include "FileRestore.h"

#include "File.h"
#include "RewriteJournal.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;
constexpr const char* kBackupMark = ".quillet-undo-";

// Copies size bytes from the start of from to the start of to.
bool CopyBytes(File& from, File& to, std::int64_t size) {
    std::vector<char> block(kCopyBlock);
    if (!from.Seek(0) || !to.Seek(0))
        return false;
    for (std::int64_t done = 0; done < size;) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), size - done));
        if (from.Read(block.data(), want) != want || !to.Write(block.data(), want))
            return false;
        done += static_cast<std::int64_t>(want);
    }
    return true;
}

// Writes the content of the file at from over the file at path, from its start, and
// cuts the file after it, journaled (RewriteInPlace). The file keeps its identity:
// links, names, owner, group and mode stay.
bool WriteContentInPlace(const std::string& path, const std::string& from) {
    File in;
    if (!in.Open(from, OpenMode::Read))
        return false;
    const std::int64_t size = in.Size();
    return RewriteInPlace(path, [&](File& out) { return CopyBytes(in, out, size); });
}

// Whether renaming the file at other over the one at path would leave path with the
// owner, group and mode it has: only then may the two change places by renaming.
bool SameOwnership(const struct stat& a, const struct stat& b) {
    return a.st_uid == b.st_uid && a.st_gid == b.st_gid &&
           (a.st_mode & 07777) == (b.st_mode & 07777);
}

// The file's content changed just now, whatever time its inode brought along.
void MarkChanged(const std::string& path) {
    std::error_code error;
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
}

// True when the disk holds the content of the file at path durably.
bool SyncFile(const std::string& path) {
    File file;
    return file.Open(path, OpenMode::Read) && SyncDescriptor(file.Descriptor());
}

FileStamp StampFrom(const struct stat& info) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    return stamp;
}

} // namespace

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        stamp = StampFrom(info);
    return stamp;
}

FileStamp StampOf(int fd) {
    struct stat info;
    if (::fstat(fd, &info) == 0)
        return StampFrom(info);
    return {};
}

bool ReadFileRange(const std::string& path, std::int64_t offset, std::int64_t length,
                   std::string& bytes) {
    bytes.clear();
    File file;
    if (!file.Open(path, OpenMode::Read)) {
        std::error_code error;
        return !fs::exists(path, error) && !error;
    }
    const std::int64_t size = file.Size();
    if (offset >= size || length <= 0)
        return true;
    bytes.resize(static_cast<std::size_t>(std::min(length, size - offset)));
    return file.Seek(offset) && file.Read(bytes.data(), bytes.size()) == bytes.size();
}

bool WriteFileRange(const std::string& path, std::int64_t offset, const std::string& bytes,
                    std::int64_t size) {
    File file;
    if (!file.Open(path, OpenMode::ReadWrite))
        return false;
    if (!bytes.empty() && !(file.Seek(offset) && file.Write(bytes.data(), bytes.size())))
        return false;
    if (!file.Flush())
        return false;
    std::error_code error;
    if (file.Size() != size)
        fs::resize_file(path, static_cast<std::uintmax_t>(size), error);
    // The step counts as done only once the disk holds it.
    return !error && file.Sync() && file.Close();
}

std::string NewBackupName(const std::string& path) {
    static std::atomic<unsigned long> counter{0};
    const fs::path file(path);
    const long process = static_cast<long>(::getpid());
    const std::string name = "." + file.filename().string() + kBackupMark +
                             std::to_string(process) + "-" + std::to_string(++counter);
    return (file.parent_path() / name).string();
}

bool IsBackupName(const std::string& fileName) {
    return fileName.size() > 1 && fileName[0] == '.' &&
           fileName.find(kBackupMark) != std::string::npos;
}

bool CopyFileContent(const std::string& from, const std::string& to) {
    File in;
    File out;
    if (!in.Open(from, OpenMode::Read) || !out.Open(to, OpenMode::WriteTruncate))
        return false;
    const bool copied = CopyBytes(in, out, in.Size()) && out.Close();
    if (!copied) {
        out.Close();
        std::error_code error;
        fs::remove(to, error);
    }
    return copied;
}

bool KeepFileContent(const std::string& path, const std::string& backup, bool mayLink) {
    std::error_code error;
    if (mayLink) {
        fs::create_hard_link(path, backup, error);
        if (!error)
            return true;
    }
    return CopyFileContent(path, backup);
}

std::string ExchangeWithBackup(const std::string& path, const std::string& backup) {
    // A file made read-only keeps its content: renaming over it would get round that.
    if (File probe; !probe.Open(path, OpenMode::ReadWrite))
        return {};
    std::error_code error;
    // Renaming gives path the backup's identity: only a plain file with one name whose
    // owner, group and mode the backup shares keeps all it was through that.
    struct stat present;
    struct stat kept;
    const bool plain = ::lstat(path.c_str(), &present) == 0 && S_ISREG(present.st_mode) &&
                       present.st_nlink == 1 && ::stat(backup.c_str(), &kept) == 0 &&
                       SameOwnership(present, kept);
    const std::string other = NewBackupName(path);
    if (plain && KeepFileContent(path, other, true)) {
        // One step: the file holds its present or its former content at every moment,
        // and the content it gets is on the disk before it takes the name.
        if (!SyncFile(backup)) {
            fs::remove(other, error);
            return {};
        }
        fs::rename(backup, path, error);
        if (!error) {
            MarkChanged(path);
            return other;
        }
        fs::remove(other, error);
    }
    // In place, so that every name of the file sees the change.
    if (!CopyFileContent(path, other))
        return {};
    if (WriteContentInPlace(path, backup)) {
        fs::remove(backup, error);
        return other;
    }
    // Put the present content back; the copy stays on disk when even that fails.
    if (WriteContentInPlace(path, other))
        fs::remove(other, error);
    return {};
}

} // namespace quillet
