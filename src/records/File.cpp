#include "File.h"

#include "FileLock.h"
#include "FileRestore.h"
#include "RewriteJournal.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;

const char* ModeText(OpenMode mode) {
    switch (mode) {
    case OpenMode::Read:
        return "rb";
    case OpenMode::ReadWrite:
        return "r+b";
    case OpenMode::WriteTruncate:
        return "wb";
    case OpenMode::ReadWriteTruncate:
        return "w+b";
    case OpenMode::CreateNew:
        return "wbx";
    }
    return "rb";
}
} // namespace

File::File(File&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)), m_buffer(std::move(other.m_buffer)),
      m_position(other.m_position), m_positionKnown(other.m_positionKnown),
      m_failed(other.m_failed), m_lastOp(other.m_lastOp) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        CloseAfterReading();
        m_file = std::exchange(other.m_file, nullptr);
        m_buffer = std::move(other.m_buffer);
        m_position = other.m_position;
        m_positionKnown = other.m_positionKnown;
        m_failed = other.m_failed;
        m_lastOp = other.m_lastOp;
    }
    return *this;
}

bool File::Open(const std::string& path, OpenMode mode) {
    CloseAfterReading();
    if (path.empty())
        return false;
    m_file = std::fopen(path.c_str(), ModeText(mode));
    return Prepare();
}

bool File::Adopt(int fd) {
    CloseAfterReading();
    if (fd < 0)
        return false;
    m_file = ::fdopen(fd, "r+b");
    if (m_file == nullptr) {
        ::close(fd);
        return false;
    }
    return Prepare();
}

