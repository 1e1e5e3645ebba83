#pragma once

// What the fault cases share: a snapshot of a folder that never follows a link, and a
// runner that carries out one case in a child process as a user to whom permission
// bits apply. Files and records come from the shared test support.

#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>

namespace quillet::faults {

namespace fs = std::filesystem;

using test::BytesOf;
using test::DescriptionFileBytes;
using test::EmptyDescriptionBytes;
using test::FileBytes;
using test::MakeRecord;
using test::RecordsBytes;
using test::StoredParameter;
using test::TempFolder;
using test::WriteFileBytes;

// The account a case runs as when the tests run as root.
inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

// One entry of a folder, as it is on disk.
struct Entry {
    enum class Kind { Missing, Regular, Link, Folder, Other } kind = Kind::Missing;
    std::string bytes; // a regular file's contents, or a link's target
    bool operator==(const Entry&) const = default;
};

inline Entry RegularEntry(std::string bytes) {
    return {Entry::Kind::Regular, std::move(bytes)};
}

inline std::string Describe(const Entry& entry) {
    switch (entry.kind) {
    case Entry::Kind::Missing:
        return "missing";
    case Entry::Kind::Regular:
        return std::to_string(entry.bytes.size()) + " bytes";
    case Entry::Kind::Link:
        return "a link to " + entry.bytes;
    case Entry::Kind::Folder:
        return "a folder";
    case Entry::Kind::Other:
        return "something else";
    }
    return "?";
}

// Every entry of a folder by name. A link is recorded by its target and never read
// through: a link to /dev/full would read zeros for ever.
using Snapshot = std::map<std::string, Entry>;

inline Entry EntryAt(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || status.type() == fs::file_type::not_found)
        return {};
    switch (status.type()) {
    case fs::file_type::regular:
        return RegularEntry(FileBytes(path));
    case fs::file_type::symlink:
        return {Entry::Kind::Link, fs::read_symlink(path, error).string()};
    case fs::file_type::directory:
        return {Entry::Kind::Folder, {}};
    default:
        return {Entry::Kind::Other, {}};
    }
}

inline Snapshot TakeSnapshot(const fs::path& folder) {
    Snapshot snapshot;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error))
        snapshot[item.path().filename().string()] = EntryAt(item.path());
    return snapshot;
}

inline Entry Lookup(const Snapshot& snapshot, const std::string& name) {
    const auto it = snapshot.find(name);
    return it == snapshot.end() ? Entry{} : it->second;
}

// --- Running a case apart ---

// Makes the folder the child's own and becomes an unprivileged user, when running as
// root; then checks that permission bits really bind. Returns what went wrong.
inline std::string BecomeOrdinaryUser(const fs::path& folder) {
    if (::geteuid() == 0) {
        if (::chown(folder.c_str(), kNobodyUid, kNobodyGid) != 0)
            return "cannot hand the case folder to uid 65534: " + std::string(std::strerror(errno));
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGid) != 0 || ::setuid(kNobodyUid) != 0)
            return "cannot drop to uid 65534: " + std::string(std::strerror(errno));
    }
    const fs::path probe = folder / "permission-probe";
    const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0444);
    if (made < 0)
        return "cannot create a file in the case folder " + folder.string() + ": " +
               std::strerror(errno);
    ::close(made);
    const int writable = ::open(probe.c_str(), O_WRONLY);
    if (writable >= 0) {
        ::close(writable);
        return "a read-only file opens for writing: permission bits do not apply here";
    }
    ::unlink(probe.c_str());
    return {};
}

struct ChildOutcome {
    bool passed = false;
    std::string report; // what the child found wrong, or how it ended
};

// Runs body in a forked child inside a fresh folder, as an ordinary user. The child
// reports through a pipe and its exit status; a crash, a signal or a hang of more
// than a minute is a failure. The folder is removed afterwards.
inline ChildOutcome RunApart(const std::function<std::string(const fs::path&)>& body) {
    std::string pattern = (fs::temp_directory_path() / "quillet-fault-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {false, "cannot make a case folder: " + std::string(std::strerror(errno))};
    const fs::path folder = pattern;
    int channel[2];
    if (::pipe(channel) != 0)
        return {false, "cannot make a pipe"};

    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(60);
        std::string report = BecomeOrdinaryUser(folder);
        if (report.empty()) {
            try {
                report = body(folder);
            } catch (const std::exception& error) {
                report = std::string("unexpected exception: ") + error.what();
            }
        }
        for (std::size_t done = 0; done < report.size();) {
            const ssize_t put = ::write(channel[1], report.data() + done, report.size() - done);
            if (put <= 0)
                break;
            done += static_cast<std::size_t>(put);
        }
        ::close(channel[1]);
        ::_exit(report.empty() ? 0 : 1);
    }
    ::close(channel[1]);
    ChildOutcome outcome;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    if (child < 0) {
        outcome.report = "cannot fork";
    } else if (::waitpid(child, &status, 0) != child) {
        outcome.report = "lost the child process";
    } else if (WIFSIGNALED(status)) {
        outcome.report += "\nthe case ended by signal " + std::to_string(WTERMSIG(status)) +
                          (WTERMSIG(status) == SIGALRM ? " (it hung)" : " (it crashed)");
    } else if (WEXITSTATUS(status) == 0 && outcome.report.empty()) {
        outcome.passed = true;
    } else if (outcome.report.empty()) {
        outcome.report = "the case exited with status " + std::to_string(WEXITSTATUS(status));
    }

    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    for (const auto& item : fs::recursive_directory_iterator(folder, error))
        if (item.is_directory(error) && !item.is_symlink(error))
            fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(folder, error);
    return outcome;
}

} // namespace quillet::faults
