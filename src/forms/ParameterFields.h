#pragma once

#include "records/ParameterRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quillet {

// Control ids shared by the two parameter dialogs (templates 129 and 130).
namespace parameter_ids {
inline constexpr int kName = 1006;
inline constexpr int kYesNo = 1007;
inline constexpr int kRange = 1008;
inline constexpr int kSubranges = 1009;
inline constexpr int kLow = 1010;
inline constexpr int kUpper = 1011;
inline constexpr int kSubrangesLabel = 1013;
inline constexpr int kLowLabel = 1014;
inline constexpr int kUpperLabel = 1015;

// The three number fields and their labels, always shown or hidden together.
inline constexpr int kRangeControls[] = {kSubranges, kSubrangesLabel, kLow,
                                         kUpper,     kLowLabel,       kUpperLabel};
} // namespace parameter_ids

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
