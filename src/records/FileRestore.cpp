#include "FileRestore.h"

#include "File.h"
#include "FileLock.h"
#include "RewriteJournal.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBlock = 1 << 20;
constexpr const char* kBackupMark = ".quillet-undo-";
constexpr const char* kRewriteMark = ".quillet-new-";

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

// The moment the process pid started, as /proc tells it (in clock ticks since the
// machine started); empty when no such process runs or there is no /proc. With the
// process id it tells a run from a later one that got the same id, as every run of a
// container does.
std::string StartOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text))
        return {};
    // The command's name, in parentheses, may hold blanks: the fields count from the
    // last parenthesis, the state being the third, the start the twenty-second.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22)
            return field;
    return {};
}

bool ParseNumber(const std::string& text, long& number) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && at == end && !text.empty();
}

bool ProcessRuns(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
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

FileStamp LinkStampOf(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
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

ChangeSink& NoHistory() {
    struct Unrecorded final : ChangeSink {
        WriteNote* Writes(const std::string&) override { return nullptr; }
        WriteNote* Rewrites(const std::string&, std::string& keepOldAs) override {
            keepOldAs.clear();
            return nullptr;
        }
    };
    static Unrecorded sink;
    return sink;
}

bool IsBackupAsMade(const std::string& path, const FileStamp& made) {
    struct stat info;
    return made.exists && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_nlink == 1 && StampFrom(info) == made;
}

std::string NewBackupName(const std::string& path) {
    static std::atomic<unsigned long> counter{0};
    static const long process = static_cast<long>(::getpid());
    static const std::string start = StartOf(process);
    const fs::path file(path);
    const std::string name = "." + file.filename().string() + kBackupMark +
                             std::to_string(process) + "-" + (start.empty() ? "0" : start) + "-" +
                             std::to_string(++counter);
    return (file.parent_path() / name).string();
}

bool IsBackupName(const std::string& fileName) {
    return fileName.size() > 1 && fileName[0] == '.' &&
           fileName.find(kBackupMark) != std::string::npos;
}

bool IsBackupOfGoneRun(const std::string& fileName) {
    const std::size_t mark = fileName.rfind(kBackupMark);
    if (mark == std::string::npos)
        return false;
    std::vector<std::string> fields;
    std::istringstream rest(fileName.substr(mark + std::string_view(kBackupMark).size()));
    for (std::string field; std::getline(rest, field, '-');)
        fields.push_back(field);
    long pid = 0;
    long serial = 0;
    if (fields.size() < 2 || !ParseNumber(fields[0], pid) || !ParseNumber(fields.back(), serial))
        return false;
    static const long self = static_cast<long>(::getpid());
    if (fields.size() == 2) {
        // Named by an earlier version of the program, by process alone: never by this
        // run, and by no other run while no process has the id.
        return pid == self || !ProcessRuns(pid);
    }
    long started = 0;
    if (fields.size() != 3 || !ParseNumber(fields[1], started))
        return false;
    if (StartOf(self).empty())
        return !ProcessRuns(pid); // no /proc to tell runs apart
    return StartOf(pid) != fields[1];
}

std::string RewriteTemporaryPattern(const std::string& path) {
    const fs::path file(path);
    return (file.parent_path() / ("." + file.filename().string() + kRewriteMark + "XXXXXX"))
        .string();
}

bool IsRewriteTemporaryName(const std::string& fileName) {
    const std::size_t mark = fileName.rfind(kRewriteMark);
    const std::size_t suffix = mark + std::string_view(kRewriteMark).size();
    return fileName.size() > 1 && fileName[0] == '.' && mark != std::string::npos && mark > 1 &&
           fileName.size() == suffix + 6 &&
           std::all_of(fileName.begin() + static_cast<std::ptrdiff_t>(suffix), fileName.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

int RemoveLeftovers(const std::vector<std::string>& files) {
    struct SetFile {
        fs::path path;
        FileStamp stamp;
        FileLock lock;
        bool tried = false;
    };
    std::vector<SetFile> set;
    for (const std::string& file : files)
        if (!file.empty())
            set.push_back({fs::path(file), StampOf(file), {}, false});
    const auto isSetFile = [&](const FileStamp& stamp) {
        return std::any_of(set.begin(), set.end(), [&](const SetFile& file) {
            return file.stamp.exists && file.stamp.device == stamp.device &&
                   file.stamp.inode == stamp.inode;
        });
    };
    int removed = 0;
    for (SetFile& owner : set) {
        const fs::path folder = owner.path.has_parent_path() ? owner.path.parent_path() : ".";
        const std::string ownName = owner.path.filename().string();
        std::error_code error;
        std::vector<fs::path> found;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            const bool mine =
                name.size() > ownName.size() + 1 && name.compare(1, ownName.size(), ownName) == 0;
            if (!mine)
                continue;
            const std::string mark = name.substr(1 + ownName.size());
            if ((mark.starts_with(kBackupMark) && IsBackupOfGoneRun(name)) ||
                (mark.starts_with(kRewriteMark) && IsRewriteTemporaryName(name)))
                found.push_back(it->path());
        }
        for (const fs::path& path : found) {
            const std::string name = path.filename().string();
            const FileStamp stamp = LinkStampOf(path.string());
            struct stat info;
            if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            if (IsRewriteTemporaryName(name)) {
                // Under the set file's lock no rewrite of it runs: its new content is
                // left over from one that was stopped. Never a file with other names.
                if (!owner.tried) {
                    owner.tried = true;
                    // Held() below tells whether it was had.
                    static_cast<void>(owner.lock.Acquire(owner.path.string(), false,
                                                         std::chrono::milliseconds(0)));
                }
                if (!owner.lock.Held() || info.st_nlink != 1 || isSetFile(stamp))
                    continue;
            }
            // A backup of a run that is gone is needed by nobody: also one that is still
            // a second name of the set file, which keeps its content under its own.
            if (::unlink(path.c_str()) == 0)
                ++removed;
        }
    }
    return removed;
}

bool CopyFileContent(const std::string& from, const std::string& to) {
    File in;
    File out;
    if (!in.Open(from, OpenMode::Read) || !out.Open(to, OpenMode::CreateNew))
        return false;
    const bool copied = CopyBytes(in, out, in.Size()) && out.Close();
    if (!copied) {
        out.CloseAfterReading();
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

std::string ExchangeWithBackup(const std::string& path, const std::string& backup,
                               WriteNote* note) {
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
    // Called while the lock of the file now at path is held.
    const auto noteLeft = [&] {
        if (note == nullptr)
            return;
        note->noted = true;
        note->after = StampOf(path);
        note->kept = LinkStampOf(other);
    };
    if (plain && KeepFileContent(path, other, true)) {
        // One step: the file holds its present or its former content at every moment,
        // and the content it gets is on the disk before it takes the name. It is locked
        // before it takes the name: another program that finds it there waits until the
        // note of it is taken.
        FileLock standing;
        if (!SyncFile(backup) || standing.Acquire(backup, false) != FileLock::Status::Locked) {
            fs::remove(other, error);
            return {};
        }
        fs::rename(backup, path, error);
        if (!error) {
            MarkChanged(path);
            RunPlacedHook(path);
            noteLeft();
            return other;
        }
        fs::remove(other, error);
    }
    // In place, so that every name of the file sees the change.
    if (!CopyFileContent(path, other))
        return {};
    if (WriteContentInPlace(path, backup)) {
        fs::remove(backup, error);
        noteLeft();
        return other;
    }
    // Put the present content back; the copy stays on disk when even that fails.
    if (WriteContentInPlace(path, other))
        fs::remove(other, error);
    return {};
}

} // namespace quillet
