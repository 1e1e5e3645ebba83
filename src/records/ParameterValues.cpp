/*
 * Lists the values a parameter record offers, names them for people, and turns stored codes and
 * numbers back into value indexes. The list entries, the names and the counts of CodeDecoder are
 * built on OfferedValues, so that an index stands for one value throughout. SubrangePlacement
 * fixes its edges and factors in the constructor and is then asked in two steps: Estimate in
 * doubles, and Place in exact decimals when the estimate is undecided.
 */
#include "ParameterValues.h"

#include "ValueCoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace quillet {

namespace {
// An unset or negative count gives 0, and a count of 60 gives 50, because each subrange needs a
// value symbol of its own.
int SubrangeCount(const ParameterRecord& record) {
    if (record.subrangeCount == UNSET)
        return 0;
    return std::clamp(record.subrangeCount, 0, kValueSymbolCount);
}

// The index of each byte as a value symbol, -1 for a byte that is none.
struct SymbolIndex {
    std::array<int, 256> index;
    SymbolIndex() {
        index.fill(-1);
        // The cast keeps a byte above 127 from becoming a negative index where char is signed.
        for (int i = 0; i < kValueSymbolCount; ++i)
            index[static_cast<unsigned char>(ValueSymbols[static_cast<std::size_t>(i)])] = i;
    }
};
const SymbolIndex kSymbolIndex;
} // namespace

int ValueOfSymbol(char symbol) {
    return kSymbolIndex.index[static_cast<unsigned char>(symbol)];
}

// A count of 0 is not an unset one: Picked then offers nothing at all, while an unset count offers
// YES and NO.
std::vector<ParameterValue> OfferedValues(const ParameterRecord& record, ValueList list) {
    std::vector<ParameterValue> values;
    const bool hasCount = record.subrangeCount != UNSET;
    const bool withSubranges = hasCount;
    const bool withYesNo = list == ValueList::Picked      ? !hasCount
                           : list == ValueList::Refreshed ? record.yesNo != UNSET
                                                          : !hasCount || record.yesNo != UNSET;
    if (withSubranges)
        for (int i = 0; i < SubrangeCount(record); ++i)
            values.push_back({ParameterValue::Kind::Subrange, i});
    if (withYesNo) {
        values.push_back({ParameterValue::Kind::Yes, -1});
        values.push_back({ParameterValue::Kind::No, -1});
    }
    // YES and NO come last, so the cut takes them first: 49 subranges with YES and NO make 51
    // values, and NO is dropped.
    if (list == ValueList::Stored && values.size() > static_cast<std::size_t>(kValueSymbolCount))
        values.resize(kValueSymbolCount);
    return values;
}

namespace {
// The number a bound shows with decimals decimals; a zero shows alike whatever its sign.
std::string ShownBound(double bound, int decimals) {
    std::string text = FormatNumber(bound, decimals);
    // Otherwise "-0.00" and " 0.00" would count as different numbers in BoundDecimals.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text[0] = ' ';
    return text;
}
} // namespace

// Keeps the fewest decimals that tell the most neighbouring pairs apart. Bounds 0, 0.001, 0.002,
// 0.003 and 0.004 show as 0.00 throughout with two decimals, so no pair is apart; three decimals
// separate the 4 pairs, and the search stops.
int BoundDecimals(const ParameterRecord& record) {
    constexpr int kFewest = 2;
    constexpr int kMost = 6;
    const int subranges = SubrangeCount(record);
    if (subranges == 0)
        return kFewest;
    std::vector<double> bounds;
    for (int i = 0; i <= subranges; ++i)
        bounds.push_back(SubrangeBound(record, i));
    // How many neighbouring pairs of bounds show as different numbers.
    auto apart = [&bounds](int decimals) {
        int count = 0;
        std::string previous = ShownBound(bounds[0], decimals);
        for (std::size_t i = 1; i < bounds.size(); ++i) {
            std::string next = ShownBound(bounds[i], decimals);
            count += next != previous ? 1 : 0;
            previous = std::move(next);
        }
        return count;
    };
    int best = kFewest;
    int bestApart = apart(kFewest);
    for (int decimals = kFewest + 1; decimals <= kMost && bestApart < subranges; ++decimals)
        if (const int count = apart(decimals); count > bestApart) {
            best = decimals;
            bestApart = count;
        }
    return best;
}