bool File::Prepare() {
    if (m_file == nullptr)
        return false;
    // A folder opens for reading like a file, reads nothing and reports a size of its
    // own: it is never taken for a file of records.
    struct stat info;
    if (::fstat(::fileno(m_file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    // Large blocks keep sequential reading and copying of big sets cheap. A buffer
    // must be given: without one the library ignores the size asked for.
    if (!m_buffer)
        m_buffer.reset(new char[kBufferSize]);
    std::setvbuf(m_file, m_buffer.get(), _IOFBF, kBufferSize);
    m_position = 0;
    m_positionKnown = true;
    m_failed = false;
    m_lastOp = LastOp::None;
    return true;
}

bool File::Close() {
    if (m_file == nullptr)
        return true;
    const bool flushed = std::fclose(m_file) == 0;
    m_file = nullptr;
    const bool ok = flushed && !m_failed;
    m_failed = false;
    return ok;
}

int File::Descriptor() const {
    return m_file != nullptr ? ::fileno(m_file) : -1;
}

bool File::Seek(std::int64_t offset) {
    if (m_file == nullptr || offset < 0)
        return false;
    if (m_positionKnown && offset == m_position)
        return true;
    if (std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0) {
        m_positionKnown = false;
        return false;
    }
    m_position = offset;
    m_positionKnown = true;
    m_lastOp = LastOp::None;
    return true;
}

bool File::SeekEnd() {
    if (m_file == nullptr)
        return false;
    if (std::fseek(m_file, 0, SEEK_END) != 0) {
        m_positionKnown = false;
        return false;
    }
    const long end = std::ftell(m_file);
    if (end < 0) {
        m_positionKnown = false;
        return false;
    }
    m_position = end;
    m_positionKnown = true;
    m_lastOp = LastOp::None;
    return true;
}

std::int64_t File::Size() {
    if (!SeekEnd())
        return 0;
    return m_position;
}

// Standard streams need a seek between reading and writing on one handle.
bool File::SwitchTo(LastOp op) {
    if (m_lastOp != LastOp::None && m_lastOp != op) {
        if (std::fseek(m_file, 0, SEEK_CUR) != 0) {
            m_positionKnown = false;
            return false;
        }
    }
    m_lastOp = op;
    return true;
}

std::size_t File::Read(void* data, std::size_t size) {
    if (m_file == nullptr || !m_positionKnown || !SwitchTo(LastOp::Read))
        return 0;
    const std::size_t got = std::fread(data, 1, size, m_file);
    m_position += static_cast<std::int64_t>(got);
    if (got < size)
        std::clearerr(m_file);
    return got;
}

namespace {
WriteCall g_writeCall = nullptr;
} // namespace

WriteCall ReplaceWriteCallForTesting(WriteCall call) {
    return std::exchange(g_writeCall, call);
}

bool File::Write(const void* data, std::size_t size) {
    if (m_file == nullptr || !m_positionKnown || !SwitchTo(LastOp::Write))
        return false;
    if (g_writeCall != nullptr && !g_writeCall(::fileno(m_file))) {
        m_failed = true;
        return false;
    }
    const std::size_t put = std::fwrite(data, 1, size, m_file);
    m_position += static_cast<std::int64_t>(put);
    if (put != size) {
        m_failed = true;
        return false;
    }
    return true;
}

bool File::Flush() {
    if (m_file == nullptr)
        return false;
    if (std::fflush(m_file) != 0) {
        m_failed = true;
        return false;
    }
    return !m_failed;
}

bool File::Sync() {
    if (!Flush())
        return false;
    if (!SyncDescriptor(::fileno(m_file))) {
        m_failed = true;
        return false;
    }
    return !m_failed;
}

namespace {
SyncCall g_syncCall = nullptr;
PlacedHook g_placedHook;
} // namespace

PlacedHook ReplacePlacedHookForTesting(PlacedHook hook) {
    return std::exchange(g_placedHook, std::move(hook));
}

void RunPlacedHook(const std::string& path) {
    if (g_placedHook)
        g_placedHook(path);
}

SyncCall ReplaceSyncCallForTesting(SyncCall call) {
    return std::exchange(g_syncCall, call);
}

bool SyncDescriptor(int fd) {
    const int result = g_syncCall != nullptr ? g_syncCall(fd) : ::fsync(fd);
    if (result == 0)
        return true;
    // Devices, pipes and some file systems cannot be synced: nothing failed.
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == EOPNOTSUPP;
}

bool ReplaceFileContent(const std::string& path, const std::function<bool(File&)>& write,
                        const std::function<bool()>& prepareInPlace, const std::string& keepOldAs,
                        WriteNote* note) {
    // Renaming a new file over one that refuses writing would get round the
    // protection its owner gave it.
    if (File probe; !probe.Open(path, OpenMode::ReadWrite))
        return false;
    if (note != nullptr) {
        *note = WriteNote();
        note->noted = true;
        note->before = StampOf(path);
    }
    // The backup as it was made, and the file as it is left, noted under the lock of the
    // file that then has the name.
    const auto noteLeft = [&](const FileStamp& left) {
        if (note == nullptr)
            return;
        note->after = left;
        if (!keepOldAs.empty())
            note->kept = LinkStampOf(keepOldAs);
    };
    // Renaming gives the name a new file: only a plain file of ours with one name
    // keeps everything it was (its other names, its owner) through that.
    struct stat info;
    const bool byRenaming = ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                            info.st_nlink == 1 && info.st_uid == ::geteuid();
    if (byRenaming) {
        // A name no file has yet, in the same folder: never a fixed name, which could
        // be a file of the user's.
        std::string fresh = RewriteTemporaryPattern(path);
        const int fd = ::mkstemp(fresh.data());
        if (fd >= 0) {
            ::close(fd);
            File out;
            // The new file takes the old one's permissions and group before it gets
            // any content; a group that cannot be kept leaves renaming aside.
            bool kept = ::chmod(fresh.c_str(), info.st_mode & 07777) == 0;
            if (kept && info.st_gid != ::getegid())
                kept = ::chown(fresh.c_str(), static_cast<uid_t>(-1), info.st_gid) == 0;
            // The new file is locked before it takes the name: another program that
            // finds it there waits until this one is done with it.
            FileLock standing;
            if (kept)
                kept = standing.Acquire(fresh, false) == FileLock::Status::Locked;
            if (kept) {
                // Renaming replaces the file in one step: a program that stops at any
                // moment leaves the old or the new content, never a mix. The new content
                // is on the disk before the old one is given up.
                const bool stored =
                    out.Open(fresh, OpenMode::ReadWrite) && write(out) && out.Sync() && out.Close();
                out.CloseAfterReading();
                // A second name keeps the old file once the new one has taken its place.
                const bool keptOld =
                    stored && !keepOldAs.empty() && KeepFileContent(path, keepOldAs, true);
                const bool renamed = stored && ::rename(fresh.c_str(), path.c_str()) == 0;
                if (!renamed) {
                    ::unlink(fresh.c_str());
                    if (keptOld)
                        ::unlink(keepOldAs.c_str());
                    return false;
                }
                RunPlacedHook(path);
                noteLeft(StampOf(path));
                return true;
            }
            ::unlink(fresh.c_str());
        }
        // The folder takes no new file: write in place.
    }
    if (prepareInPlace && !prepareInPlace())
        return false;
    // Written in place, the file shares nothing with a copy of its old content. A copy
    // that could not be made is no copy there: the caller finds keepOldAs missing.
    if (!keepOldAs.empty())
        static_cast<void>(CopyFileContent(path, keepOldAs));
    // Journaled: a stop part-way leaves the old or the new content, as renaming does.
    // The caller's lock holds the file, which keeps its identity.
    if (!RewriteInPlace(path, write))
        return false;
    noteLeft(StampOf(path));
    return true;
}

} // namespace quillet
