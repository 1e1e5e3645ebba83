#pragma once

#include "records/ParameterRecord.h"
#include "records/ParameterValues.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet {

// Reads the cells of one parameter's column: what quillet-export writes (the value
// texts YES, NO and "[low, high)", or the stored codes such as 07b), YES and NO in any
// case and also yes/no as true/false/1/0, and for a range parameter a plain number,
// which goes into the subrange that holds it.
class ParameterCells {
public:
    // decoder reads the stored codes of the same description file.
    ParameterCells(const ParameterRecord& record, int slot, const CodeDecoder& decoder);

    // How a cell that is both a value code of this parameter and a plain number is
    // read ("105" for the parameter in slot 10): as the code when its column holds
    // nothing but codes, as the number otherwise. Undecided reads it as the code and
    // tells what the number would give.
    enum class Ambiguity { Undecided, Codes, Numbers };

    struct Reading {
        int value = -1;         // the value given, or -1 for none
        bool isCode = false;    // the cell is a value code of this parameter
        bool failed = false;    // the cell names no value; problem says why
        bool ifNumbers = false; // Undecided: read as a number the cell fails with problem
        std::string problem;
    };

    // Reads a cell whose surrounding blanks are already gone. An empty cell gives none.
    Reading Read(std::string_view cell, Ambiguity ambiguity) const;

    int Slot() const { return m_slot; }
    // The stored code of value v: the slot's label, the value's symbol, a zero byte.
    const std::array<char, 4>& Code(int v) const { return m_codes[static_cast<std::size_t>(v)]; }

private:
    // The subrange that holds x, or -1; problem says why there is none.
    int PlaceNumber(double x, std::string& problem) const;
    std::string NotAValue(std::string_view cell) const;

    // The value a cell of three characters names as a stored code, or -1.
    int DecodeCode(std::string_view cell) const;

    int m_slot;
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
    std::vector<double> m_bounds; // the subranges' bounds, one more than subranges
    bool m_ascending = true;
    std::vector<std::string> m_valueTexts;
};

// A plain number as a person or an instrument writes it: optional blanks were
// removed, an optional sign, digits with "." or a single "," as the decimal point, an
// optional exponent. False for anything else, and for numbers too large to hold.
bool ParsePlainNumber(std::string_view text, double& x);

} // namespace quillet
