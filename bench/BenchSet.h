#pragma once

// A description set of a given number of stored descriptions, and the floor that any
// refresh of its listing has to pay: reading the file whole and writing the listing's
// text with a plain loop.

#include "records/ExperimentRecord.h"
#include "records/File.h"
#include "records/ParameterRecord.h"
#include "records/ValueCoding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace quillet::bench {

namespace fs = std::filesystem;

// A set-up or a floor that failed would measure nothing: the benchmark stops, saying so.
inline void Must(bool done, const char* what) {
    if (!done) {
        std::fprintf(stderr, "benchmark: %s failed\n", what);
        std::exit(1);
    }
}
inline void Must(const IoResult& result, const char* what) {
    Must(result.ok(), what);
}
inline constexpr int kCodesPerRecord = 20;

// Processor time of this process, user and system: other work on a shared machine
// does not count, the kernel's reading and writing for the process does.
inline double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// A program run as a process of its own and measured.
struct ChildRun {
    int status = -1;        // its exit status; -1 when it did not start or did not exit
    double seconds = 0;     // processor time, user and system: other work does not count
    double wall = 0;        // seconds from start to end
    long peakKilobytes = 0; // the peak resident size
};

// Runs args[0], found on PATH when it names no folder, with args, its standard output
// into stdoutPath, and waits for it.
inline ChildRun RunChild(const std::vector<std::string>& args, const std::string& stdoutPath) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
            run.peakKilobytes = usage.ru_maxrss;
        }
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// A folder of its own for one benchmark, emptied first.
inline fs::path BenchFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("quillet-bench-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// run1.dsc with no parameters and run1.exp with count records of 20 codes each.
inline void WriteSet(const fs::path& dir, int count) {
    Must(CreateEmptyDescriptionFile(NoHistory(), (dir / "run1.dsc").string()),
         "making the description file");
    ExperimentRecord record;
    ResetExperimentRecord(record);
    for (int k = 0; k < kCodesPerRecord; ++k) {
        const std::string code = ValueCode(k, k % 10);
        std::memcpy(record.cells[k].code, code.c_str(), code.size() + 1);
    }
    File file;
    Must(file.Open((dir / "run1.exp").string(), OpenMode::WriteTruncate), "making the set");
    for (int i = 0; i < count; ++i)
        Must(file.Write(&record, sizeof record), "writing the set");
    Must(file.Close(), "writing the set");
}

// Reads the file whole, in blocks of 1 MB into one buffer, and writes the listing's
// text with one plain loop over the records of each block: the least any listing of
// these bytes costs. The buffer is kept between calls, like a file's stream buffer.
inline std::string FloorListing(const fs::path& exp, std::string& block) {
    constexpr std::size_t kRecordsPerBlock = (1u << 20) / sizeof(ExperimentRecord);
    block.resize(kRecordsPerBlock * sizeof(ExperimentRecord));
    File file;
    Must(file.Open(exp.string(), OpenMode::Read), "opening the set");
    const std::size_t count = static_cast<std::size_t>(file.Size()) / sizeof(ExperimentRecord);
    Must(file.Seek(0), "reading the set");

    std::string text;
    text.reserve(count * 100);
    for (std::size_t first = 0; first < count; first += kRecordsPerBlock) {
        const std::size_t n = std::min(kRecordsPerBlock, count - first);
        file.Read(block.data(), n * sizeof(ExperimentRecord));
        for (std::size_t r = 0; r < n; ++r) {
            const auto* cells = reinterpret_cast<const ExperimentCell*>(
                block.data() + r * sizeof(ExperimentRecord));
            text += std::to_string(first + r + 1);
            text += ")   ";
            for (int k = 0; k < kCells; ++k) {
                if (std::memcmp(cells[k].code, "@@@@", 4) == 0)
                    continue;
                text.append(cells[k].code, strnlen(cells[k].code, 4));
                text += ',';
            }
            if (cells[0].assessment == kPositive)
                text += "  POSITIVE";
            else if (cells[0].assessment == kNegative)
                text += "  NEGATIVE";
            text += "\r\n";
        }
    }
    file.CloseAfterReading();
    return text;
}

inline std::string FloorListing(const fs::path& exp) {
    std::string bytes;
    return FloorListing(exp, bytes);
}

} // namespace quillet::bench
