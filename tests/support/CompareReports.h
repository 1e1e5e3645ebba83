/*
 * Walks two set reports in a fixed order and passes each pair of values to Same, which writes only
 * while nothing has been written yet. A mismatch does not stop the walk; it just silences those
 * after it, so the order of the calls decides which difference is told. Sizes and totals are
 * compared before the items, which lets the loops end at the shorter list without hiding a
 * difference in length.
 */
#pragma once

// Two set reports compared field by field: what differs first, told in words, or an
// empty text when they are the same.

#include "records/SetReport.h"

#include <sstream>
#include <string>
#include <vector>

namespace quillet::test {

// Good for one comparison: the text is not cleared, so a second call on the same object would
// return the first one's difference.
class ReportComparison {
public:
    // Names its fields one by one, so a field added to SetReport goes unnoticed until it is added
    // here too.
    std::string Difference(const SetReport& a, const SetReport& b) {
        Files("training", a.training, b.training);
        Files("recognition", a.recognition, b.recognition);
        Same("positive", a.positive, b.positive);
        Same("negative", a.negative, b.negative);
        Same("neither", a.neither, b.neither);
        Same("description file size", a.descriptionFileSize, b.descriptionFileSize);
        Same("parameters", a.parameters.size(), b.parameters.size());
        for (std::size_t p = 0; p < a.parameters.size() && p < b.parameters.size(); ++p) {
            const auto& x = a.parameters[p];
            const auto& y = b.parameters[p];
            // Prefix that places a difference. With p = 2 and differing names the result reads:
            // parameter 2 name: "Width" against "Height".
            const std::string at = "parameter " + std::to_string(p) + " ";
            Same(at + "slot", x.slot, y.slot);
            Same(at + "name", x.name, y.name);
            Same(at + "counts", Counts(x), Counts(y));
            Same(at + "values", x.values.size(), y.values.size());
            for (std::size_t v = 0; v < x.values.size() && v < y.values.size(); ++v) {
                const auto& m = x.values[v];
                const auto& n = y.values[v];
                const std::string value = at + "value " + std::to_string(v) + " ";
                Same(value + "name", m.name, n.name);
                Same(value + "code", m.code, n.code);
                // The four counts go in as one vector, so a mismatch in one of them shows all four
                // of each side.
                Same(value + "counts",
                     std::vector{m.training, m.recognition, m.positive, m.negative},
                     std::vector{n.training, n.recognition, n.positive, n.negative});
            }
        }
        // The enumerations below are cast to int because Text prints through a stream, which needs
        // a plain number.
        Cut("duplicates", a.duplicates, b.duplicates, [&](const auto& x, const auto& y, auto at) {
            Same(at + "set", static_cast<int>(x.set), static_cast<int>(y.set));
            Same(at + "codes", x.codes, y.codes);
            Same(at + "assessment", static_cast<int>(x.assessment), static_cast<int>(y.assessment));
            Lines(at + "lines", x.lines, y.lines);
        });
        Cut("conflicts", a.conflicts, b.conflicts, [&](const auto& x, const auto& y, auto at) {
            Same(at + "codes", x.codes, y.codes);
            Lines(at + "positive", x.positive, y.positive);
            Lines(at + "negative", x.negative, y.negative);
        });
        Cut("known", a.known, b.known, [&](const auto& x, const auto& y, auto at) {
            Same(at + "lines", std::vector{x.recognitionLine, x.trainingLine},
                 std::vector{y.recognitionLine, y.trainingLine});
            Same(at + "codes", x.codes, y.codes);
        });
        Cut("stale codes", a.staleCodes, b.staleCodes, [&](const auto& x, const auto& y, auto at) {
            Same(at + "place",
                 std::vector<std::int64_t>{static_cast<int>(x.set), x.line, x.cell,
                                           static_cast<int>(x.why)},
                 std::vector<std::int64_t>{static_cast<int>(y.set), y.line, y.cell,
                                           static_cast<int>(y.why)});
            Same(at + "code", x.code, y.code);
        });
        Lines("damaged", a.damaged, b.damaged);
        return m_told.str();
    }

private:
    static std::vector<std::int64_t> Counts(const SetReport::ParameterCounts& p) {
        return {p.training, p.recognition, p.positive, p.negative};
    }
    // Chosen over the template for strings. The quotes make an empty text or a trailing blank
    // visible in the message.
    static std::string Text(const std::string& s) { return '"' + s + '"'; }
    template <class T> static std::string Text(const T& v) {
        std::ostringstream text;
        text << v;
        return text.str();
    }
    template <class T> static std::string Text(const std::vector<T>& v) {
        std::string text = "{";
        // A size above 1 means that an item already follows the brace, so blanks go between items
        // only: 3 and 5 give {3 5}.
        for (const T& item : v)
            text += (text.size() > 1 ? " " : "") + Text(item);
        return text + "}";
    }
    // A write position of 0 means that no difference has been told. Both values must have the same
    // type T, which is why callers cast or build matching vectors.
    template <class T> void Same(const std::string& what, const T& x, const T& y) {
        if (x != y && m_told.tellp() == 0)
            m_told << what << ": " << Text(x) << " against " << Text(y);
    }
    void Files(const std::string& set, const SetReport::FileCounts& x,
               const SetReport::FileCounts& y) {
        Same(set + " file",
             std::vector<std::int64_t>{x.exists, x.records, x.strayBytes, x.importUnfinished,
                                       x.unfinishedBytes, x.journalUnreadable},
             std::vector<std::int64_t>{y.exists, y.records, y.strayBytes, y.importUnfinished,
                                       y.unfinishedBytes, y.journalUnreadable});
    }
    // The total is compared on its own because equal listed items may stand for different totals.
    void Lines(const std::string& what, const SetReport::Lines& x, const SetReport::Lines& y) {
        Same(what + " total", x.total, y.total);
        Same(what, x.items, y.items);
    }
    // Calls each for pairs at the same index, with a prefix such as "conflicts 0 " that ends in a
    // blank, so the callback can append the field's name directly.
    template <class T, class Each>
    void Cut(const std::string& what, const CutList<T>& x, const CutList<T>& y, Each each) {
        Same(what + " total", x.total, y.total);
        Same(what + " listed", x.items.size(), y.items.size());
        for (std::size_t i = 0; i < x.items.size() && i < y.items.size(); ++i)
            each(x.items[i], y.items[i], what + " " + std::to_string(i) + " ");
    }

    std::ostringstream m_told;
};

// What differs first between a and b, or an empty text.
inline std::string ReportDifference(const SetReport& a, const SetReport& b) {
    return ReportComparison().Difference(a, b);
}

} // namespace quillet::test
