/*
 * Turns slots, value indexes and numbers into the short codes and list texts that people see, and
 * reads a slot number back from an entry's first two characters. ValueCode and ValueEntryText draw
 * on one symbol table, so a value shows the same symbol in both. Numbers pass through
 * FormatNumber, which rounds in decimal digits.
 */
#include "ValueCoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quillet {

// A value's index is its position here, so the order must stay: 'j' is 18 and 'i' is 19.
const std::array<char, kValueSymbolCount> ValueSymbols = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
    'h', 'j', 'i', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x',
    'y', 'z', '!', '@', '#', '$', '%', '^', '&', '*', '?', '/', '_', '+', '=', '|'};

// Neither index is checked: k must be a valid slot and v must be below kValueSymbolCount.
std::string ValueCode(int k, int v) {
    std::string code(ParameterLabels[k]);
    code += ValueSymbols[static_cast<std::size_t>(v)];
    return code;
}

// Bound i is the lower edge of subrange i: from 10 to 20 in 4 subranges, bound 1 is 12.5.
double SubrangeBound(const ParameterRecord& record, int i) {
    const double step =
        (record.upperBoundary - record.lowBoundary) / static_cast<double>(record.subrangeCount);
    return static_cast<double>(i) * step + record.lowBoundary;
}

std::string ValueEntryText(int i, double bound, int decimals) {
    std::string text(1, ValueSymbols[static_cast<std::size_t>(i)]);
    text += "    ";
    text += FormatNumber(bound, decimals);
    return text;
}

std::string NameEntryText(const ParameterRecord& record) {
    return LabelText(record) + "    " + NameText(record);
}

std::string FormatNumber(double v) {
    return FormatNumber(v, 2);
}

std::string FormatNumber(double v, int decimals) {
    decimals = std::clamp(decimals, 0, 9);
    if (std::isnan(v))
        return " nan";
    if (std::isinf(v))
        return v < 0 ? "-inf" : " inf";
    const char sign = v < 0 ? '-' : ' ';
    // Eleven significant digits and the decimal exponent of the first one.
    char scientific[64];
    // Rounding to eleven digits first hides binary error: 2.675 becomes digits 26750000000, then
    // places "2675", and gives " 2.68".
    std::snprintf(scientific, sizeof scientific, "%.10e", std::fabs(v));
    std::string digits;
    for (const char* p = scientific; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
    // Decimal digits from 10^top down to the one after the last decimal kept, then
    // rounded half up at the last one kept.
    const int top = std::max(exponent, 0);
    std::string places;
    for (int power = top; power >= -(decimals + 1); --power) {
        // An index outside digits yields '0', which pads small numbers in front and large ones
        // behind.
        const int index = exponent - power;
        places += index >= 0 && index < static_cast<int>(digits.size())
                      ? digits[static_cast<std::size_t>(index)]
                      : '0';
    }
    const bool roundUp = places.back() >= '5';
    places.pop_back();
    if (roundUp) {
        int at = static_cast<int>(places.size()) - 1;
        // The carry runs through nines: 9.999 with two decimals goes from "999" to "000", then
        // gains a '1' and reads " 10.00".
        while (at >= 0 && places[static_cast<std::size_t>(at)] == '9')
            places[static_cast<std::size_t>(at--)] = '0';
        if (at >= 0)
            ++places[static_cast<std::size_t>(at)];
        else
            places.insert(places.begin(), '1');
    }
    const std::size_t fraction = static_cast<std::size_t>(decimals);
    std::string integer = places.substr(0, places.size() - fraction);
    const auto firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
    std::string text = std::string(1, sign) + integer;
    if (fraction > 0)
        text += "." + places.substr(places.size() - fraction);
    return text;
}

// Returns -1 unless the entry starts with two ASCII digits; "07" gives 7, and whatever follows is
// ignored.
int LabelIndex(const std::string& entry) {
    if (entry.size() < 2 || entry[0] < '0' || entry[0] > '9' || entry[1] < '0' || entry[1] > '9')
        return -1;
    return (entry[0] - '0') * 10 + (entry[1] - '0');
}

} // namespace quillet
