#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// A decimal number held without rounding: a sign and a whole number of any size times
// a power of ten. Sums, differences, products with a whole number and comparisons are
// exact, so that a number read from its text is compared with others as it was
// written, never through the nearest double.
class ExactDecimal {
public:
    // Its largest and smallest power of ten: the first significant digit of a number
    // read from a text lies between 10^-kMaxPower and 10^kMaxPower, which holds every
    // finite double with room to spare.
    static constexpr int kMaxPower = 1000;

    ExactDecimal() = default; // zero

    // A number written as [+|-]digits[.digits][(e|E)[+|-]digits], where either the
    // digits before or those after the point may be missing (".5", "5."). Nothing
    // else is allowed: no blanks, no "inf" or "nan", no decimal comma. Empty when the
    // text is none, or when its first significant digit lies beyond kMaxPower.
    static std::optional<ExactDecimal> Parse(std::string_view text);

    // The shortest decimal that gives back v when read as a double; empty for an
    // infinite or undefined v.
    static std::optional<ExactDecimal> FromDouble(double v);

    bool IsZero() const { return m_limbs.empty(); }
    bool IsNegative() const { return m_negative; }

    friend ExactDecimal operator+(const ExactDecimal& a, const ExactDecimal& b);
    friend ExactDecimal operator-(const ExactDecimal& a, const ExactDecimal& b);
    friend ExactDecimal operator*(const ExactDecimal& a, std::uint32_t factor);
    friend std::strong_ordering operator<=>(const ExactDecimal& a, const ExactDecimal& b);
    friend bool operator==(const ExactDecimal& a, const ExactDecimal& b) { return (a <=> b) == 0; }

    // The number in positional notation: "-12.5", "0.001", "300"; no exponent.
    std::string Text() const;

private:
    // Whole-number parts of nine decimal digits each, least significant first; the
    // value is the sum of m_limbs[k] * 10^(9 * (k + m_scale)). No zero part stands at
    // either end, so that zero has none.
    static constexpr std::uint32_t kBase = 1000000000;
    bool m_negative = false;
    std::int64_t m_scale = 0;
    std::vector<std::uint32_t> m_limbs;

    std::uint32_t Limb(std::int64_t position) const;
    std::int64_t Top() const { return m_scale + static_cast<std::int64_t>(m_limbs.size()); }
    void Trim();
    static int CompareMagnitude(const ExactDecimal& a, const ExactDecimal& b);
    static ExactDecimal AddMagnitudes(const ExactDecimal& a, const ExactDecimal& b);
    // |a| - |b| for |a| >= |b|.
    static ExactDecimal SubtractMagnitudes(const ExactDecimal& a, const ExactDecimal& b);
    static ExactDecimal Sum(const ExactDecimal& a, const ExactDecimal& b, bool negateB);
};

} // namespace quillet
