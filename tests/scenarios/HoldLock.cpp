// hold-lock FILE... -- COMMAND [ARG...]: runs COMMAND while holding the lock of each
// FILE (created empty when missing), as another program working on the same folder
// would. Exits with the command's status.

#include "records/FileLock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    std::vector<quillet::FileLock> locks;
    int at = 1;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        locks.emplace_back();
        if (locks.back().Acquire(argv[at], true) != quillet::FileLock::Status::Locked) {
            std::fprintf(stderr, "hold-lock: cannot lock %s\n", argv[at]);
            return 125;
        }
    }
    if (at + 1 >= argc) {
        std::fprintf(stderr, "usage: hold-lock FILE... -- COMMAND [ARG...]\n");
        return 125;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[at + 1], argv + at + 1);
        std::perror("hold-lock: cannot run the command");
        ::_exit(126);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return 125;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
