/*
 * Checks the reading of typed numbers and the writing of doubles as text. Tables pair typed text
 * with the double or count expected from it, and doubles with the exact text expected for them.
 * The last test joins the two directions: what ExactNumberText writes, ParseTypedNumber must read
 * back to the same bytes.
 */
#include "records/PlainNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Bytes are compared because == holds 0.0 and -0.0 equal, so a lost sign on "-0" would pass
// unseen.
bool SameBytes(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(TypedNumber, IsTheDoubleOfTheDecimalTyped) {
    const std::vector<std::pair<std::string, double>> numbers = {
        {"0.05", 0.05},
        {"-2.5", -2.5},
        {"+3", 3},
        {"1e3", 1000},
        {"0,05", 0.05},
        {"  12.9\t", 12.9},
        {".5", 0.5},
        {"5.", 5},
        {"-1.5E-2", -0.015},
        {"0.1", 0.1},
        {"-0", -0.0},
        {"1e-320", 1e-320},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const auto& [text, value] : numbers) {
        const std::optional<double> read = ParseTypedNumber(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_TRUE(SameBytes(*read, value)) << text;
    }
    // A comma may stand for the decimal point, but a second separator is refused, so "1.000,5" is
    // not read as a thousand. "1e400" is past the range of a double and refused, while the tiny
    // "1e-320" above is accepted.
    for (const char* text : {"", " ", "-", "+-1", "1e", "e3", "1.2.3", "1,2,3", "1.000,5", "1 000",
                             "0x10", "inf", "nan", "1e400", "12kg", "Undefined"})
        EXPECT_FALSE(ParseTypedNumber(text).has_value()) << text;
}

TEST(TypedCount, TellsWholeNumbersFractionsAndTheRest) {
    using Kind = TypedCount::Kind;
    struct Case {
        const char* text;
        Kind kind;
        std::int64_t value;
    };
    // Whole numbers too large are held at 2^31 either way: 99999999999 gives 2147483648. A
    // fraction or unreadable text leaves the value 0, so kind must be looked at first.
    const Case cases[] = {
        {"5", Kind::Whole, 5},
        {" +50 ", Kind::Whole, 50},
        {"5.00", Kind::Whole, 5},
        {"5,0", Kind::Whole, 5},
        {"1e1", Kind::Whole, 10},
        {"-4", Kind::Whole, -4},
        {"0", Kind::Whole, 0},
        {"99999999999", Kind::Whole, std::int64_t{1} << 31},
        {"-1e300", Kind::Whole, -(std::int64_t{1} << 31)},
        {"2.5", Kind::Fraction, 0},
        {"1e-1", Kind::Fraction, 0},
        {"", Kind::NotANumber, 0},
        {"five", Kind::NotANumber, 0},
        {"5 5", Kind::NotANumber, 0},
    };
    for (const Case& c : cases) {
        const TypedCount count = ParseTypedCount(c.text);
        EXPECT_EQ(count.kind, c.kind) << c.text;
        EXPECT_EQ(count.value, c.value) << c.text;
    }
}

TEST(ExactNumberText, TwoDecimalsWhereTheyReadBackElseTheShortestDecimal) {
    // A space takes the place of the minus sign. 2.675 keeps three decimals, since neither 2.67
    // nor 2.68 reads back as it.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, " 0.00"},
        {10, " 10.00"},
        {-3.25, "-3.25"},
        {0.05, " 0.05"},
        {999999, " 999999.00"},
        {1e20, " 100000000000000000000.00"},
        {0.1 + 0.2, " 0.30000000000000004"},
        {-1.0 / 3, "-0.3333333333333333"},
        {2.675, " 2.675"},
        {0.0000125, " 0.0000125"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::infinity(), " inf"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ExactNumberText(value), text) << value;
}

TEST(ExactNumberText, ReadsBackAsTheSameBytes) {
    // The fixed seed lets a failure be repeated.
    std::mt19937_64 random(21);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<int> cents(-1000000, 1000000);
    for (int i = 0; i < 20000; ++i) {
        double v = 0;
        if (i % 2 == 0) {
            const std::uint64_t pattern = bits(random);
            std::memcpy(&v, &pattern, sizeof v);
            // Infinities and NaNs are skipped, as the reader refuses "inf" and "nan".
            if (!std::isfinite(v))
                continue;
        } else {
            // Whole cents exercise the two-decimal form: -325 becomes -3.25.
            v = cents(random) / 100.0;
        }
        const std::optional<double> back = ParseTypedNumber(ExactNumberText(v));
        ASSERT_TRUE(back.has_value()) << ExactNumberText(v);
        EXPECT_TRUE(SameBytes(*back, v)) << ExactNumberText(v);
    }
}

} // namespace
} // namespace quillet
