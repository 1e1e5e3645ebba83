/*
 * Turns the text of one table cell into the index of one of a parameter's values. The constructor
 * prepares the lookups, and Read tries them in a fixed order: exact value text, code, yes or no
 * word, number. For a parameter with subranges, a code made of digits may also be a number. Which
 * one is meant depends on the whole column, so the caller passes its decision in as ambiguity;
 * while that is undecided, Read gives the code's value and notes any error that the number would
 * cause.
 */
#include "ParameterCells.h"

#include "common/TableCells.h"

#include "records/ExperimentRecord.h"
#include "records/ValueCoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace quillet {

namespace {
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Quoted(std::string_view cell) {
    return "\"" + Printable(cell) + "\"";
}
} // namespace

ParameterCells::ParameterCells(const ParameterRecord& record, int slot, const CodeDecoder& decoder)
    : m_slot(slot), m_decoder(decoder) {
    const std::vector<ParameterValue> values = OfferedValues(record, ValueList::Stored);
    m_valueTexts = ValueNames(record);
    const int count = static_cast<int>(values.size());
    const bool hasSubranges = record.subrangeCount != UNSET && record.subrangeCount > 0;

    int yes = -1;
    int no = -1;
    for (int v = 0; v < count; ++v) {
        // A code is the parameter's two label characters, the symbol of the value and a closing
        // zero, the four bytes that RowReader copies into a record.
        m_codes.push_back({ParameterLabels[slot][0], ParameterLabels[slot][1],
                           ValueSymbols[static_cast<std::size_t>(v)], '\0'});
        if (values[static_cast<std::size_t>(v)].kind == ParameterValue::Kind::Yes)
            yes = v;
        else if (values[static_cast<std::size_t>(v)].kind == ParameterValue::Kind::No)
            no = v;
    }
    for (int v = 0; v < count; ++v)
        m_texts.emplace(m_valueTexts[static_cast<std::size_t>(v)], v);
    // An index of -1 means that the parameter does not offer the value, so its words stay unknown.
    auto word = [this](const char* text, int v) {
        if (v >= 0)
            m_words.emplace(text, v);
    };
    for (const auto& [text, v] : {std::pair{"yes", yes}, {"true", yes}, {"no", no}, {"false", no}})
        word(text, v);
    // 1 and 0 would be numbers for a parameter that also has subranges.
    if (!hasSubranges) {
        word("1", yes);
        word("0", no);
    }

    if (hasSubranges) {
        // Each value needs a symbol of its own, which limits the subranges; n of them have n + 1
        // bounds.
        const int subranges = std::min(record.subrangeCount, kValueSymbolCount);
        for (int i = 0; i <= subranges; ++i)
            m_bounds.push_back(SubrangeBound(record, i));
        // The negated comparison also catches a bound that is NaN. PlaceNumber may use its binary
        // search only on bounds in order.
        for (std::size_t i = 1; i < m_bounds.size(); ++i)
            if (!(m_bounds[i - 1] <= m_bounds[i]))
                m_ascending = false;
    }
}

