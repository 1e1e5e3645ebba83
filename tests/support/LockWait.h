#pragma once

// The wait for a lock that another program holds, set for one test: a test of a file in
// use needs no seconds, and the one that waits out the real wait is sure to get it.

#include "records/FileLock.h"

#include <chrono>

namespace quillet::test {

class LockWait {
public:
    explicit LockWait(std::chrono::milliseconds wait)
        : m_former(FileLock::ReplaceWaitForTesting(wait)) {}
    ~LockWait() { FileLock::ReplaceWaitForTesting(m_former); }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

private:
    std::chrono::milliseconds m_former;
};

} // namespace quillet::test
