/*
 * Checks the text forms of numbers, subrange bounds, value symbols and name entries, and the
 * reading of a label back into its index. Number and list cases sit in tables that parameterized
 * suites run one by one, so a failure points at a single row. The list and entry tests get their
 * record from Range, which stores boundaries and count without checking them; that is how zero,
 * negative and huge counts reach the code under test. Expected texts are written out in full,
 * blanks included, since the width of an entry is part of what is tested.
 */
#include "records/ValueCoding.h"
#include "records/ParameterValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quillet {
namespace {

struct NumberCase {
    double value;
    const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of NumberCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.value << " gives \"" << c.text << '"';
}

class FormatNumberTable : public ::testing::TestWithParam<NumberCase> {};

// The first character is a blank or a minus, and halves round away from zero in decimal. The
// double nearest to 1.005 lies slightly below it, so rounding its exact value would give 1.00;
// taken to eleven significant digits first it is 1.0050000000, which gives 1.01. The minus stays
// even when the digits round to zero: -0.004 gives "-0.00".
TEST_P(FormatNumberTable, GivesSignCharacterAndTwoDecimals) {
    EXPECT_EQ(FormatNumber(GetParam().value), GetParam().text);
}

// The worked examples of the number text.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FormatNumberTable,
    ::testing::Values(NumberCase{0, " 0.00"}, NumberCase{0.5, " 0.50"}, NumberCase{2.345, " 2.35"},
                      NumberCase{12.5, " 12.50"}, NumberCase{-3.25, "-3.25"},
                      NumberCase{999999, " 999999.00"}, NumberCase{1.005, " 1.01"},
                      NumberCase{2.675, " 2.68"}, NumberCase{9.995, " 10.00"},
                      NumberCase{0.125, " 0.13"}, NumberCase{0.05, " 0.05"},
                      NumberCase{0.0995, " 0.10"}, NumberCase{0.995, " 1.00"},
                      NumberCase{-0.004, "-0.00"}, NumberCase{-0.005, "-0.01"},
                      NumberCase{100.0 / 3, " 33.33"}, NumberCase{200.0 / 3, " 66.67"}));

// The longest text of the supported range, and beyond it: every integer digit, never
// an exponent, the magnitude rounded to eleven significant digits first.
INSTANTIATE_TEST_SUITE_P(
    LargeNumbers, FormatNumberTable,
    ::testing::Values(NumberCase{9999999.994, " 9999999.99"},
                      NumberCase{9999999.995, " 10000000.00"}, NumberCase{10000000, " 10000000.00"},
                      NumberCase{-98765432.125, "-98765432.13"},
                      NumberCase{123456789.987, " 123456789.99"},
                      NumberCase{1e15, " 1000000000000000.00"},
                      NumberCase{1.23456789012345e20, " 123456789010000000000.00"}));

// Values the program never stores but may read from a damaged file.
INSTANTIATE_TEST_SUITE_P(
    NotFinite, FormatNumberTable,
    ::testing::Values(NumberCase{std::numeric_limits<double>::quiet_NaN(), " nan"},
                      NumberCase{std::numeric_limits<double>::infinity(), " inf"},
                      NumberCase{-std::numeric_limits<double>::infinity(), "-inf"}));

// The longest text two decimals can give: a sign character, 309 integer digits, the point and two
// decimals, 313 characters in all. A fixed buffer inside FormatNumber would have to hold that
// much.
TEST(FormatNumber, LargestDoubleIsWrittenOut) {
    const std::string text = FormatNumber(std::numeric_limits<double>::max());
    // 1.7976931348623157e308 to eleven digits: 17976931349 and 298 zeros.
    EXPECT_EQ(text, " 17976931349" + std::string(298, '0') + ".00");
}

ParameterRecord Range(double low, double upper, std::int32_t count) {
    ParameterRecord record;
    // Clearing comes first because only two bytes of the label are copied below, without a
    // terminator; the zeros left behind end it. The name brings its own, as the sixth byte of
    // "Range".
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.label, "07", 2);
    std::memcpy(record.name, "Range", 6);
    record.yesNo = UNSET;
    record.subrangeCount = count;
    record.lowBoundary = low;
    record.upperBoundary = upper;
    return record;
}

