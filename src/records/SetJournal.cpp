/*
 * Makes an append to a set file reversible. A writer stores the file's size, device and inode in a
 * small text note before it appends, and removes the note once the added bytes are synced; a note
 * still there when the lock is next taken makes recovery cut the file back to that size. Writers
 * come in through RecoverSet or RecoverSetUnderLock, while readers use FinishedPartOf, which
 * changes nothing on disk. Both depend on the strict check in Parse and on matching device and
 * inode before they act on a note.
 */
#include "SetJournal.h"

#include "ExperimentRecord.h"
#include "File.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

constexpr const char* kJournalMark = ".quillet-journal";
// Parse compares this whole line, so changing it turns journals already on disk into Unreadable
// ones, which recovery reports as Failed.
constexpr const char* kFirstLine = "quillet-journal 1";
// A journal is a few dozen bytes: anything much larger is not one.
constexpr std::int64_t kMostJournalBytes = 4096;

// The name is fixed for each set, so recovery can unlink a leftover without searching the folder.
// Only the holder of the set's lock may use it.
std::string MakingPath(const std::string& setPath) {
    return JournalPath(setPath) + "-new";
}

// Makes what was just created or removed in the folder of path durable.
bool SyncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Unlike a best-effort sync, the result counts: a rename or unlink that is not durable could
    // be undone by a power loss.
    const bool synced = SyncDescriptor(fd);
    ::close(fd);
    return synced;
}

// A write may take fewer bytes than asked, so the loop goes on from done. A return of zero counts
// as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Fills note only after the whole text has passed, so refused text leaves it untouched. "append
// 4096 66 131" under the first line gives size 4096, device 66 and inode 131.
bool Parse(const std::string& text, JournalNote& note) {
    std::istringstream in(text);
    std::string first;
    std::string kind;
    if (!std::getline(in, first) || first != kFirstLine || !(in >> kind) || kind != "append")
        return false;
    long long size = -1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (!(in >> size >> device >> inode) || size < 0)
        return false;
    std::string rest;
    if (in >> rest)
        return false; // more than a journal of this program holds
    note.kind = JournalNote::Kind::Append;
    note.size = size;
    note.device = device;
    note.inode = inode;
    return true;
}

bool Truncate(const std::string& path, std::int64_t size) {
    // Without O_CREAT a missing set fails here instead of coming back as an empty file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The cut is synced before success is reported, because the caller then removes the journal,
    // the only record of the right size.
    const bool cut = ::ftruncate(fd, size) == 0 && SyncDescriptor(fd);
    return ::close(fd) == 0 && cut;
}

} // namespace

std::string JournalPath(const std::string& setPath) {
    const std::filesystem::path file(setPath);
    return (file.parent_path() / ("." + file.filename().string() + kJournalMark)).string();
}

// Searches for the mark anywhere instead of at the end, so the "-new" name from MakingPath matches
// too.
bool IsJournalName(const std::string& fileName) {
    return fileName.size() > 1 && fileName[0] == '.' &&
           fileName.find(kJournalMark) != std::string::npos;
}

// Must run before the first byte is appended, since the size noted is the one fd has now. False
// can also come after the rename, when the folder sync fails; the journal then stays, and with
// nothing appended recovery cuts no bytes.
bool WriteAppendJournal(const std::string& setPath, int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    const std::string text = std::string(kFirstLine) + "\nappend " +
                             std::to_string(static_cast<long long>(info.st_size)) + " " +
                             std::to_string(static_cast<unsigned long long>(info.st_dev)) + " " +
                             std::to_string(static_cast<unsigned long long>(info.st_ino)) + "\n";
    // Made under a name of its own, so that the journal's name never holds half a note.
    // A leftover of that name (one that was stopped) goes first; no link is followed.
    const std::string making = MakingPath(setPath);
    ::unlink(making.c_str());
    const int out =
        ::open(making.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0)
        return false;
    // Synced before the rename, or a power loss could leave the journal's name on a file without
    // its text.
    const bool written = WriteAll(out, text) && SyncDescriptor(out);
    if (::close(out) != 0 || !written ||
        ::rename(making.c_str(), JournalPath(setPath).c_str()) != 0) {
        ::unlink(making.c_str());
        return false;
    }
    return SyncFolderOf(setPath);
}

bool RemoveJournal(const std::string& setPath) {
    const std::string path = JournalPath(setPath);
    // A journal already gone counts as removed, and the folder is still synced, so a call that
    // failed at the sync can be repeated.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    return SyncFolderOf(setPath);
}

