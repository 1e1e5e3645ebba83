#pragma once

#include "Unset.h"

#include <chrono>
#include <string>

namespace quillet {

// An exclusive advisory lock (flock) on the file a path names, held for one
// read-modify-write. Every operation that rewrites a set file, the description file
// or the scratch file holds the file's lock from its first read to its last write,
// so two programs working on one folder never interleave their changes.
//
// A file replaced by renaming a new one over it is another file afterwards: a lock
// taken on the old one protects nothing. So after taking the lock, Acquire checks
// that the path still names the locked file and starts again if it does not. Every
// replacement in this program happens under the lock, which makes the check enough.
//
// The lock belongs to its own handle, opened for nothing but locking: the operation
// reads and writes through handles of its own, opened after Acquire succeeded, and
// the lock is let go when the FileLock is released or destroyed. Acquiring the lock
// of a file that this process already holds locked waits for itself: take each
// file's lock once, set file before scratch file.
class FileLock {
public:
    enum class [[nodiscard]] Status{
        Locked,     // the lock is held
        Missing,    // the path names no file (and create was not asked for)
        OpenFailed, // the file could not be opened or created, or is no file
        Busy,       // another program held the lock for longer than the wait
    };

    // How long Acquire waits for a lock that another program holds, unless the
    // environment variable QUILLET_LOCK_WAIT_MS names another wait (see WaitSetting).
    static constexpr std::chrono::milliseconds kWait{3000};
    // The longest wait the setting may ask for.
    static constexpr std::chrono::milliseconds kLongestWait{60000};
    // The wait a value of QUILLET_LOCK_WAIT_MS asks for: decimal milliseconds from 0 to
    // kLongestWait, nothing else. kWait for anything else and for no value (null).
    static std::chrono::milliseconds WaitSetting(const char* value);

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;

    // Opens the file at path (creating it empty when create is set and it is
    // missing; an existing file is never truncated) and takes its lock, waiting up
    // to wait (kWait when not given) while another program holds it. A folder, a
    // pipe or a socket is no file. Anything held before is released first.
    // A rewrite of the file that a stopped program left in its journal is finished
    // before the lock is handed over, so no one reads or writes a torn file under
    // it; one that cannot be finished makes the file OpenFailed.
    Status Acquire(const std::string& path, bool create);
    Status Acquire(const std::string& path, bool create, std::chrono::milliseconds wait);

    // Sets the wait of Acquire when none is given, in place of kWait; returns the
    // former one. Only for testing: the fault cases need no seconds per case.
    // As Acquire with create, for a file the program keeps for itself (the scratch
    // file): the name is never followed as a symbolic link, and anything but a regular
    // file with this one name is refused (OpenFailed, with notOwnFile set) without being
    // written.
    Status AcquireOwnFile(const std::string& path, bool& notOwnFile);

    static std::chrono::milliseconds ReplaceWaitForTesting(std::chrono::milliseconds wait);
    // Lets the lock go. Safe to call when nothing is held.
    void Release();
    bool Held() const { return m_fd >= 0; }
    // Whether the path now names the file this lock holds (the same file, not only
    // the same name): false when nothing is held.
    bool Names(const std::string& path) const;
    // Whether Acquire found a rewrite of the file that a stopped program had left half
    // done, and finished it (RewriteJournal.h) before it returned.
    bool FinishedRewrite() const { return m_finishedRewrite; }

private:
    Status Take(const std::string& path, bool create, std::chrono::milliseconds wait,
                bool* notOwnFile);
    int m_fd = -1;
    bool m_finishedRewrite = false;
};

// What a lock that could not be had means for an operation that writes: Busy when
// another program holds it, OpenFailed when the file is missing or cannot be opened.
inline IoStatus LockStatus(FileLock::Status status) {
    switch (status) {
    case FileLock::Status::Locked:
        return IoStatus::Ok;
    case FileLock::Status::Busy:
        return IoStatus::Busy;
    case FileLock::Status::Missing:
    case FileLock::Status::OpenFailed:
        break;
    }
    return IoStatus::OpenFailed;
}
// The same for the lock of the file at path, as a writer returns it.
inline IoResult LockResult(FileLock::Status status, const std::string& path) {
    const IoStatus io = LockStatus(status);
    return io == IoStatus::Ok ? IoResult() : IoFailure(io, path);
}

} // namespace quillet
