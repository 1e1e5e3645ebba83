#pragma once

#include "ExactDecimal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The text without the blanks and tabs before and after it.
std::string_view TrimBlanks(std::string_view text);

// A plain number as a person or an instrument writes it: an optional sign, digits
// with "." or a single "," as the decimal point, an optional exponent; no blanks. False
// for anything else ("inf", "nan", hexadecimal, a thousands separator beside a point),
// and for numbers beyond the magnitude of a double; nearest is the double nearest to it.
bool ParsePlainNumber(std::string_view text, double& nearest);

// The exact value of a text that ParsePlainNumber takes.
std::optional<ExactDecimal> ExactPlainNumber(std::string_view text);

// The same number, exactly.
bool ParsePlainNumber(std::string_view text, ExactDecimal& x);

// A number typed into a field: a plain number with blanks before or after it. Empty
// when the text is none. The double is the one nearest to the decimal typed.
std::optional<double> ParseTypedNumber(std::string_view text);

// A count typed into a field: a plain number whose value is whole ("5", "+5", "5.00",
// "1e1").
struct TypedCount {
    enum class Kind {
        Whole,      // value holds it, held within +-2^31 so that any stored count compares
        Fraction,   // a number, but not a whole one
        NotANumber, // empty, or no plain number
    };
    Kind kind = Kind::NotANumber;
    std::int64_t value = 0;
};
TypedCount ParseTypedCount(std::string_view text);

// The text of v that reads back as v's very bytes: the number with a sign character
// (blank or "-") and two decimals where those read back as v, else the shortest
// decimal that does, with its sign character and without an exponent. Infinite and
// undefined values read as "inf" and "nan" with their sign characters, which read
// back as no number.
std::string ExactNumberText(double v);

} // namespace quillet
