/*
 * Turns decimal text into sign, scale and base-10^9 limbs, computes on those limbs without
 * rounding, and writes them back as text. Parse builds the limbs, and FromDouble goes through it
 * by way of the shortest text of the double. Addition and subtraction meet in Sum, which picks a
 * magnitude routine by the signs and sets the sign of the result. Limb lines up operands of
 * different scale, and Trim restores the one form per value that comparison and IsZero rely on, so
 * a routine that builds limbs ends with it.
 */
#include "ExactDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillet {

namespace {
// Must agree with kBase, which is ten to this power.
constexpr int kLimbDigits = 9;

// Rounds toward minus infinity where plain division rounds toward zero: FloorDiv(-1, 9) is -1, not
// 0. Parse needs this so that the number of zeros it appends is never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}
} // namespace

std::optional<ExactDecimal> ExactDecimal::Parse(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // The digits from the first significant one on; the value is digits * 10^exponent.
    std::string digits;
    // Falls by one for each digit after the point, leading zeros included: "0.001" gives digits
    // "1" and exponent -3.
    std::int64_t exponent = 0;
    bool anyDigit = false;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (point)
                --exponent;
            if (!digits.empty() || c != '0')
                digits += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // An exponent letter, a second point or a foreign character ends the digits; what may
            // follow is decided below.
            break;
        }
    }
    // Refuses "", "+", "." and "e5".
    if (!anyDigit)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negativePower = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            negativePower = text[at++] == '-';
        if (at == text.size())
            return std::nullopt;
        // Far beyond any power a number may have; more digits change nothing.
        constexpr std::int64_t kSaturated = 1'000'000'000'000'000;
        std::int64_t power = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            power = std::min(power * 10 + (text[at] - '0'), kSaturated);
        exponent += negativePower ? -power : power;
    }
    if (at != text.size())
        return std::nullopt;

    ExactDecimal number;
    // Moves trailing zeros into the exponent: "300" becomes "3" with exponent 2.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    // Leaves before the sign and the range are looked at, so "-0" and "0e5000" are both plain
    // zero.
    if (digits.empty())
        return number;
    // The power of ten of the first digit: "12.5" has digits "125" and exponent -1, so 1.
    const std::int64_t first = exponent + static_cast<std::int64_t>(digits.size()) - 1;
    if (first > kMaxPower || first < -kMaxPower)
        return std::nullopt;
    // Align the last digit on a part of nine digits.
    number.m_scale = FloorDiv(exponent, kLimbDigits);
    // Appends 0 to 8 zeros. For "12.5" the scale is -1 and eight zeros make "12500000000", which
    // is cut from the right into the limbs 500000000 and 12.
    digits.append(static_cast<std::size_t>(exponent - number.m_scale * kLimbDigits), '0');
    for (std::size_t end = digits.size(); end > 0;) {
        const std::size_t begin = end > kLimbDigits ? end - kLimbDigits : 0;
        std::uint32_t limb = 0;
        for (std::size_t i = begin; i < end; ++i)
            limb = limb * 10 + static_cast<std::uint32_t>(digits[i] - '0');
        number.m_limbs.push_back(limb);
        end = begin;
    }
    number.m_negative = negative;
    number.Trim();
    return number;
}

