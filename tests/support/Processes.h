#pragma once

// Child processes that start their work together: each waits at a barrier until
// Start, so that two programs really do work on one folder at the same time.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace quillet::test {

class ProcessGroup {
public:
    ProcessGroup() {
        if (::pipe(m_barrier) != 0)
            m_barrier[0] = m_barrier[1] = -1;
    }
    ~ProcessGroup() {
        Start();
        std::string ignored;
        Wait(ignored);
        if (m_barrier[0] >= 0)
            ::close(m_barrier[0]);
    }
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Forks a child that waits for Start, runs body and ends with its result (0 for
    // success) without running the parent's destructors. A child that runs longer
    // than a minute is stopped.
    void Spawn(const std::function<int()>& body) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60);
            ::close(m_barrier[1]);
            char byte;
            while (::read(m_barrier[0], &byte, 1) > 0) {
            }
            ::_exit(body());
        }
        if (child > 0)
            m_children.push_back(child);
    }

    // Lets every child go at once.
    void Start() {
        if (m_barrier[1] >= 0)
            ::close(m_barrier[1]);
        m_barrier[1] = -1;
    }

    // Waits for every child; true when each ended with 0. report tells which did not.
    bool Wait(std::string& report) {
        bool all = true;
        for (const pid_t child : m_children) {
            int status = 0;
            if (::waitpid(child, &status, 0) != child) {
                report += "lost a child process\n";
                all = false;
            } else if (WIFSIGNALED(status)) {
                report += "a child ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
                all = false;
            } else if (WEXITSTATUS(status) != 0) {
                report += "a child ended with " + std::to_string(WEXITSTATUS(status)) + "\n";
                all = false;
            }
        }
        m_children.clear();
        return all;
    }

private:
    int m_barrier[2] = {-1, -1};
    std::vector<pid_t> m_children;
};

} // namespace quillet::test
