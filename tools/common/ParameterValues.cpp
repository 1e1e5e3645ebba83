/*
 * Lists the values a parameter offers, pairing each text with the next symbol of ValueSymbols.
 * Subranges come first, then YES and NO, so a value's position decides its symbol.
 */
#include "ParameterValues.h"

#include "records/ValueCoding.h"

#include <algorithm>
#include <map>

namespace quillet {

std::string BoundText(double bound) {
    std::string text = FormatNumber(bound);
    if (!text.empty() && text[0] == ' ')
        text.erase(0, 1);
    return text;
}

std::vector<ParameterValue> ParameterValues(const ParameterRecord& record) {
    std::vector<ParameterValue> values;
    // Once the symbols run out, further values are dropped, so a full set of subranges leaves no
    // room for YES and NO.
    auto add = [&values](std::string text) {
        if (values.size() < static_cast<std::size_t>(kValueSymbolCount))
            values.push_back({ValueSymbols[values.size()], std::move(text)});
    };
    if (record.subrangeCount != UNSET) {
        const int count = std::min(record.subrangeCount, kValueSymbolCount);
        for (int i = 0; i < count; ++i)
            add("[" + BoundText(SubrangeBound(record, i)) + ", " +
                BoundText(SubrangeBound(record, i + 1)) + ")");
    }
    if (record.yesNo != UNSET) {
        add("YES");
        add("NO");
    }

    // Counting comes before any change, so both of two equal texts get their symbol.
    std::map<std::string, int> uses;
    for (const ParameterValue& value : values)
        ++uses[value.text];
    for (ParameterValue& value : values)
        if (uses[value.text] > 1)
            value.text += std::string(" (") + value.symbol + ")";
    return values;
}

} // namespace quillet
