/*
 * Reads numbers from text, as doubles or exactly, and writes a double as text that reads back
 * unchanged. Both readings pass through Unsigned, so they accept the same characters and the same
 * decimal comma. The typed variants trim blanks first, and ExactNumberText tests its short form
 * with the same parser.
 */
#include "PlainNumber.h"

#include "ValueCoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace quillet {

namespace {
// The text of a plain number without its plus sign and with a decimal point; empty
// for a text that is none.
std::optional<std::string_view> Unsigned(std::string_view text, std::string& buffer) {
    // std::from_chars takes no leading plus sign, so it is removed here; without the second test
    // "+-5" would pass as -5.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-')
            return std::nullopt;
    }
    // Only digits, a sign, a decimal point or comma and an exponent: never "inf", "nan"
    // or a hexadecimal number.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ',' || c == 'e' ||
              c == 'E'))
            return std::nullopt;
    // "1,5" is rewritten as "1.5" in buffer, and the result then points into buffer, which must
    // outlive it. A single comma is a decimal point, so "1,234" is 1.234.
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
        if (text.find(',', comma + 1) != std::string_view::npos ||
            text.find('.') != std::string_view::npos)
            return std::nullopt;
        buffer = std::string(text);
        buffer[comma] = '.';
        return std::string_view(buffer);
    }
    return text;
}

// Unlike ==, this tells -0.0 from 0.0.
bool SameBytes(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool ParsePlainNumber(std::string_view text, double& nearest) {
    std::string buffer;
    const std::optional<std::string_view> number = Unsigned(text, buffer);
    if (!number)
        return false;
    // The grammar of a double, and within a double's magnitude.
    const auto [end, error] =
        std::from_chars(number->data(), number->data() + number->size(), nearest);
    // nearest may have been written even when the result is false: "5-3" stores 5 before the rest
    // is refused.
    return error == std::errc() && end == number->data() + number->size() && std::isfinite(nearest);
}

std::optional<ExactDecimal> ExactPlainNumber(std::string_view text) {
    std::string buffer;
    const std::optional<std::string_view> number = Unsigned(text, buffer);
    return number ? ExactDecimal::Parse(*number) : std::nullopt;
}

bool ParsePlainNumber(std::string_view text, ExactDecimal& x) {
    double nearest = 0;
    // The double reading comes first because it sets the grammar and the range; x stays as it was
    // on failure.
    if (!ParsePlainNumber(text, nearest))
        return false;
    const std::optional<ExactDecimal> exact = ExactPlainNumber(text);
    if (!exact)
        return false;
    x = *exact;
    return true;
}

std::optional<double> ParseTypedNumber(std::string_view text) {
    double nearest = 0;
    if (!ParsePlainNumber(TrimBlanks(text), nearest))
        return std::nullopt;
    return nearest;
}

TypedCount ParseTypedCount(std::string_view text) {
    TypedCount count;
    ExactDecimal x;
    if (!ParsePlainNumber(TrimBlanks(text), x))
        return count;
    // Positional digits, without trailing zeros after a point: a point is a fraction.
    const std::string digits = x.Text();
    if (digits.find('.') != std::string::npos) {
        count.kind = TypedCount::Kind::Fraction;
        return count;
    }
    count.kind = TypedCount::Kind::Whole;
    // 2^31 has ten digits, so a longer magnitude is larger and keeps the preset limit unparsed; up
    // to ten digits fit the 64-bit value and are then cut. "3000000000" gives 2147483648, one more
    // than a 32-bit count can be.
    constexpr std::int64_t kHeld = std::int64_t{1} << 31;
    const bool negative = digits[0] == '-';
    const std::string_view magnitude = std::string_view(digits).substr(negative ? 1 : 0);
    std::int64_t value = kHeld;
    if (magnitude.size() <= 10)
        std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value);
    count.value = (negative ? -1 : 1) * std::min(value, kHeld);
    return count;
}

std::string ExactNumberText(double v) {
    const std::string shown = FormatNumber(v);
    if (!std::isfinite(v))
        return shown;
    if (const std::optional<double> back = ParseTypedNumber(shown); back && SameBytes(*back, v))
        return shown;
    // The longest fixed text of a double takes 327 characters: "-0." and 324 decimals.
    char text[400];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    if (error != std::errc())
        return shown;
    std::string exact(text, end);
    return exact[0] == '-' ? exact : " " + exact;
}

} // namespace quillet
