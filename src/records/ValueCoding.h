#pragma once

#include "ParameterRecord.h"

#include <array>
#include <string>
#include <vector>

namespace quillet {

inline constexpr int kValueSymbolCount = 50;

// The 50 value symbols; the index of a symbol is the index of the value it codes.
extern const std::array<char, kValueSymbolCount> ValueSymbols;

// The fixed value-list entries of a Yes/No parameter.
inline constexpr const char* kYesEntry = "0    YES";
inline constexpr const char* kNoEntry = "1    NO";

// Label of slot k followed by the symbol of value v: three characters.
std::string ValueCode(int k, int v);

// Lower bound of subrange i: i * step + low, step = (upper - low) / count.
double SubrangeBound(const ParameterRecord& record, int i);

// Symbol i, four blanks, and the number text of bound with the given decimals.
std::string ValueEntryText(int i, double bound, int decimals = 2);

// Label, four blanks, name.
std::string NameEntryText(const ParameterRecord& record);

// The number with a sign character (blank or "-") and two decimals, rounded first to
// 11 significant digits and then half up to two decimals; all integer digits, never
// an exponent. Infinite and undefined values read " inf", "-inf" and " nan".
std::string FormatNumber(double v);

// The same with decimals decimals (0 to 9) instead of two: rounded first to 11
// significant digits, then half up to that many decimals.
std::string FormatNumber(double v, int decimals);

// The slot index named by the first two characters of a list entry ("00" to "99"),
// or -1 when they are not two digits.
int LabelIndex(const std::string& entry);

} // namespace quillet
