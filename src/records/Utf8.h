#pragma once

// Text from a file is UTF-8 where it is well formed; every other byte stands for
// itself.

#include <cstddef>
#include <string_view>

namespace quillet {

// The length of the well-formed UTF-8 character at the start of bytes: 1 for an ASCII
// byte, 2 to 4 for a sequence of several bytes, and 0 when the bytes there are no
// character (a stray or overlong sequence, a surrogate, a code past U+10FFFF, a
// sequence cut off by the end, or no bytes at all).
std::size_t Utf8Length(std::string_view bytes);

} // namespace quillet