std::string ValueListEntry(const ParameterRecord& record, const ParameterValue& value,
                           int decimals) {
    switch (value.kind) {
    case ParameterValue::Kind::Yes:
        return kYesEntry;
    case ParameterValue::Kind::No:
        return kNoEntry;
    case ParameterValue::Kind::Subrange:
        break;
    }
    // YES and NO have returned by now; their subrange is -1 and must not reach SubrangeBound.
    return ValueEntryText(value.subrange, SubrangeBound(record, value.subrange), decimals);
}

std::vector<std::string> ValueListEntries(const ParameterRecord& record, ValueList list) {
    std::vector<std::string> entries;
    const std::vector<ParameterValue> values = OfferedValues(record, list);
    // Chosen once, so that the whole list shows the same number of decimals.
    const int decimals = values.empty() ? 2 : BoundDecimals(record);
    for (const ParameterValue& value : values)
        entries.push_back(ValueListEntry(record, value, decimals));
    return entries;
}

std::string BoundText(double bound, int decimals) {
    std::string text = FormatNumber(bound, decimals);
    if (!text.empty() && text[0] == ' ')
        text.erase(0, 1);
    return text;
}

std::vector<std::string> ValueNames(const ParameterRecord& record) {
    std::vector<std::string> names;
    const std::vector<ParameterValue> values = OfferedValues(record, ValueList::Stored);
    const int decimals = values.empty() ? 2 : BoundDecimals(record);
    for (const ParameterValue& value : values) {
        switch (value.kind) {
        case ParameterValue::Kind::Yes:
            names.emplace_back("YES");
            break;
        case ParameterValue::Kind::No:
            names.emplace_back("NO");
            break;
        case ParameterValue::Kind::Subrange:
            names.push_back("[" + BoundText(SubrangeBound(record, value.subrange), decimals) +
                            ", " + BoundText(SubrangeBound(record, value.subrange + 1), decimals) +
                            ")");
            break;
        }
    }
    std::map<std::string, int> uses;
    for (const std::string& name : names)
        ++uses[name];
    // The names are in Stored order, at most one per symbol, so i is also the index of the value's
    // symbol. The uses were counted before the first name changed, so the first of several equal
    // names gets its symbol too.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (uses[names[i]] > 1)
            names[i] += std::string(" (") + ValueSymbols[i] + ")";
    return names;
}

// Scaling by N avoids a division, whose result may have no finite decimal. From 0 to 10 with N = 4
// the edges are 0, 10, 20, 30 and 40; x = 2.5 gives N * x = 10, where subrange 1 begins. An early
// return leaves m_edges empty, which Place and Estimate read as no subrange.
SubrangePlacement::SubrangePlacement(const ParameterRecord& record) {
    const int offered = SubrangeCount(record);
    if (offered == 0)
        return;
    const std::optional<ExactDecimal> low = ExactDecimal::FromDouble(record.lowBoundary);
    const std::optional<ExactDecimal> upper = ExactDecimal::FromDouble(record.upperBoundary);
    if (!low || !upper)
        return;
    const ExactDecimal width = *upper - *low;
    if (width <= ExactDecimal())
        return;
    // N is the stored count, not the clamped one, since it sets the width of a subrange. With a
    // count of 60, numbers in subranges 50 to 59 get no place.
    m_count = static_cast<std::uint32_t>(record.subrangeCount);
    m_offered = offered;
    ExactDecimal edge = *low * m_count;
    for (int i = 0; i <= offered; ++i) {
        m_edges.push_back(edge);
        edge = edge + width;
    }

    // The position of x, (x - low) * N / (upper - low), reckoned in doubles from the
    // doubles of x, low and upper, errs by less than 10 * 2^-53 * (|p| + N) * (1 +
    // (|low| + |upper|) / (upper - low)): each of the three is within half a unit in its
    // last place of its decimal, and each of the three operations adds as much. The
    // slack taken is 2^-44 times that, so some five hundred times the error.
    const double lowDouble = record.lowBoundary;
    const double upperDouble = record.upperBoundary;
    const double span = upperDouble - lowDouble;
    constexpr double kLarge = 1e250;
    if (std::fabs(lowDouble) <= kLarge && std::fabs(upperDouble) <= kLarge && span >= 1 / kLarge) {
        m_fast = true;
        m_low = lowDouble;
        m_perUnit = static_cast<double>(m_count) / span;
        m_slack =
            std::ldexp(1.0, -44) * (1 + (std::fabs(lowDouble) + std::fabs(upperDouble)) / span);
    }
}

