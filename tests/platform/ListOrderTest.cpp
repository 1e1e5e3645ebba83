#include "platform/ListOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

TEST(ListOrder, ComparesBytesAfterLowerCasing) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},      {"ABD", "abc", 1},
        {"ab", "abc", -1},      {"", "", 0},
        {"", "a", -1},          {"02j", "01z", 1},
        {"POSITIVE", "05a", 1}, {"Z", "_", 1}, // 'Z' compares as 'z' (122), after '_' (95)
        {"[", "a", -1},                        // '[' (91) stays before the letters
        {"\xC4", "\xE4", -1},                  // bytes beyond ASCII keep their value
        {"a\xE4", "A\xE4", 0},
    };
    for (const Case& c : cases) {
        // Only the sign of the result is fixed, so it is reduced to -1, 0 or 1 before comparing.
        const int result = CompareListText(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(ListOrder, NewEntryGoesAfterEqualOnes) {
    std::vector<std::string> entries;
    // The position is worked out afresh for each text. The last "b" meets "b" and "B", which
    // compare equal to it, and lands behind both.
    for (const char* text : {"b", "B", "a", "NEGATIVE", "05c", "b", "01x"})
        entries.insert(entries.begin() + SortedInsertPosition(entries, text), text);
    EXPECT_EQ(entries, (std::vector<std::string>{"01x", "05c", "a", "b", "B", "b", "NEGATIVE"}));
}

TEST(ListOrder, PrefixSearchIgnoresCaseStartsAfterAndWraps) {
    const std::vector<std::string> entries{"POSITIVE", "02a", "positive x", "03b"};
    struct Case {
        int after;
        const char* prefix;
        int found;
    };
    // With after 2, "POS" looks at entry 3 and then goes round to 0. An index past the end, such
    // as 7, also goes round, and "02ab" fails because it is longer than "02a".
    const Case cases[] = {
        {-1, "pos", 0}, {0, "pos", 2}, {2, "POS", 0}, {3, "Positive", 0}, {1, "03", 3},
        {-1, "04", -1}, {-1, "", 0},   {2, "", 3},    {7, "02", 1},       {-1, "02ab", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindListPrefix(entries, c.after, c.prefix), c.found)
            << "after " << c.after << " prefix " << c.prefix;
    // An empty list gives -1 even for the empty prefix.
    EXPECT_EQ(FindListPrefix({}, -1, ""), -1);
    EXPECT_TRUE(HasListPrefix("Negative", "NEG"));
    EXPECT_FALSE(HasListPrefix("NE", "NEG"));
}

} // namespace
} // namespace quillet