std::optional<ExactDecimal> ExactDecimal::FromDouble(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v);
    if (error != std::errc())
        return std::nullopt;
    return Parse(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// Position counts powers of 10^9 from the decimal point, not from the lowest limb. Positions
// outside the stored limbs read as zero, so callers can walk two numbers of different scale
// together.
std::uint32_t ExactDecimal::Limb(std::int64_t position) const {
    const std::int64_t index = position - m_scale;
    return index >= 0 && index < static_cast<std::int64_t>(m_limbs.size())
               ? m_limbs[static_cast<std::size_t>(index)]
               : 0;
}

// Dropping low zero limbs raises the scale by as many, which keeps the value: limbs {0, 5} at
// scale 0 become {5} at scale 1. A zero loses its sign and scale, so there is no negative zero.
void ExactDecimal::Trim() {
    while (!m_limbs.empty() && m_limbs.back() == 0)
        m_limbs.pop_back();
    std::size_t low = 0;
    while (low < m_limbs.size() && m_limbs[low] == 0)
        ++low;
    if (low > 0) {
        m_limbs.erase(m_limbs.begin(), m_limbs.begin() + static_cast<std::ptrdiff_t>(low));
        m_scale += static_cast<std::int64_t>(low);
    }
    if (m_limbs.empty()) {
        m_scale = 0;
        m_negative = false;
    }
}

int ExactDecimal::CompareMagnitude(const ExactDecimal& a, const ExactDecimal& b) {
    // Zero has Top() 0 but 1e-10 has Top() -1, so comparing tops would rank zero above it.
    if (a.IsZero() || b.IsZero())
        return (a.IsZero() ? 0 : 1) - (b.IsZero() ? 0 : 1);
    // Neither has a zero part at its top, so the higher top is the larger number.
    if (a.Top() != b.Top())
        return a.Top() < b.Top() ? -1 : 1;
    const std::int64_t bottom = std::min(a.m_scale, b.m_scale);
    for (std::int64_t p = a.Top() - 1; p >= bottom; --p) {
        const std::uint32_t x = a.Limb(p);
        const std::uint32_t y = b.Limb(p);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Ignores both signs and returns a non-negative number; Sum sets the sign.
ExactDecimal ExactDecimal::AddMagnitudes(const ExactDecimal& a, const ExactDecimal& b) {
    if (a.IsZero() || b.IsZero()) {
        ExactDecimal sum = a.IsZero() ? b : a;
        sum.m_negative = false;
        return sum;
    }
    ExactDecimal sum;
    sum.m_scale = std::min(a.m_scale, b.m_scale);
    const std::int64_t top = std::max(a.Top(), b.Top());
    std::uint32_t carry = 0;
    for (std::int64_t p = sum.m_scale; p < top; ++p) {
        // At most 1,999,999,999, which fits 32 bits and leaves a carry of 0 or 1.
        const std::uint32_t part = a.Limb(p) + b.Limb(p) + carry;
        carry = part >= kBase ? 1 : 0;
        sum.m_limbs.push_back(part - carry * kBase);
    }
    if (carry > 0)
        sum.m_limbs.push_back(carry);
    sum.Trim();
    return sum;
}

// A borrow left after the top limb is dropped, hence the precondition. For 5 - 0.5 the lower limb
// borrows to give 500000000 and the upper gives 5 - 1 = 4.
ExactDecimal ExactDecimal::SubtractMagnitudes(const ExactDecimal& a, const ExactDecimal& b) {
    ExactDecimal difference;
    difference.m_scale = std::min(a.m_scale, b.m_scale);
    std::uint32_t borrow = 0;
    for (std::int64_t p = difference.m_scale; p < a.Top(); ++p) {
        const std::uint32_t taken = b.Limb(p) + borrow;
        const std::uint32_t x = a.Limb(p);
        borrow = x < taken ? 1 : 0;
        difference.m_limbs.push_back(x + borrow * kBase - taken);
    }
    difference.Trim();
    return difference;
}

// Unlike signs subtract the smaller magnitude from the larger, whose sign wins: 3 - 5 gives
// magnitude 2 with the flipped sign of b, so -2.
ExactDecimal ExactDecimal::Sum(const ExactDecimal& a, const ExactDecimal& b, bool negateB) {
    const bool bNegative = b.m_negative != negateB;
    ExactDecimal result;
    if (a.m_negative == bNegative) {
        result = AddMagnitudes(a, b);
        result.m_negative = a.m_negative;
    } else {
        const int order = CompareMagnitude(a, b);
        if (order == 0)
            return result;
        result = order > 0 ? SubtractMagnitudes(a, b) : SubtractMagnitudes(b, a);
        result.m_negative = order > 0 ? a.m_negative : bNegative;
    }
    result.Trim();
    return result;
}

ExactDecimal operator+(const ExactDecimal& a, const ExactDecimal& b) {
    return ExactDecimal::Sum(a, b, false);
}

ExactDecimal operator-(const ExactDecimal& a, const ExactDecimal& b) {
    return ExactDecimal::Sum(a, b, true);
}

ExactDecimal operator*(const ExactDecimal& a, std::uint32_t factor) {
    ExactDecimal product;
    if (a.IsZero() || factor == 0)
        return product;
    product.m_negative = a.m_negative;
    product.m_scale = a.m_scale;
    std::uint64_t carry = 0;
    for (const std::uint32_t limb : a.m_limbs) {
        // Below 2^63 even for the largest limb and factor, so 64 bits suffice.
        const std::uint64_t part = static_cast<std::uint64_t>(limb) * factor + carry;
        product.m_limbs.push_back(static_cast<std::uint32_t>(part % ExactDecimal::kBase));
        carry = part / ExactDecimal::kBase;
    }
    // The carry can exceed a limb: 999999999 * 4294967295 leaves 4294967290, stored as 294967290
    // and 4.
    while (carry > 0) {
        product.m_limbs.push_back(static_cast<std::uint32_t>(carry % ExactDecimal::kBase));
        carry /= ExactDecimal::kBase;
    }
    product.Trim();
    return product;
}

std::strong_ordering operator<=>(const ExactDecimal& a, const ExactDecimal& b) {
    if (a.m_negative != b.m_negative)
        return a.m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
    // Between two negatives the larger magnitude is the smaller number, so the order is reversed.
    int order = ExactDecimal::CompareMagnitude(a, b);
    if (a.m_negative)
        order = -order;
    return order < 0   ? std::strong_ordering::less
           : order > 0 ? std::strong_ordering::greater
                       : std::strong_ordering::equal;
}

std::string ExactDecimal::Text() const {
    if (IsZero())
        return "0";
    std::string digits = std::to_string(m_limbs.back());
    for (std::size_t k = m_limbs.size() - 1; k-- > 0;) {
        const std::string part = std::to_string(m_limbs[k]);
        // Inner limbs need their leading zeros: {5, 1} at scale 0 is "1000000005", not "15".
        digits.append(kLimbDigits - part.size(), '0');
        digits += part;
    }
    if (m_scale >= 0) {
        digits.append(static_cast<std::size_t>(m_scale * kLimbDigits), '0');
    } else {
        const std::size_t fraction = static_cast<std::size_t>(-m_scale * kLimbDigits);
        // Pads so that one digit stays before the point: 0.001 is limb 1000000 at scale -1, padded
        // to "0001000000" and then written "0.001".
        if (digits.size() <= fraction)
            digits.insert(0, fraction - digits.size() + 1, '0');
        digits.insert(digits.size() - fraction, 1, '.');
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    return (m_negative ? "-" : "") + digits;
}

} // namespace quillet
