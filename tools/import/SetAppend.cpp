#include "SetAppend.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quillet {

namespace {
// How long the lock of a set is waited for before the import gives up.
constexpr auto kLockWait = std::chrono::seconds(10);
} // namespace

SetAppend::~SetAppend() {
    if (m_fd >= 0)
        ::close(m_fd);
}

SetAppend::Outcome SetAppend::Begin(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return Outcome::OpenFailed;
        struct stat opened;
        if (::fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(m_fd);
            m_fd = -1;
            return Outcome::OpenFailed;
        }
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) ||
                std::chrono::steady_clock::now() >= deadline) {
                ::close(m_fd);
                m_fd = -1;
                return Outcome::Busy;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A program that replaced the file while we waited leaves us holding the lock of
        // a file that no longer has this name: start again on the new one.
        struct stat named;
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            struct stat now;
            ::fstat(m_fd, &now);
            m_sizeBefore = static_cast<std::int64_t>(now.st_size);
            return m_sizeBefore % kRecordSize == 0 ? Outcome::Ok : Outcome::StrayBytes;
        }
        ::close(m_fd);
        m_fd = -1;
    }
}

bool SetAppend::Write(const ExperimentRecord* records, std::size_t count) {
    const char* data = reinterpret_cast<const char*>(records);
    std::size_t left = count * sizeof(ExperimentRecord);
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool SetAppend::Finish() {
    const bool synced = ::fsync(m_fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    ::close(m_fd); // also lets the lock go
    m_fd = -1;
    return synced;
}

void SetAppend::Abandon() {
    if (m_fd < 0)
        return;
    // A partial write may have left part of a record: cut back to the old end.
    if (::ftruncate(m_fd, m_sizeBefore) != 0) {
        // Nothing more can be done; the caller reports the failed write.
    }
    ::close(m_fd);
    m_fd = -1;
}

} // namespace quillet
