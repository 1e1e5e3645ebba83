#pragma once

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

namespace quillet {

// The marker of an integer or double field that has no value (999999 and 999999.0).
inline constexpr std::int32_t UNSET = 999999;

// Result of an operation that writes a file.
enum class [[nodiscard]] IoStatus{
    Ok,
    OpenFailed,  // the file could not be opened (missing, no rights, a folder)
    WriteFailed, // the file opened, but the bytes could not all be stored
    ReadFailed,  // a file that had to be copied could not be read
    Busy,        // another program held the file's lock too long; nothing was done
    Changed,     // the file no longer held what the caller read from it; nothing was done
};

// What a writer of the records layer returns: the status, and on failure the file it
// concerns (with several files, the one that failed) and the system's reason
// (errno; 0 for Busy and Changed, which are no failure of the system). A writer
// builds no message from it: the forms and the tools do.
struct [[nodiscard]] IoResult {
    IoStatus status = IoStatus::Ok;
    std::string path;
    int error = 0;

    IoResult() = default;
    IoResult(IoStatus s) : status(s) {} // a bare status converts: Ok above all
    IoResult(IoStatus s, std::string p, int e) : status(s), path(std::move(p)), error(e) {}

    bool ok() const { return status == IoStatus::Ok; }
    friend bool operator==(const IoResult& result, IoStatus s) { return result.status == s; }
};

// A failure with status concerning path, with the reason the system gave last (errno)
// when the status is one the system causes.
inline IoResult IoFailure(IoStatus status, std::string path) {
    const bool system = status != IoStatus::Busy && status != IoStatus::Changed;
    return {status, std::move(path), system ? errno : 0};
}

} // namespace quillet
