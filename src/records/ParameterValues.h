#pragma once

#include "ExactDecimal.h"
#include "ExperimentRecord.h"
#include "ParameterRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// One value of a parameter. Its position in the value list is its index, and the
// index is what a code stores, as the value symbol of the same index.
struct ParameterValue {
    enum class Kind { Subrange, Yes, No };
    Kind kind;
    int subrange; // the subrange's index; -1 for YES and NO
};

// The value lists of a parameter.
enum class ValueList {
    // Filled when the user picks the parameter: YES and NO when it has no subrange
    // count, else its subranges alone.
    Picked,
    // Rebuilt by the refresh for the selected parameter: its subranges when it has a
    // subrange count, then YES and NO when it is a Yes/No parameter.
    Refreshed,
    // Every value a stored code can name: whatever either list offered, one value per
    // symbol. The two lists agree where both have an entry, so this is the longer of
    // them, cut at 50.
    Stored,
};

// The values the list offers for record, in list order. The subranges are at most
// one per value symbol.
std::vector<ParameterValue> OfferedValues(const ParameterRecord& record, ValueList list);

// How many decimals the numbers of the record's subrange bounds show: two, unless two
// would show two neighbouring bounds (the upper boundary included) as the same number;
// then as many as it takes to tell every neighbouring pair apart, at most six. Bounds
// that six decimals cannot tell apart either (equal boundaries, numbers of many
// digits) ask for no more than the others need.
int BoundDecimals(const ParameterRecord& record);

// The entry of the value list for value: "0    YES", "1    NO", or the subrange's
// symbol and lower bound, with decimals decimals.
std::string ValueListEntry(const ParameterRecord& record, const ParameterValue& value,
                           int decimals);

// The entries of the list, in order.
std::vector<std::string> ValueListEntries(const ParameterRecord& record, ValueList list);

// The names of the values a stored code can name, in value order, as a person reads
// them: "YES", "NO", or a subrange as "[low, high)" with the numbers of the value list
// (BoundDecimals), high being the lower bound of the next subrange. Names that would repeat within
// one parameter (equal or undefined boundaries) get the value's symbol appended, so that each names
// one value.
std::vector<std::string> ValueNames(const ParameterRecord& record);

// The number text of a bound without the blank that stands for a plus sign.
std::string BoundText(double bound, int decimals = 2);

// Places numbers into the subranges of a range parameter without rounding. Subrange i
// of the N subranges from low to upper holds x when
//     low + i * (upper - low) / N <= x < low + (i + 1) * (upper - low) / N,
// low and upper being the shortest decimals that give back their stored doubles: a
// number equal to a bound lies in the subrange that begins there, and the upper
// boundary lies outside the range. Only the subranges the value list offers (at most
// 50) hold numbers; a range whose upper boundary is not above its low one holds none.
class SubrangePlacement {
public:
    explicit SubrangePlacement(const ParameterRecord& record);

    // The subrange that holds x, or -1 when none does.
    int Place(const ExactDecimal& x) const;

    // The same answer from the double nearest to x, where doubles cannot be wrong about
    // it: kUndecided for a number too near a bound, whose place only Place can tell.
    static constexpr int kUndecided = -2;
    int Estimate(double nearest) const;

private:
    std::uint32_t m_count = 0; // N
    int m_offered = 0;
    // For Estimate: low, N / (upper - low), and how far doubles may be off, relative
    // to the size of the estimate; m_fast is false where doubles would overflow or
    // lose their relative precision.
    bool m_fast = false;
    double m_low = 0;
    double m_perUnit = 0;
    double m_slack = 0;
    // N * low + i * (upper - low) for i from 0 to the number of subranges offered:
    // x lies in subrange i when N * x lies from the i-th up to the next.
    std::vector<ExactDecimal> m_edges;
};

// The index of the value that symbol codes; -1 for a byte that is no value symbol.
int ValueOfSymbol(char symbol);

// What a stored cell holds, read against the description file.
struct DecodedCode {
    enum class Outcome {
        Empty,       // "@@@@": the parameter has no value in the description
        Value,       // value names one value of the cell's parameter
        NotACode,    // not three characters
        WrongLabel,  // does not begin with its cell's label
        FreeSlot,    // the cell's slot holds no parameter
        NoSuchValue, // the symbol names no value of the parameter
    };
    Outcome outcome;
    int value; // the value's index for Value, else -1
};

// Why a stored code does not fit the description file, as a report says it after the
// code ("013 names no value of parameter 01 \"Pressure\""). parameterName is the name of
// the cell's parameter, as the report shows names, for a code that names no value of
// it; without one the parameter goes unnamed. Empty for Empty and Value.
std::string StaleCodeReason(DecodedCode::Outcome why, int cell,
                            std::optional<std::string_view> parameterName = std::nullopt);

// Reads the codes of stored records against one description file. Cheap per cell: it
// is meant for every cell of every record of a large set.
class CodeDecoder {
public:
    explicit CodeDecoder(const ParameterTable& parameters);

    DecodedCode Decode(int k, const ExperimentCell& cell) const;
    // How many values a code of slot k can name; -1 for a free slot.
    int ValueCount(int k) const { return m_valueCount[static_cast<std::size_t>(k)]; }

private:
    std::array<int, kParameterSlots> m_valueCount;
};

} // namespace quillet