JournalRead ReadJournal(const std::string& setPath, JournalNote& note) {
    const std::string path = JournalPath(setPath);
    // A symbolic link fails to open and so reads as Unreadable, not None. O_NONBLOCK keeps a FIFO
    // of that name from hanging the open; the S_ISREG test then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? JournalRead::None : JournalRead::Unreadable;
    struct stat info;
    std::string text;
    bool read =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMostJournalBytes;
    if (read) {
        text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        // A file that shrank during the read ends short and is refused. An empty one passes here,
        // but Parse rejects it.
        read = done == text.size();
    }
    ::close(fd);
    return read && Parse(text, note) ? JournalRead::Found : JournalRead::Unreadable;
}

SetRecovery RecoverSetUnderLock(const std::string& setPath, bool cutStrayTail) {
    SetRecovery recovery;
    // A journal that was being made when its writer stopped was never in force.
    ::unlink(MakingPath(setPath).c_str());
    auto failed = [&] {
        recovery.outcome = SetRecovery::Outcome::Failed;
        recovery.journalPath = JournalPath(setPath);
        return recovery;
    };
    JournalNote note;
    switch (ReadJournal(setPath, note)) {
    case JournalRead::None:
        break;
    case JournalRead::Unreadable:
        return failed();
    case JournalRead::Found: {
        struct stat info;
        const bool same = ::stat(setPath.c_str(), &info) == 0 &&
                          static_cast<std::uint64_t>(info.st_dev) == note.device &&
                          static_cast<std::uint64_t>(info.st_ino) == note.inode;
        if (same) {
            const std::int64_t size = info.st_size;
            // With 4096 noted and 5000 found, 904 bytes go. A stop between this cut and the
            // journal's removal is harmless: the next run finds equal sizes, cuts nothing and
            // removes the journal.
            if (size > note.size && !Truncate(setPath, note.size))
                return failed();
            recovery.importUndone = true;
            recovery.importBytesRemoved = std::max<std::int64_t>(size - note.size, 0);
            recovery.outcome = SetRecovery::Outcome::Mended;
        }
        // A journal of another file applies to nothing here: it only goes.
        if (!RemoveJournal(setPath))
            return failed();
        break;
    }
    }
    if (cutStrayTail) {
        struct stat info;
        // Asks for the size again, as the journal step may have just cut the file.
        if (::stat(setPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            const std::int64_t stray = info.st_size % kRecordSize;
            if (stray != 0) {
                if (!Truncate(setPath, info.st_size - stray)) {
                    recovery.outcome = SetRecovery::Outcome::Failed;
                    return recovery;
                }
                recovery.strayBytesRemoved = stray;
                recovery.outcome = SetRecovery::Outcome::Mended;
            }
        }
    }
    return recovery;
}

// Looks without the lock first, so a set with nothing to mend costs no waiting. That look only
// decides whether to lock; RecoverSetUnderLock examines everything afresh, as a writer may have
// finished meanwhile.
SetRecovery RecoverSet(const std::string& setPath, bool cutStrayTail,
                       std::chrono::milliseconds wait) {
    struct stat info;
    const bool journal = ::lstat(JournalPath(setPath).c_str(), &info) == 0;
    if (!journal) {
        const bool whole = ::stat(setPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
                           info.st_size % kRecordSize == 0;
        if (!cutStrayTail || whole)
            return {};
    }
    FileLock lock;
    switch (lock.Acquire(setPath, false, wait)) {
    case FileLock::Status::Locked:
        return RecoverSetUnderLock(setPath, cutStrayTail);
    case FileLock::Status::Busy: {
        SetRecovery busy;
        busy.outcome = SetRecovery::Outcome::Busy;
        return busy;
    }
    case FileLock::Status::Missing:
    case FileLock::Status::OpenFailed:
        break;
    }
    return {};
}

FinishedPart FinishedPartOf(const std::string& setPath, int fd) {
    FinishedPart part;
    struct stat info;
    // The size is taken before the journal is read: an append that starts in between has added
    // nothing to it.
    if (::fstat(fd, &info) != 0)
        return part;
    part.size = info.st_size;
    JournalNote note;
    switch (ReadJournal(setPath, note)) {
    case JournalRead::None:
        break;
    case JournalRead::Unreadable:
        part.unreadable = true;
        break;
    case JournalRead::Found:
        if (static_cast<std::uint64_t>(info.st_dev) == note.device &&
            static_cast<std::uint64_t>(info.st_ino) == note.inode) {
            part.interrupted = true;
            if (note.size < part.size) {
                part.unfinishedBytes = part.size - note.size;
                part.size = note.size;
            }
        }
        break;
    }
    return part;
}

} // namespace quillet
