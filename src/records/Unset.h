#pragma once

#include <cstdint>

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

} // namespace quillet
