#pragma once

#include "records/ParameterRecord.h"
#include "resources/ParameterIds.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quillet {

// The most subranges a parameter can have: one value symbol each.
inline constexpr int kMaxSubranges = 50;

// Copies a typed name with its terminator into the record's name; the bytes after
// the terminator keep what they held. The record holds at most 255 bytes of a name:
// a longer one is cut at the last whole character that fits.
inline void CopyName(ParameterRecord& record, const std::string& text) {
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(kMaxNameLength));
    if (length < text.size()) {
        // Never keep the leading bytes of a character whose continuation is cut off.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(record.name, text.data(), length);
    record.name[length] = '\0';
}

} // namespace quillet
