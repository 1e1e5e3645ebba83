#pragma once

#include <csignal>

#include <sys/resource.h>

namespace quillet::test {

// A disk that takes no more bytes, for the files of this process: while it lives, a
// write that would make a file longer than limit bytes fails (EFBIG, as a full disk
// fails with ENOSPC), whatever the file's name is. For files the program refuses to
// reach through a link to /dev/full, such as the scratch file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_held = ::getrlimit(RLIMIT_FSIZE, &m_former) == 0;
        if (m_held) {
            const rlimit lowered{limit, m_former.rlim_max};
            m_held = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
    }
    ~FileSizeLimit() {
        if (m_held)
            ::setrlimit(RLIMIT_FSIZE, &m_former);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set: the case cannot be acted out.
    bool Held() const { return m_held; }

private:
    rlimit m_former{};
    bool m_held = false;
    void (*m_signal)(int) = SIG_DFL;
};

} // namespace quillet::test
