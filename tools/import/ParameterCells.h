#pragma once

#include "records/ExactDecimal.h"
#include "records/ParameterRecord.h"
#include "records/ParameterValues.h"
#include "records/PlainNumber.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet {

// Reads the cells of one parameter's column. As values, a cell holds what
// quillet-export writes (YES, NO, a subrange as "[low, high)"), for a Yes/No parameter
// also yes/no/true/false/1/0 in any case, and for a range parameter a number, which
// goes into the subrange that holds it. As codes, a cell holds a stored code of the
// parameter (07b), as quillet-export --codes writes it, and nothing else. Either way a
// cell may say that the parameter has no value (IsMissingCell).
class ParameterCells {
public:
    enum class Form { Values, Codes };

    // decoder reads the stored codes of the same description file.
    ParameterCells(const ParameterRecord& record, int slot, const CodeDecoder& decoder, Form form);

    struct Reading {
        int value = -1;       // the value given, or -1 for none
        bool missing = false; // the cell gives no value
        bool failed = false;  // the cell names no value; problem says why
        std::string problem;
    };

    // Reads a cell whose surrounding blanks are already gone.
    Reading Read(std::string_view cell) const;

    // What the cells of the column are read as: "numbers or range texts", "Yes/No
    // words", "codes 070 to 073", ...
    std::string ReadAs() const;

    int Slot() const { return m_slot; }
    // The stored code of value v: the slot's label, the value's symbol, a zero byte.
    const std::array<char, 4>& Code(int v) const { return m_codes[static_cast<std::size_t>(v)]; }

private:
    std::string NotAValue(std::string_view cell) const;
    std::string CodeRange() const;

    // The value a cell of three characters names as a stored code, or -1.
    int DecodeCode(std::string_view cell) const;

    int m_slot;
    Form m_form;
    const CodeDecoder& m_decoder;
    // Texts looked up by a view of the cell, without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    using TextMap = std::unordered_map<std::string, int, TextHash, std::equal_to<>>;
    TextMap m_texts; // value names, exact
    TextMap m_words; // yes/no words, lower case
    std::vector<std::array<char, 4>> m_codes;
    bool m_hasSubranges = false;
    bool m_hasYesNo = false;
    SubrangePlacement m_placement;
    std::string m_rangeText; // "[low, upper)" of the subranges offered
};

// A cell that gives no value: empty, "?", "NA", "N/A", "nan" or "null", in any case.
bool IsMissingCell(std::string_view cell);

} // namespace quillet
