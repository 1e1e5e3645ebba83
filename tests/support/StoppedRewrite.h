#pragma once

// A rewrite in place that a program stopped part-way: its journal complete beside the
// file, the file itself not yet written over.

#include "records/File.h"
#include "records/RewriteJournal.h"

#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace quillet::test {

// Rewrites the file at path in place with content in a child process that stops (as a
// killed program) at its first write over the file: the journal's content and its
// closing mark are its first two writes. True when the child stopped there.
inline bool LeaveStoppedRewrite(const std::string& path, const std::string& content) {
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        static int writes = 0;
        ReplaceWriteCallForTesting([](int) {
            if (++writes == 3)
                ::_exit(3);
            return true;
        });
        const bool done = RewriteInPlace(
            path, [&](File& out) { return out.Write(content.data(), content.size()); });
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 3;
}

} // namespace quillet::test
