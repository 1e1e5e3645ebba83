/*
 * Takes an exclusive flock on the file a path names and holds it through a descriptor that closing
 * lets go. The public Acquire forms and AcquireOwnFile all end in Take, which opens the file,
 * refuses what is no file, polls for the lock, and then checks that the path still names what it
 * locked. A journal found at that point is dealt with before the descriptor is stored in m_fd, so
 * Held() turns true only for a file ready for use. One deadline covers the polling and the fresh
 * starts.
 */
#include "FileLock.h"

#include "RewriteJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {
using Clock = std::chrono::steady_clock;

// Opens path for locking only. Read access is enough for flock; a file that only
// allows writing is opened for writing. O_NONBLOCK keeps a pipe from holding the
// open up; it changes nothing for a file.
int OpenForLocking(const std::string& path, bool create, bool own) {
    const int flags =
        O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0) | (own ? O_NOFOLLOW : 0);
    int fd = ::open(path.c_str(), O_RDONLY | flags, 0666);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_WRONLY | flags, 0666);
    return fd;
}

// An inode number is unique only within its device, so both must match.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

// The source is left with -1, so its destructor closes nothing and the lock has one owner.
FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_finishedRewrite(std::exchange(other.m_finishedRewrite, false)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this test, assigning a lock to itself would release it.
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
        m_finishedRewrite = std::exchange(other.m_finishedRewrite, false);
    }
    return *this;
}

std::chrono::milliseconds FileLock::WaitSetting(const char* value) {
    if (value == nullptr || *value == '\0')
        return kWait;
    std::int64_t wait = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return kWait;
        wait = wait * 10 + (*c - '0');
        // Checked after each digit, so wait is at most 60000 before the next one and cannot
        // overflow: "60000" is accepted, while "60001" gives kWait, not the longest wait.
        if (wait > kLongestWait.count())
            return kWait;
    }
    return std::chrono::milliseconds(wait);
}

namespace {
// Read once at program start: a later change of the environment has no effect.
std::chrono::milliseconds g_wait = FileLock::WaitSetting(std::getenv("QUILLET_LOCK_WAIT_MS"));
} // namespace

std::chrono::milliseconds FileLock::ReplaceWaitForTesting(std::chrono::milliseconds wait) {
    return std::exchange(g_wait, wait);
}

FileLock::Status FileLock::Acquire(const std::string& path, bool create) {
    return Acquire(path, create, g_wait);
}

FileLock::Status FileLock::Acquire(const std::string& path, bool create,
                                   std::chrono::milliseconds wait) {
    return Take(path, create, wait, nullptr);
}

// The non-null pointer is what switches Take to its stricter checks.
FileLock::Status FileLock::AcquireOwnFile(const std::string& path, bool& notOwnFile) {
    notOwnFile = false;
    return Take(path, true, g_wait, &notOwnFile);
}

FileLock::Status FileLock::Take(const std::string& path, bool create,
                                std::chrono::milliseconds wait, bool* notOwnFile) {
    Release();
    const bool own = notOwnFile != nullptr;
    if (path.empty())
        return Status::OpenFailed;
    const Clock::time_point deadline = Clock::now() + wait;
    auto pause = std::chrono::milliseconds(5);
    for (;;) {
        const int fd = OpenForLocking(path, create, own);
        if (fd < 0) {
            if (own && errno == ELOOP) {
                *notOwnFile = true;
                return Status::OpenFailed;
            }
            // With create set, ENOENT means that something else is missing, such as the folder,
            // and counts as OpenFailed.
            return errno == ENOENT && !create ? Status::Missing : Status::OpenFailed;
        }
        struct stat held;
        if (::fstat(fd, &held) != 0 || S_ISDIR(held.st_mode) || S_ISFIFO(held.st_mode) ||
            S_ISSOCK(held.st_mode)) {
            ::close(fd);
            return Status::OpenFailed;
        }
        if (own && (!S_ISREG(held.st_mode) || held.st_nlink != 1)) {
            ::close(fd);
            *notOwnFile = true;
            return Status::OpenFailed;
        }
        bool locked = false;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                locked = true;
                break;
            }
            if (errno == EINTR)
                continue;
            // The deadline is tested after a failed try, so a wait of 0 still tries once.
            if (errno != EWOULDBLOCK || Clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(pause);
            // The pauses run 5, 10, 20, 40 and then 50 ms; a fresh start keeps the pause reached.
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
        if (!locked) {
            // Read before close, which may change errno.
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Status::Busy : Status::OpenFailed;
        }
        // The holder before us may have renamed a new file over the one we locked, or
        // removed it: then the path names another file, and the lock is taken anew.
        struct stat named;
        if (::stat(path.c_str(), &named) == 0 && SameFile(held, named)) {
            // Whoever wrote the journal held this lock: it was stopped part-way.
            if (HasRewriteJournal(path)) {
                const RewriteRecovery recovery = FinishRewriteUnderLock(path);
                if (recovery == RewriteRecovery::Failed) {
                    ::close(fd);
                    return Status::OpenFailed;
                }
                // Stored only on success; Release cleared the value of an earlier lock.
                m_finishedRewrite = recovery == RewriteRecovery::Finished;
            }
            m_fd = fd;
            return Status::Locked;
        }
        ::close(fd);
        // Bounds the fresh starts when the file keeps being replaced.
        if (Clock::now() >= deadline)
            return Status::Busy;
    }
}

void FileLock::Release() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the only handle lets the lock go
    m_fd = -1;
    m_finishedRewrite = false;
}

bool FileLock::Names(const std::string& path) const {
    struct stat held;
    struct stat named;
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           SameFile(held, named);
}

} // namespace quillet