struct ValueListCase {
    const char* what;
    double low;
    double upper;
    std::int32_t count;
    std::vector<std::string> entries;
};

void PrintTo(const ValueListCase& c, std::ostream* os) {
    *os << c.what;
}

class ValueListTable : public ::testing::TestWithParam<ValueListCase> {};

// Entry i shows the lower bound of subrange i, low + i * (upper - low) / count, so the upper
// boundary itself is not listed. For 0 to 100 in 3, entry 2 is 200 / 3, written 66.67. Symbol and
// number are four blanks apart; a fifth blank is the sign character of a number that is not
// negative.
TEST_P(ValueListTable, ListsOneEntryPerSubrange) {
    const ValueListCase& c = GetParam();
    EXPECT_EQ(ValueListEntries(Range(c.low, c.upper, c.count), ValueList::Picked), c.entries)
        << c.what;
}

// A count of zero or below gives an empty list, not an error. With low above upper the step is
// negative: 10 + 1 * (0 - 10) / 2 = 5. An undefined low boundary makes each bound undefined,
// whatever the upper one is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueListTable,
    ::testing::Values(
        ValueListCase{
            "thirds of 0 to 100", 0, 100, 3, {"0     0.00", "1     33.33", "2     66.67"}},
        ValueListCase{"quarters of -1 to 1",
                      -1,
                      1,
                      4,
                      {"0    -1.00", "1    -0.50", "2     0.00", "3     0.50"}},
        ValueListCase{"one subrange: the low boundary", 5, 9, 1, {"0     5.00"}},
        ValueListCase{"no subranges", 0, 10, 0, {}}, ValueListCase{"negative count", 0, 10, -3, {}},
        ValueListCase{"low above upper: descending", 10, 0, 2, {"0     10.00", "1     5.00"}},
        ValueListCase{"undefined boundaries", std::nan(""), 1, 2, {"0     nan", "1     nan"}}));

// Two decimals wherever they tell neighbouring bounds apart (every range of whole
// numbers in at most 50 subranges); otherwise as many as it takes, at most six, for
// every bound of the parameter.
INSTANTIATE_TEST_SUITE_P(
    MoreDecimals, ValueListTable,
    ::testing::Values(
        ValueListCase{"hundredths stay at two decimals",
                      0.05,
                      0.08,
                      3,
                      {"0     0.05", "1     0.06", "2     0.07"}},
        ValueListCase{"0.05 to 0.06 in 4: three decimals",
                      0.05,
                      0.06,
                      4,
                      {"0     0.050", "1     0.053", "2     0.055", "3     0.058"}},
        ValueListCase{
            "only the upper boundary needs them", 0, 0.012, 2, {"0     0.000", "1     0.006"}},
        ValueListCase{"around zero, negative bounds",
                      -0.002,
                      0.002,
                      4,
                      {"0    -0.002", "1    -0.001", "2     0.000", "3     0.001"}},
        ValueListCase{"five decimals",
                      1,
                      1.0001,
                      4,
                      {"0     1.00000", "1     1.00003", "2     1.00005", "3     1.00008"}},
        ValueListCase{"six at most, even where they do not suffice",
                      0,
                      0.000001,
                      4,
                      {"0     0.000000", "1     0.000000", "2     0.000001", "3     0.000001"}},
        ValueListCase{"equal boundaries: more decimals would not help",
                      3,
                      3,
                      2,
                      {"0     3.00", "1     3.00"}}));

TEST(ValueList, WholeNumberRangesKeepTwoDecimals) {
    // The first pair is spelled out because it gives the list its element type; the bare braces
    // after it could not be deduced. Counts start at 1, so the list below has a last entry to look
    // at.
    for (const auto& [low, upper] : {std::pair{0, 1}, {-5, 5}, {1, 2}, {-100, 0}})
        for (int count = 1; count <= 50; ++count) {
            const ParameterRecord record = Range(low, upper, count);
            EXPECT_EQ(BoundDecimals(record), 2) << low << " " << upper << " " << count;
            // ValueEntryText without a decimals argument writes two, so this also shows that the
            // list took the same number of decimals as BoundDecimals reports. The closest bounds
            // here are 1 / 50 = 0.02 apart, which two decimals still separate.
            EXPECT_EQ(ValueListEntries(record, ValueList::Picked).back(),
                      ValueEntryText(count - 1, SubrangeBound(record, count - 1)));
        }
}