// An answer is given only when the whole interval from p - error to p + error lies in one subrange
// or outside the offered ones. From 0 to 10 with N = 4, 2.6 gives p = 1.04 and so 1; 2.5 gives p =
// 1, whose interval reaches below 1, so Place has to decide.
int SubrangePlacement::Estimate(double nearest) const {
    if (m_edges.empty())
        return -1;
    if (!m_fast)
        return kUndecided;
    const double p = (nearest - m_low) * m_perUnit;
    if (!std::isfinite(p))
        return kUndecided;
    // The error bound, and a term for a number below the smallest normal double, whose
    // double is off by an absolute amount.
    const double error = m_slack * (std::fabs(p) + m_count + 1) + m_perUnit * 1e-300;
    if (p + error < 0 || p - error >= m_offered)
        return -1;
    const double whole = std::floor(p);
    if (p - error >= whole && p + error < whole + 1 && whole >= 0 && whole < m_offered)
        return static_cast<int>(whole);
    return kUndecided;
}

int SubrangePlacement::Place(const ExactDecimal& x) const {
    if (m_edges.empty())
        return -1;
    // The last edge at or below N * x.
    const auto after = std::upper_bound(m_edges.begin(), m_edges.end(), x * m_count);
    const std::ptrdiff_t i = after - m_edges.begin() - 1;
    // Below the first edge i is -1; from the last edge on there is no edge i + 1, which keeps the
    // upper boundary out.
    return i >= 0 && i + 1 < static_cast<std::ptrdiff_t>(m_edges.size()) ? static_cast<int>(i) : -1;
}

// The counts are a copy taken once, which keeps Decode cheap; a changed table needs a new decoder.
CodeDecoder::CodeDecoder(const ParameterTable& parameters) {
    for (int k = 0; k < kParameterSlots; ++k) {
        const ParameterRecord& record = parameters[static_cast<std::size_t>(k)];
        m_valueCount[static_cast<std::size_t>(k)] =
            IsFreeSlot(record) ? -1
                               : static_cast<int>(OfferedValues(record, ValueList::Stored).size());
    }
}

// The order of the checks decides the outcome. "@@@@" has no zero byte at its end and would
// otherwise be NotACode. "013" in cell 2 is WrongLabel, whether or not slot 2 is free.
DecodedCode CodeDecoder::Decode(int k, const ExperimentCell& cell) const {
    const char* code = cell.code;
    if (std::memcmp(code, "@@@@", 4) == 0)
        return {DecodedCode::Outcome::Empty, -1};
    if (code[0] == '\0' || code[1] == '\0' || code[2] == '\0' || code[3] != '\0')
        return {DecodedCode::Outcome::NotACode, -1};
    const char* label = ParameterLabels[k];
    if (code[0] != label[0] || code[1] != label[1])
        return {DecodedCode::Outcome::WrongLabel, -1};
    const int count = m_valueCount[static_cast<std::size_t>(k)];
    if (count < 0)
        return {DecodedCode::Outcome::FreeSlot, -1};
    const int value = ValueOfSymbol(code[2]);
    if (value < 0 || value >= count)
        return {DecodedCode::Outcome::NoSuchValue, -1};
    return {DecodedCode::Outcome::Value, value};
}

std::string StaleCodeReason(DecodedCode::Outcome why, int cell,
                            std::optional<std::string_view> parameterName) {
    const std::string label = ParameterLabels[cell];
    switch (why) {
    case DecodedCode::Outcome::Empty:
    case DecodedCode::Outcome::Value:
        return "";
    case DecodedCode::Outcome::NotACode:
        return "is not a value code";
    case DecodedCode::Outcome::WrongLabel:
        return "does not begin with its cell's label " + label;
    case DecodedCode::Outcome::FreeSlot:
        return "belongs to slot " + label + ", which holds no parameter";
    case DecodedCode::Outcome::NoSuchValue:
        break;
    }
    if (!parameterName)
        return "names no value of its parameter";
    return "names no value of parameter " + label + " \"" + std::string(*parameterName) + "\"";
}

} // namespace quillet
