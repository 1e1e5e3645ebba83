/*
 * Checks a decimal number type mainly by comparing the text it prints with literal expected texts,
 * so that no rounding in the test hides an error. Numbers come in through Parse or FromDouble,
 * which return an empty optional for unusable input, and go out through Text. The arithmetic and
 * comparison tests build their operands with D and so depend on correct parsing.
 */
#include "records/ExactDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

// A text that does not parse is recorded as a failure and the test goes on with a default number;
// ASSERT_TRUE would not compile here, as it returns without a value.
ExactDecimal D(const std::string& text) {
    const std::optional<ExactDecimal> number = ExactDecimal::Parse(text);
    EXPECT_TRUE(number.has_value()) << text;
    return number.value_or(ExactDecimal());
}

// The limit of 1000 applies to the number and not to the written exponent: a 1 with 2000 zeros and
// e-2000 is plain 1, and zero may carry a huge exponent, while 1e1001 is refused.
TEST(ExactDecimal, ReadsDecimalTextsAsWritten) {
    // text, the number in positional notation ("" where the text is none)
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "0"},
        {"-0.000", "0"},
        {"+3", "3"},
        {"2.4", "2.4"},
        {"-0.05", "-0.05"},
        {".5", "0.5"},
        {"5.", "5"},
        {"007.2500", "7.25"},
        {"1e3", "1000"},
        {"-25E-1", "-2.5"},
        {"1.5e+2", "150"},
        {"123456789012345678901234567890.5", "123456789012345678901234567890.5"},
        {"0.1000000000000000055511151231257827", "0.1000000000000000055511151231257827"},
        {"0e99999999999999999999", "0"},
        {"1" + std::string(2000, '0') + "e-2000", "1"},
        {"1e1000", "1" + std::string(1000, '0')},
        {"1e-1000", "0." + std::string(999, '0') + "1"},
        {"1e1001", ""},
        {"1e-1001", ""},
        {"", ""},
        {"-", ""},
        {".", ""},
        {"1e", ""},
        {"1e+", ""},
        {"1.2.3", ""},
        {"1,5", ""},
        {" 1", ""},
        {"inf", ""},
        {"nan", ""},
        {"0x10", ""},
        {"--1", ""},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<ExactDecimal> number = ExactDecimal::Parse(text);
        EXPECT_EQ(number.has_value(), !expected.empty()) << text;
        if (number) {
            EXPECT_EQ(number->Text(), expected) << text;
        }
    }
}

// Expected is the shortest decimal that reads back as the same double: 0.1 stays 0.1, but 0.1 +
// 0.2 is another double than 0.3 and needs 17 digits.
TEST(ExactDecimal, DoublesAsTheirShortestDecimals) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {0.05, "0.05"},
        {1e20, "100000000000000000000"},
        {999999, "999999"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::nextafter(2.4, 0.0), "2.3999999999999995"},
        {std::numeric_limits<double>::denorm_min(), "0." + std::string(323, '0') + "5"},
    };
    for (const auto& [value, text] : cases) {
        const std::optional<ExactDecimal> number = ExactDecimal::FromDouble(value);
        ASSERT_TRUE(number.has_value()) << text;
        EXPECT_EQ(number->Text(), text);
    }
    EXPECT_FALSE(ExactDecimal::FromDouble(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(ExactDecimal::FromDouble(std::nan("")));
}

TEST(ExactDecimal, SumsDifferencesAndProductsAreExact) {
    struct Case {
        std::string a, b, sum, difference;
    };
    // The rows cover carries and borrows across the point, cancelling to zero, and operands far
    // apart: 1e20 plus 1e-20 takes 41 digits, where a double holds about 17.
    const std::vector<Case> cases = {
        {"0.1", "0.2", "0.3", "-0.1"},
        {"5", "-5", "0", "10"},
        {"-2.5", "3.7", "1.2", "-6.2"},
        {"999999999.999999999", "0.000000001", "1000000000", "999999999.999999998"},
        {"1e20", "1e-20", "100000000000000000000.00000000000000000001",
         "99999999999999999999.99999999999999999999"},
        {"-1000000000", "-0.5", "-1000000000.5", "-999999999.5"},
        {"0", "-7", "-7", "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((D(c.a) + D(c.b)).Text(), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ((D(c.a) - D(c.b)).Text(), c.difference) << c.a << " - " << c.b;
    }
    EXPECT_EQ((D("0.05") * 50).Text(), "2.5");
    // The factor is too large for a signed 32-bit int, and its nine zeros use up the nine
    // decimals.
    EXPECT_EQ((D("-123456789.123456789") * 4000000000u).Text(), "-493827156493827156");
    EXPECT_EQ((D("3.7") * 0).Text(), "0");
}

TEST(ExactDecimal, ComparesWithoutRounding) {
    // Ascending; neighbours differ by far less than a double tells apart.
    const std::vector<std::string> ascending = {"-1e1000", "-2.5000000000000000000001",
                                                "-2.5",    "-0.000000000000000000001",
                                                "0",       "1e-1000",
                                                "0.3",     "0.30000000000000000001",
                                                "2.4",     "2.4000000000000000000001",
                                                "1e20",    "100000000000000000000.000000001",
                                                "1e1000"};
    // Pairs are compared in both orders and numbers also with themselves; the indexes give the
    // expected answer, so 2.4 (index 8) against 0.3 (index 6) must be greater.
    for (std::size_t i = 0; i < ascending.size(); ++i)
        for (std::size_t j = 0; j < ascending.size(); ++j)
            EXPECT_EQ(D(ascending[i]) <=> D(ascending[j]), i <=> j)
                << ascending[i] << " against " << ascending[j];
    EXPECT_EQ(D("2.40"), D("24e-1"));
    EXPECT_EQ(D("-0"), D("0"));
}

} // namespace
} // namespace quillet
