/*
 * Prints the topmost window, the summary window and the application state as lines of text on the
 * caller's stream. The three dump functions only read their arguments and share no state, so they
 * can be called in any order. Window and summary texts pass through EscapeTranscriptText, and
 * control ids and a dialog's edit fields come out in ascending order, however the window holds
 * them.
 */
#include "drive/Dump.h"

#include "drive/Transcript.h"
#include "resources/MainFormIds.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {

namespace {

using ids::kDescriptionList;
using ids::kDescriptionNumber;
using ids::kListing;
using ids::kNameList;
using ids::kValueList;

// Takes ids by value so that sorting leaves the caller's vector as it was. For "checked" with 1005
// and 1001 the line is "checked: 1001 1005"; with no ids it is "checked: -".
void IdLine(std::ostream& out, const char* name, std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    out << name << ':';
    if (ids.empty())
        out << " -";
    for (int id : ids)
        out << ' ' << id;
    out << '\n';
}

// Returns the first control with this id, or null. The pointer leads into window.controls and
// holds only while that vector is unchanged.
const HeadlessControl* Find(const HeadlessWindow& window, int id) {
    for (const HeadlessControl& control : window.controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

// A control the window lacks gives an empty text, so callers need no null check.
std::string TextOf(const HeadlessWindow& window, int id) {
    const HeadlessControl* control = Find(window, id);
    return control ? ShownText(*control) : std::string();
}

} // namespace

void DumpWindow(const HeadlessPlatform& platform, std::ostream& out) {
    const HeadlessWindow& window = platform.TopWindow();
    out << "caption: " << EscapeTranscriptText(window.caption) << '\n';
    std::vector<int> checked;
    std::vector<int> hidden;
    for (const HeadlessControl& control : window.controls) {
        if (control.checked)
            checked.push_back(control.id);
        // Controls with the id kIdStatic are left out here and among the edit fields below.
        if (!control.visible && control.id != kIdStatic)
            hidden.push_back(control.id);
    }
    IdLine(out, "checked", checked);
    IdLine(out, "hidden", hidden);

    if (window.dialog != platform.MainWindow()) {
        // Holds pointers because the window is const and its controls cannot be sorted in place.
        std::vector<const HeadlessControl*> fields;
        for (const HeadlessControl& control : window.controls)
            if (control.kind == ControlKind::Edit && control.id != kIdStatic)
                fields.push_back(&control);
        std::sort(fields.begin(), fields.end(),
                  [](const HeadlessControl* a, const HeadlessControl* b) { return a->id < b->id; });
        for (const HeadlessControl* field : fields)
            out << "field " << field->id << ": " << EscapeTranscriptText(field->text) << '\n';
        return;
    }

    // This order is the order of output; a list the window lacks prints no line.
    for (int id : {kNameList, kValueList, kDescriptionList}) {
        const HeadlessControl* list = Find(window, id);
        if (!list)
            continue;
        out << "list " << id << ": " << list->entries.size() << '\n';
        // With three entries and selection 1 only the second row is starred; a selection of -1
        // equals no index and stars none.
        for (std::size_t i = 0; i < list->entries.size(); ++i)
            out << (static_cast<int>(i) == list->selection ? "* " : "  ")
                << EscapeTranscriptText(list->entries[i]) << '\n';
    }
    out << "listing: " << EscapeTranscriptText(TextOf(window, kListing)) << '\n';
    out << "number: " << EscapeTranscriptText(TextOf(window, kDescriptionNumber)) << '\n';
}

void DumpSummary(const HeadlessPlatform& platform, std::ostream& out) {
    const HeadlessSummary* summary = platform.Summary();
    if (summary == nullptr) {
        out << "summary: closed\n";
        return;
    }
    const SummaryContent& content = summary->content;
    out << "summary: " << EscapeTranscriptText(content.caption) << '\n';
    for (const std::string& line : content.counts)
        out << "  " << EscapeTranscriptText(line) << '\n';
    // Gathers the class chart and then the parameter charts by address, so that one loop prints
    // them all.
    std::vector<const SummaryChart*> charts{&content.classes};
    for (const SummaryChart& chart : content.parameters)
        charts.push_back(&chart);
    for (const SummaryChart* chart : charts) {
        out << "chart " << EscapeTranscriptText(chart->title) << ':';
        for (const SummaryBar& bar : chart->bars)
            out << ' ' << EscapeTranscriptText(bar.label) << '=' << bar.value << ';';
        out << '\n';
    }
    // Both counters start at 0, the numbering that the script word activate takes for LIST and
    // ITEM.
    for (std::size_t l = 0; l < content.lists.size(); ++l) {
        const SummaryList& list = content.lists[l];
        out << "list " << l << ' ' << EscapeTranscriptText(list.title) << '\n';
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            const SummaryItem& item = list.items[i];
            out << (item.line != 0 ? "> " : "  ") << i << ' ' << EscapeTranscriptText(item.text)
                << '\n';
        }
    }
}

void DumpState(const AppState& state, std::ostream& out) {
    // The manual's paragraph on the word state names these fields in the same order, so a field
    // added here belongs there too.
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"selectedParameter", state.selectedParameter},
        {"selectedValue", state.selectedValue},
        {"selectedLine", state.selectedLine},
        {"assessmentChoice", state.assessmentChoice},
        {"completedCount", state.completedCount},
        {"trainingMode", state.trainingMode},
        {"parameterizationMode", state.parameterizationMode},
        {"recognitionMode", state.recognitionMode},
        {"listingFocused", state.listingFocused},
    };
    for (const auto& [name, value] : numbers)
        out << name << ": " << value << '\n';
    const std::pair<const char*, const std::string*> texts[] = {
        {"dscPath", &state.dscPath},         {"expPath", &state.expPath},
        {"trnPath", &state.trnPath},         {"tmpPath", &state.tmpPath},
        {"currentPath", &state.currentPath}, {"title", &state.title},
    };
    for (const auto& [name, value] : texts)
        out << name << ": " << *value << '\n';
}

} // namespace quillet
