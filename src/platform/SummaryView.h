#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet {

class Dialog;

// What the set summary window shows: counts as lines of text, bar charts, and lists
// whose items may name a stored line.
struct SummaryBar {
    std::string label;
    std::int64_t value = 0;
};
struct SummaryChart {
    std::string title;
    std::vector<SummaryBar> bars;
};
struct SummaryItem {
    std::string text;
    bool heading = false;  // a line that introduces the items after it
    bool training = false; // the set of the line: training, else recognition
    std::int64_t line = 0; // the stored line it names, from 1; 0 for none
};
struct SummaryList {
    std::string title;
    std::vector<SummaryItem> items;
};
struct SummaryContent {
    std::string caption;
    std::vector<std::string> counts;
    SummaryChart classes;                 // the assessments of the training set
    std::vector<SummaryChart> parameters; // one per parameter: its values
    std::vector<SummaryList> lists;
};

// The set summary: a window of its own beside the owner that stays open while the
// user works on in the owner, until the user closes it or the owner closes. The
// platform draws the content; the owner keeps it current.
class SummaryView {
public:
    virtual ~SummaryView() = default;

    // Opens the window with content, or shows the open one with content and brings it
    // to the front. activate runs when the user activates an item of a list that
    // names a line (SummaryItem::line not 0), with the list's and the item's index.
    virtual void ShowSummary(Dialog& owner, const SummaryContent& content,
                             std::function<void(int list, int item)> activate) = 0;
    // Replaces the content of the open window, leaving it where it is; nothing when
    // the window is not open.
    virtual void UpdateSummary(Dialog& owner, const SummaryContent& content) = 0;
    virtual bool IsSummaryOpen(Dialog& owner) = 0;
};

} // namespace quillet
