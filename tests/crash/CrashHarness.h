#pragma once

// Programs killed at random moments. A crash case prepares a folder, names a program
// to run in it, and checks the folder after the program was killed (SIGKILL) or ran to
// its end; RunCrashTrials runs it trial after trial, each in a fresh folder, and
// collects what the checks found.
//
// The moments are spread over the whole run: the first trial runs the program to its
// end and times it, and every later one kills it after a delay drawn evenly from zero
// to that time (a run that ends first counts as not killed and is checked as well).
// The delays come from a seed that a failure reports: QUILLET_CRASH_SEED=N runs the
// same delays again.

#include "support/TempFolder.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace quillet::crash {

// A program run and its arguments, with the file its standard input reads (empty:
// /dev/null). It runs with the folder as its working directory.
struct Command {
    std::vector<std::string> args; // args[0] is the program's path
    std::string input;
};

struct CrashCase {
    // Makes the files of one trial in folder: the set before the program runs.
    std::function<void(const std::string& folder)> prepare;
    // What runs and is killed.
    std::function<Command(const std::string& folder)> command;
    // Checks folder after the program was killed (killed) or ended, and that the next
    // run works; adds what is wrong to findings.
    std::function<void(const std::string& folder, bool killed, std::vector<std::string>& findings)>
        check;
};

// Starts command in folder with standard output and error thrown away (or kept in
// errPath); returns its process id, -1 when it could not be started.
inline pid_t StartCommand(const Command& command, const std::string& folder,
                          const std::string& errPath = {}) {
    std::vector<char*> argv;
    for (const std::string& arg : command.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    const int in = ::open(command.input.empty() ? "/dev/null" : command.input.c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    const int err =
        errPath.empty() ? out : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0 || ::dup2(in, 0) < 0 ||
        ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
        ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// The bytes of the file at path, read in one go (a set of 20,000 records is 24 MB);
// empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// Runs command in folder to its end; returns its exit status (-1 when it did not exit
// by itself) and what it wrote on its standard error in err.
inline int RunCommand(const Command& command, const std::string& folder,
                      std::string* err = nullptr) {
    test::TempFolder side;
    const std::string errPath = side.PathOf("stderr");
    const pid_t child = StartCommand(command, folder, errPath);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    if (err != nullptr)
        *err = ReadWholeFile(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CrashReport {
    std::uint64_t seed = 0;
    int trials = 0;
    int killed = 0; // trials in which the kill came before the program's end
    std::vector<std::string> findings;
};

// Runs trials trials of the case, each in a fresh folder.
inline CrashReport RunCrashTrials(const CrashCase& c, int trials) {
    using Clock = std::chrono::steady_clock;
    CrashReport report;
    const char* given = std::getenv("QUILLET_CRASH_SEED");
    report.seed = given != nullptr ? std::strtoull(given, nullptr, 10) : std::random_device{}();
    std::mt19937_64 random(report.seed);
    std::chrono::microseconds whole{0};
    for (int trial = 0; trial < trials; ++trial) {
        test::TempFolder folder;
        const std::string path = folder.Path().string();
        c.prepare(path);
        const Command command = c.command(path);
        // The first trial runs to its end and times the run.
        const std::int64_t delay =
            trial == 0 ? -1 : std::uniform_int_distribution<std::int64_t>(0, whole.count())(random);
        const Clock::time_point started = Clock::now();
        const pid_t child = StartCommand(command, path);
        if (child < 0) {
            report.findings.push_back("the program could not be started");
            return report;
        }
        int status = 0;
        if (delay >= 0) {
            const timespec pause{static_cast<time_t>(delay / 1000000),
                                 static_cast<long>(delay % 1000000) * 1000};
            ::nanosleep(&pause, nullptr);
            ::kill(child, SIGKILL);
        }
        ::waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        // The shortest whole run sets the span of the delays: the first is slowed by a
        // cold start.
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
        if (!killed && (trial == 0 || took < whole))
            whole = took;
        report.killed += killed ? 1 : 0;
        ++report.trials;
        std::vector<std::string> found;
        c.check(path, killed, found);
        for (const std::string& finding : found)
            report.findings.push_back("trial " + std::to_string(trial) + " (" +
                                      (killed ? "killed after " + std::to_string(delay) + " us"
                                              : std::string("ran to its end")) +
                                      "): " + finding);
    }
    return report;
}

} // namespace quillet::crash