// The half goes away from zero at whatever place is asked for: 0.0525 to three decimals is 0.053,
// and 2.5 to none is 3 with no point, where rounding half to even would give 2. A carry may
// lengthen the integer part, as 9.9999995 does.
TEST(FormatNumber, WithMoreDecimalsRoundsTheSameWay) {
    const std::vector<std::tuple<double, int, std::string>> cases = {
        {0.0522, 3, " 0.052"},
        {0.0525, 3, " 0.053"},
        {1.000025, 5, " 1.00003"},
        {-0.0000004, 6, "-0.000000"},
        {9.9999995, 6, " 10.000000"},
        {123.456789, 4, " 123.4568"},
        {2.5, 0, " 3"},
        {0.1 + 0.2, 6, " 0.300000"},
    };
    for (const auto& [value, decimals, text] : cases)
        EXPECT_EQ(FormatNumber(value, decimals), text) << value << " " << decimals;
}

TEST(ValueList, HugeStoredCountGivesOneEntryPerSymbol) {
    const std::vector<std::string> entries =
        ValueListEntries(Range(0, 1, INT_MAX), ValueList::Picked);
    // Stops the test on a wrong size, since front and back of an empty vector are undefined. The
    // list has to be bounded by the 50 symbols, not by the stored count.
    ASSERT_EQ(entries.size(), 50u);
    EXPECT_EQ(entries.front(), "0     0.00");
    EXPECT_EQ(entries.back().substr(0, 5), "|    ");
}

// The position of a symbol is its subrange index, so the order must not be tidied: j stands at 18
// and i at 19, against the alphabet. A code is the parameter's index in two digits followed by
// that symbol; index 5 with subrange 37 gives "05@".
TEST(ValueSymbols, StandInTheirFixedOrder) {
    EXPECT_EQ(std::string(ValueSymbols.begin(), ValueSymbols.end()),
              "0123456789abcdefghjiklmnopqrstuvwxyz!@#$%^&*?/_+=|");
    EXPECT_EQ(ValueCode(5, 37), "05@");
    EXPECT_EQ(ValueCode(12, 0), "120");
    EXPECT_EQ(ValueCode(12, 1), "121");
    EXPECT_EQ(ValueCode(99, 49), "99|");
}

TEST(EntryTexts, NameEntryIsLabelFourBlanksAndName) {
    ParameterRecord record = Range(0, 1, 2);
    EXPECT_EQ(NameEntryText(record), "07    Range");
    EXPECT_EQ(ValueEntryText(19, -2.5), "i    -2.50");
    EXPECT_EQ(ValueEntryText(18, 2.5), "j     2.50");
}

// Both fields are filled to their last byte, so nothing inside them ends the text and the field
// size has to. A read that ran on would return more than 256 or 8 characters and fail the
// comparison.
TEST(EntryTexts, FieldsWithoutZeroByteAreReadWithinTheirSize) {
    ParameterRecord record = Range(0, 1, 2);
    std::memset(record.name, 'x', sizeof record.name);
    std::memset(record.label, '7', sizeof record.label);
    // Bytes an unbounded read would run into.
    record.yesNo = 0x41414141;
    EXPECT_EQ(NameText(record), std::string(256, 'x'));
    EXPECT_EQ(NameEntryText(record), "77777777    " + std::string(256, 'x'));
}

// Takes a whole name entry as well as a bare label, as what follows the two digits is ignored. A
// text that is too short or starts with something else gives -1, which cannot be mistaken for an
// index from 0 to 99.
TEST(LabelIndex, ReadsTheFirstTwoDigits) {
    EXPECT_EQ(LabelIndex("07    Weight"), 7);
    EXPECT_EQ(LabelIndex("99"), 99);
    EXPECT_EQ(LabelIndex("7"), -1);
    EXPECT_EQ(LabelIndex("x7    y"), -1);
}

} // namespace
} // namespace quillet
