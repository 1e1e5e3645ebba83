#include "records/Utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace quillet {
namespace {

TEST(Utf8Length, TakesWellFormedCharactersAndNothingElse) {
    const struct {
        std::string_view bytes;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"A\xC3", 1},
        {"\xC3\xA9x", 2},        // é
        {"\xE2\x82\xAC", 3},     // €
        {"\xF0\x9F\x98\x80", 4}, // U+1F600
        {"\xF4\x8F\xBF\xBF", 4}, // U+10FFFF, the last code
        {"\xF4\x90\x80\x80", 0}, // past U+10FFFF
        {"\xC0\xAF", 0},         // overlong '/'
        {"\xE0\x9F\xBF", 0},     // overlong below U+0800
        {"\xF0\x8F\xBF\xBF", 0}, // overlong below U+10000
        {"\xED\xA0\x80", 0},     // a surrogate
        {"\x80", 0},             // a continuation byte alone
        {"\xFF", 0},
        {"\xE2\x82", 0},     // cut off by the end
        {"\xE2\x28\xAC", 0}, // a byte that does not continue it
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Length(c.bytes), c.length) << testing::PrintToString(c.bytes);
}

} // namespace
} // namespace quillet