ParameterCells::Reading ParameterCells::Read(std::string_view cell, Ambiguity ambiguity) const {
    Reading reading;
    if (cell.empty())
        return reading;
    if (const auto text = m_texts.find(cell); text != m_texts.end()) {
        reading.value = text->second;
        return reading;
    }
    double x = 0;
    if (const int code = DecodeCode(cell); code >= 0) {
        reading.isCode = true;
        // Only digits make a code ambiguous: a cell such as 1e2 that decodes as a code stays one.
        const bool alsoNumber = !m_bounds.empty() && AllDigits(cell) && ParsePlainNumber(cell, x);
        if (!alsoNumber || ambiguity == Ambiguity::Codes) {
            reading.value = code;
            return reading;
        }
        if (ambiguity == Ambiguity::Undecided) {
            reading.value = code;
            // With the bounds 0, 50 and 100, a code 250 gets a note because 250 lies outside them,
            // while a code 040 gets none. Neither fails here.
            if (PlaceNumber(x, reading.problem) < 0) {
                reading.ifNumbers = true;
                reading.problem = Quoted(cell) + " " + reading.problem +
                                  " (read as a number: the column holds cells that are not codes)";
            }
            return reading;
        }
        // Read as the number, below.
    } else if (cell.size() <= 5) {
        // The longest word, false, has five characters, so longer cells skip this lookup.
        if (const auto word = m_words.find(AsciiLower(cell)); word != m_words.end()) {
            reading.value = word->second;
            return reading;
        }
    }
    if (!m_bounds.empty() && ParsePlainNumber(cell, x)) {
        // The index of a subrange is used as the index of a value, which requires the subranges to
        // come first among the offered values.
        reading.value = PlaceNumber(x, reading.problem);
        reading.failed = reading.value < 0;
        if (reading.failed)
            reading.problem = Quoted(cell) + " " + reading.problem;
        return reading;
    }
    reading.failed = true;
    reading.problem = NotAValue(cell);
    return reading;
}

int ParameterCells::DecodeCode(std::string_view cell) const {
    if (cell.size() != 3)
        return -1;
    ExperimentCell stored{};
    std::memcpy(stored.code, cell.data(), 3);
    const DecodedCode decoded = m_decoder.Decode(m_slot, stored);
    return decoded.outcome == DecodedCode::Outcome::Value ? decoded.value : -1;
}

int ParameterCells::PlaceNumber(double x, std::string& problem) const {
    const int subranges = static_cast<int>(m_bounds.size()) - 1;
    int i = -1;
    if (m_ascending) {
        // Subranges include their lower bound but not their upper one. With the bounds 0, 10 and
        // 20, the number 10 gives 1, while 20 gives 2 and -1 gives -1, both outside.
        i = static_cast<int>(std::upper_bound(m_bounds.begin(), m_bounds.end(), x) -
                             m_bounds.begin()) -
            1;
    } else {
        for (int s = 0; s < subranges && i < 0; ++s)
            if (m_bounds[static_cast<std::size_t>(s)] <= x &&
                x < m_bounds[static_cast<std::size_t>(s) + 1])
                i = s;
    }
    if (i >= 0 && i < subranges)
        return i;
    problem = "lies outside the range [" + BoundText(m_bounds.front()) + ", " +
              BoundText(m_bounds.back()) + ")";
    return -1;
}

std::string ParameterCells::NotAValue(std::string_view cell) const {
    if (m_valueTexts.empty())
        return Quoted(cell) + " is not a value: this parameter offers none";
    if (!m_bounds.empty())
        return Quoted(cell) + " is neither a number nor a value of this parameter";
    return Quoted(cell) + " is not a value of this parameter (YES or NO)";
}

bool ParsePlainNumber(std::string_view text, double& x) {
    if (!text.empty() && text[0] == '+') {
        // std::from_chars accepts no leading plus, so it is removed; the check after it keeps +-5
        // from passing as -5.
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-')
            return false;
    }
    // Only digits, a sign, a decimal point or comma and an exponent: never "inf", "nan"
    // or a hexadecimal number.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ',' || c == 'e' ||
              c == 'E'))
            return false;
    std::string decimal;
    const std::size_t comma = text.find(',');
    // A single comma is the decimal mark, so 1,234 is read as 1.234, while 1,234.5 is refused. The
    // string decimal is declared outside this block because text goes on pointing into it.
    if (comma != std::string_view::npos) {
        if (text.find(',', comma + 1) != std::string_view::npos ||
            text.find('.') != std::string_view::npos)
            return false;
        decimal = std::string(text);
        decimal[comma] = '.';
        text = decimal;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
    // Comparing end refuses text that is a number only at its start, such as 5-3. When the result
    // is false, x may have been changed and means nothing.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(x);
}

} // namespace quillet
