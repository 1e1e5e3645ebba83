/*
 * Turns the text of one table column's cells into value numbers of a parameter, or into a message
 * that says why a cell cannot be read. The constructor builds the lookup tables and the list of
 * stored codes once from the record; reading then changes no member. Read tries missing first,
 * then a code in the Codes form, else an exact value name, a Yes/No word and at last a number
 * placed among the subranges. The order matters, since a cell taken by one step does not reach the
 * next.
 */
#include "ParameterCells.h"

#include "common/TableCells.h"

#include "records/ExperimentRecord.h"
#include "records/ValueCoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillet {

namespace {
std::string Quoted(std::string_view cell) {
    return QuotedCell(cell);
}
} // namespace

// The decoder is kept by reference and must outlive this object. slot is used unchecked as an
// index into the label table.
ParameterCells::ParameterCells(const ParameterRecord& record, int slot, const CodeDecoder& decoder,
                               Form form)
    : m_slot(slot), m_form(form), m_decoder(decoder), m_placement(record) {
    const std::vector<ParameterValue> values = OfferedValues(record, ValueList::Stored);
    const std::vector<std::string> names = ValueNames(record);
    const int count = static_cast<int>(values.size());
    m_hasSubranges = record.subrangeCount != UNSET && record.subrangeCount > 0;

    int yes = -1;
    int no = -1;
    for (int v = 0; v < count; ++v) {
        // A code's position in m_codes is its value number, which is what Code relies on. The slot
        // gives the first two characters and the value the third, so value 3 takes the fourth
        // symbol.
        m_codes.push_back({ParameterLabels[slot][0], ParameterLabels[slot][1],
                           ValueSymbols[static_cast<std::size_t>(v)], '\0'});
        if (values[static_cast<std::size_t>(v)].kind == ParameterValue::Kind::Yes)
            yes = v;
        else if (values[static_cast<std::size_t>(v)].kind == ParameterValue::Kind::No)
            no = v;
    }
    m_hasYesNo = yes >= 0;
    if (form == Form::Codes)
        return;
    for (int v = 0; v < count; ++v)
        m_texts.emplace(names[static_cast<std::size_t>(v)], v);
    auto word = [this](const char* text, int v) {
        if (v >= 0)
            m_words.emplace(text, v);
    };
    for (const auto& [text, v] : {std::pair{"yes", yes}, {"true", yes}, {"no", no}, {"false", no}})
        word(text, v);
    // 1 and 0 would be numbers for a parameter that also has subranges.
    if (!m_hasSubranges) {
        word("1", yes);
        word("0", no);
    }
    if (m_hasSubranges) {
        const int decimals = BoundDecimals(record);
        // The text ends at the last subrange that can have a symbol, so the range shown in
        // messages covers no subrange without a code.
        const int subranges = std::min(record.subrangeCount, kValueSymbolCount);
        m_rangeText = "[" + BoundText(SubrangeBound(record, 0), decimals) + ", " +
                      BoundText(SubrangeBound(record, subranges), decimals) + ")";
    }
}

ParameterCells::Reading ParameterCells::Read(std::string_view cell) const {
    Reading reading;
    if (IsMissingCell(cell)) {
        reading.missing = true;
        return reading;
    }
    if (m_form == Form::Codes) {
        reading.value = DecodeCode(cell);
        if (reading.value < 0) {
            reading.failed = true;
            reading.problem =
                m_codes.empty()
                    ? Quoted(cell) + " is not a value code: this parameter offers none"
                    : Quoted(cell) + " is not a value code of this parameter (" + CodeRange() + ")";
        }
        return reading;
    }
    if (const auto text = m_texts.find(cell); text != m_texts.end()) {
        reading.value = text->second;
        return reading;
    }
    // Five characters are the length of "false", the longest word, so longer cells skip the
    // lowered copy.
    if (cell.size() <= 5) {
        if (const auto word = m_words.find(AsciiLower(cell)); word != m_words.end()) {
            reading.value = word->second;
            return reading;
        }
    }
    double nearest = 0;
    if (m_hasSubranges && ParsePlainNumber(cell, nearest)) {
        // The double tells most numbers' places; those near a bound are reckoned exactly.
        reading.value = m_placement.Estimate(nearest);
        // The estimate stands unless it is undecided. If the exact parse then gives nothing, -1
        // leads to the out-of-range failure below.
        if (reading.value == SubrangePlacement::kUndecided) {
            const std::optional<ExactDecimal> x = ExactPlainNumber(cell);
            reading.value = x ? m_placement.Place(*x) : -1;
        }
        reading.failed = reading.value < 0;
        if (reading.failed)
            reading.problem = Quoted(cell) + " lies outside the range " + m_rangeText;
        return reading;
    }
    reading.failed = true;
    reading.problem = NotAValue(cell);
    return reading;
}

std::string ParameterCells::ReadAs() const {
    if (m_codes.empty())
        return "nothing: the parameter offers no values";
    if (m_form == Form::Codes)
        return "codes " + CodeRange();
    if (m_hasSubranges && m_hasYesNo)
        return "numbers, range texts or Yes/No words";
    return m_hasSubranges ? "numbers or range texts" : "Yes/No words";
}

std::string ParameterCells::CodeRange() const {
    // Three characters leave out the closing zero byte. m_codes must not be empty here; both
    // callers test that first.
    const std::string first(m_codes.front().data(), 3);
    const std::string last(m_codes.back().data(), 3);
    return first + " to " + last;
}

int ParameterCells::DecodeCode(std::string_view cell) const {
    // The length test comes first because the copy below takes three bytes from the cell whatever
    // its length.
    if (cell.size() != 3)
        return -1;
    ExperimentCell stored{};
    std::memcpy(stored.code, cell.data(), 3);
    const DecodedCode decoded = m_decoder.Decode(m_slot, stored);
    return decoded.outcome == DecodedCode::Outcome::Value ? decoded.value : -1;
}

std::string ParameterCells::NotAValue(std::string_view cell) const {
    std::string problem;
    if (m_codes.empty())
        return Quoted(cell) + " is not a value: this parameter offers none";
    if (m_hasSubranges)
        problem = Quoted(cell) + " is neither a number nor a value of this parameter";
    else
        problem = Quoted(cell) + " is not a value of this parameter (YES or NO)";
    // The hint leaves the reading failed: a code in a column of values is named, not accepted.
    if (DecodeCode(cell) >= 0)
        problem += "; it is a value code, which only --codes reads";
    return problem;
}

bool IsMissingCell(std::string_view cell) {
    if (cell.empty() || cell == "?")
        return true;
    // Every word but "?" begins with n; most cells are over before a copy.
    if (cell.size() > 4 || (cell[0] != 'n' && cell[0] != 'N'))
        return false;
    // A cell such as "none" gets this far, matches no word and counts as given.
    const std::string word = AsciiLower(cell);
    return word == "na" || word == "n/a" || word == "nan" || word == "null";
}

} // namespace quillet
