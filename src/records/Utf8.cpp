/*
 * Sorts the lead byte by its high bits, folds in the continuation bytes and then checks the
 * finished code, so overlong forms and surrogates fail only at the end.
 */
#include "Utf8.h"

namespace quillet {

std::size_t Utf8Length(std::string_view bytes) {
    if (bytes.empty())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (length > bytes.size())
        return 0;
    // The shift leaves only the lead's payload bits: for length 3, 0x7F >> 3 is 0x0F, so 0xE2
    // gives 2.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // 0xC0 0x80 decodes to 0, below the least of 0x80, and is refused as overlong.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace quillet
