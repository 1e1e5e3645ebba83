// The Set Summary command: a window beside the main form that tells what the open set
// holds, kept current by every refresh, whose lines open stored descriptions.

#include "forms/SetSummary.h"

#include "forms/Messages.h"
#include "forms/VormexDlg.h"
#include "records/ValueCoding.h"

#include <chrono>
#include <memory>
#include <vector>

namespace quillet {

namespace {

// Only exactly 1 takes the singular: 0 gives "0 bytes", 1 gives "1 byte".
std::string Counted(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "/sets/a.dsc" gives "a.dsc"; a path without a slash comes back whole.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Training" or "Recognition", to begin a line.
std::string SetWord(SetKind set) {
    std::string word = SetKindName(set);
    // Shifts the first letter from lower to upper case, 't' to 'T'. This holds only for a name
    // that is not empty and starts with a letter from a to z.
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// The line counts from 1: OnSummaryItem ignores an item whose line is 0 or less and takes one off
// to place the caret. The training flag tells it which set to make current first.
SummaryItem LineItem(SetKind set, std::int64_t line, const std::string& text) {
    SummaryItem item;
    item.text = text;
    item.training = set == SetKind::Training;
    item.line = line;
    return item;
}

SummaryItem Heading(const std::string& text) {
    SummaryItem item;
    item.text = text;
    item.heading = true;
    return item;
}

// Closes a list that was cut at its limit. With 30 entries counted but not listed, the row reads
// "and 30 more lines"; with none left over, no row is added.
void AddMore(std::vector<SummaryItem>& items, std::int64_t more, const char* what) {
    if (more > 0)
        items.push_back(Heading("and " + std::to_string(more) + " more " + what));
}

// One item per listed line of a group, after a heading that names the group.
void AddLines(std::vector<SummaryItem>& items, SetKind set, const SetReport::Lines& lines,
              const std::string& what) {
    for (std::int64_t line : lines.items)
        items.push_back(
            LineItem(set, line, "    " + SetWord(set) + " line " + std::to_string(line) + what));
    AddMore(items, lines.More(), "lines");
}

// The report may hold no parameter for the cell; the reason is then worded without a parameter
// name.
std::string StaleText(const SetReport& report, const SetReport::StaleCode& stale) {
    const SetReport::ParameterCounts* parameter = report.ParameterOf(stale.cell);
    return SetWord(stale.set) + " line " + std::to_string(stale.line) + ", cell " +
           ParameterLabels[stale.cell] + ": " + stale.code + " " +
           (parameter == nullptr ? StaleCodeReason(stale.why, stale.cell)
                                 : StaleCodeReason(stale.why, stale.cell, parameter->name));
}

} // namespace

// Builds the whole content anew from the report and touches no window. When a file could not be
// read, the content is just the caption and one line saying which, with no charts or lists filled.
SummaryContent MakeSummaryContent(const std::string& dscPath, const SetReport& report,
                                  const SetReportResult& result) {
    SummaryContent content;
    content.caption = "Set Summary - " + FileName(dscPath);
    switch (result.outcome) {
    case SetReportResult::Outcome::Done:
        break;
    case SetReportResult::Outcome::DescriptionUnreadable:
        content.counts.push_back("The description file cannot be read.");
        return content;
    case SetReportResult::Outcome::TrainingUnreadable:
        content.counts.push_back("The training set cannot be read.");
        return content;
    case SetReportResult::Outcome::RecognitionUnreadable:
        content.counts.push_back("The recognition set cannot be read.");
        return content;
    }

    std::string training =
        "Training set: " + Counted(report.training.records, "description", "descriptions");
    training += ", " + std::to_string(report.positive) + " positive, " +
                std::to_string(report.negative) + " negative";
    if (report.neither > 0)
        training += ", " + std::to_string(report.neither) + " with neither";
    content.counts.push_back(training);
    content.counts.push_back("Recognition set: " +
                             Counted(report.recognition.records, "description", "descriptions"));
    // Both sets are tested, training first, so this loop adds no line, one or two. The pairs hold
    // copies of the counts.
    for (const auto& [set, counts] : {std::pair{SetKind::Training, report.training},
                                      std::pair{SetKind::Recognition, report.recognition}})
        if (counts.strayBytes > 0)
            content.counts.push_back("The " + std::string(SetKindName(set)) +
                                     " set ends in a cut-off record of " +
                                     Counted(counts.strayBytes, "byte.", "bytes."));
    for (const auto& [set, counts] : {std::pair{SetKind::Training, report.training},
                                      std::pair{SetKind::Recognition, report.recognition}})
        if (counts.importUnfinished)
            content.counts.push_back("An import into the " + std::string(SetKindName(set)) +
                                     " set is under way or was stopped: the " +
                                     Counted(counts.unfinishedBytes, "byte", "bytes") +
                                     " it has added are not counted.");
    // Unless the report is clean, the three counts are told together, zeros included: "2
    // conflicts, 0 damaged records, 1 stale code."
    content.counts.push_back(
        report.Clean() ? "Nothing to fix: no conflicts, damaged records or stale codes."
                       : Counted(report.conflicts.total, "conflict", "conflicts") + ", " +
                             Counted(report.neither, "damaged record", "damaged records") + ", " +
                             Counted(report.staleCodes.total, "stale code", "stale codes") + ".");

    content.classes.title = "Training set";
    content.classes.bars = {{"Positive", report.positive}, {"Negative", report.negative}};
    if (report.neither > 0)
        content.classes.bars.push_back({"Neither", report.neither});

    for (const SetReport::ParameterCounts& parameter : report.parameters) {
        SummaryChart chart;
        chart.title = std::string(ParameterLabels[parameter.slot]) + " " + parameter.name;
        // A bar adds up both sets: a value given 3 times in training and 2 times in recognition
        // has a bar of 5. Values with a sum of 0 keep their bar too.
        for (const SetReport::ValueCount& value : parameter.values)
            chart.bars.push_back({value.name, value.training + value.recognition});
        content.parameters.push_back(std::move(chart));
    }

    // The title tells the full total, which can be higher than the number of groups listed below
    // it.
    SummaryList duplicates{"Duplicates (" + std::to_string(report.duplicates.total) + ")", {}};
    for (const SetReport::Duplicate& group : report.duplicates.items) {
        std::string heading = group.codes.empty() ? "(no codes)" : group.codes;
        // Recognition stores no assessment, so just the training groups can get the word after
        // their codes, and those without an assessment go without it.
        if (group.set == SetKind::Training)
            if (group.assessment != Assessment::Missing)
                heading += std::string(" ") + AssessmentListingWord(group.assessment);
        // The number of times is the group's total, so it also counts lines that AddLines leaves
        // to its "more" row.
        duplicates.items.push_back(
            Heading(heading + ", " + Counted(group.lines.total, "time", "times")));
        AddLines(duplicates.items, group.set, group.lines, "");
    }
    AddMore(duplicates.items, report.duplicates.More(), "groups");

    SummaryList conflicts{"Conflicts (" + std::to_string(report.conflicts.total) + ")", {}};
    // One heading covers both sides of a conflict. The positive lines come first, then the
    // negative ones, and either side can end in its own "more" row.
    for (const SetReport::Conflict& conflict : report.conflicts.items) {
        conflicts.items.push_back(Heading(conflict.codes + ": positive and negative"));
        AddLines(conflicts.items, SetKind::Training, conflict.positive,
                 std::string(" ") + AssessmentListingWord(Assessment::Positive));
        AddLines(conflicts.items, SetKind::Training, conflict.negative,
                 std::string(" ") + AssessmentListingWord(Assessment::Negative));
    }
    AddMore(conflicts.items, report.conflicts.More(), "conflicts");

    SummaryList stale{"Stale codes (" + std::to_string(report.staleCodes.total) + ")", {}};
    for (const SetReport::StaleCode& code : report.staleCodes.items)
        stale.items.push_back(LineItem(code.set, code.line, StaleText(report, code)));
    AddMore(stale.items, report.staleCodes.More(), "stale codes");

    SummaryList known{"Also in the training set (" + std::to_string(report.known.total) + ")", {}};
    // Choosing the item opens the recognition line; the training line with the same codes is named
    // in the text alone.
    for (const SetReport::Known& item : report.known.items)
        known.items.push_back(LineItem(SetKind::Recognition, item.recognitionLine,
                                       "Recognition line " + std::to_string(item.recognitionLine) +
                                           ": " + item.codes + " (training line " +
                                           std::to_string(item.trainingLine) + ")"));
    AddMore(known.items, report.known.More(), "descriptions");

    SummaryList damaged{"Damaged records (" + std::to_string(report.damaged.total) + ")", {}};
    for (std::int64_t line : report.damaged.items)
        damaged.items.push_back(
            LineItem(SetKind::Training, line,
                     "Training line " + std::to_string(line) + ": neither positive nor negative"));
    AddMore(damaged.items, report.damaged.More(), "records");

    // How the values that descriptions give divide between the two classes: a value
    // that only one class gives separates them.
    SummaryList byClass{"Values by class", {}};
    // Unlike the lists above, this one has no "more" row: it goes through the parameters of the
    // report in full. The counts here are by class, not by set.
    for (const SetReport::ParameterCounts& parameter : report.parameters) {
        byClass.items.push_back(
            Heading(std::string(ParameterLabels[parameter.slot]) + " " + parameter.name));
        bool given = false;
        for (const SetReport::ValueCount& value : parameter.values) {
            // Unused values are skipped to keep the list short. If that leaves a parameter with
            // nothing, the row after the loop says so, and its heading does not stand alone.
            if (!value.Used())
                continue;
            given = true;
            SummaryItem item;
            item.text = "    " + value.name + ": " + std::to_string(value.positive) +
                        " positive, " + std::to_string(value.negative) + " negative";
            byClass.items.push_back(std::move(item));
        }
        if (!given)
            byClass.items.push_back(Heading("    no description gives a value"));
    }

    // The order matters: OnSummaryItem gets the position of a list as a number and looks it up
    // here, so 0 is the duplicates and 5 the values by class.
    content.lists = {std::move(duplicates), std::move(conflicts), std::move(stale),
                     std::move(known),      std::move(damaged),   std::move(byClass)};
    return content;
}

// Shows at once what is known and lets StartRecount bring it up to date later. If the window is
// open already and its counts are exact, it is just shown again without a new count.
void VormexDlg::OnSetSummary() {
    if (m_state.dscPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    // A window opened again has not followed the files while it was closed.
    if (!m_summaryView.IsSummaryOpen(*this))
        m_countsExact = false;
    // A report made for another description file is dropped, so that its numbers are not shown
    // under the new caption.
    if (!m_haveReport || m_counted.dsc != m_state.dscPath) {
        m_haveReport = false;
        m_countsExact = false;
    }
    ShowSummaryContent();
    // The list and item numbers passed back are positions in m_summary, so the window has to be
    // given new content whenever m_summary is rebuilt. The callers of ShowSummaryContent do that
    // right after it.
    m_summaryView.ShowSummary(*this, m_summary,
                              [this](int list, int item) { OnSummaryItem(list, item); });
    if (!m_countsExact)
        StartRecount();
}

// The files and when they were stamped, at the start of a count.
struct VormexDlg::Recount {
    // Filled by the work that StartRecount runs aside, then copied into the form's members by
    // OnRecounted.
    SummaryFiles files;
    SetReport report;
    SetReportResult result;
};

void VormexDlg::ShowSummaryContent() {
    // Both flags are needed: after RefreshSummary has added a description the counts are exact,
    // yet the recount still runs for the lists, and the notice must stay until it ends.
    const bool updating = m_recounting || !m_countsExact;
    if (m_haveReport) {
        m_summary = MakeSummaryContent(m_state.dscPath, m_report, m_reportResult);
    } else {
        // Without a report, an empty one supplies the caption. The rest is cleared, or zeros would
        // look like real counts.
        m_summary = MakeSummaryContent(m_state.dscPath, SetReport(), SetReportResult());
        m_summary.counts.clear();
        m_summary.lists.clear();
        m_summary.parameters.clear();
        m_summary.classes.bars.clear();
    }
    if (updating)
        m_summary.counts.push_back(kSummaryUpdating);
}

bool VormexDlg::SetChangedSinceCount() const {
    if (!m_haveReport || m_counted.dsc != m_state.dscPath || m_counted.trn != m_state.trnPath ||
        m_counted.exp != m_state.expPath)
        return true;
    // A file changed just before it was counted may have changed again within the same
    // tick of its time of change: it is counted again.
    constexpr std::int64_t kUnsureNs = 2'000'000'000;
    // Times are in nanoseconds, so the margin is two seconds. For a count begun at 10 s, a file
    // changed at 8.5 s is unsure (8.5 + 2 >= 10) and counts as changed, while one changed at 7 s
    // with the same stamp does not.
    for (const auto& [path, stamp] : {std::pair{&m_counted.dsc, &m_counted.dscStamp},
                                      std::pair{&m_counted.trn, &m_counted.trnStamp},
                                      std::pair{&m_counted.exp, &m_counted.expStamp}})
        if (StampOf(*path) != *stamp || stamp->modifiedNs + kUnsureNs >= m_counted.countedAtNs)
            return true;
    return false;
}

void VormexDlg::RefreshSummary() {
    std::optional<Appended> appended;
    // The note of an appended description is taken and cleared before any return, so it serves
    // this refresh alone and can't be applied to a later state of the files.
    appended.swap(m_appended);
    if (m_state.dscPath.empty() || !m_summaryView.IsSummaryOpen(*this))
        return;
    if (!SetChangedSinceCount())
        return;
    // Another set: what the summary showed was of the one before.
    if (m_counted.dsc != m_state.dscPath || m_counted.trn != m_state.trnPath ||
        m_counted.exp != m_state.expPath)
        m_haveReport = false;

    // One description appended to counts that were those of the files: it is added to
    // them, and only the lists that compare descriptions wait for the recount. Lines
    // stay where they were.
    bool added = false;
    ParameterTable parameters{};
    if (appended && m_haveReport && m_countsExact && m_reportResult.Done() &&
        m_counted.dsc == m_state.dscPath) {
        const bool training = appended->path == m_counted.trn;
        // A reference into m_counted: setting it below moves the stamp that later comparisons use.
        FileStamp& stamp = training ? m_counted.trnStamp : m_counted.expStamp;
        const SetReport::FileCounts& counts = training ? m_report.training : m_report.recognition;
        const FileStamp now = StampOf(appended->path);
        const FileStamp& other = training ? m_counted.expStamp : m_counted.trnStamp;
        // The shortcut holds only if the append is the sole change since the count: the stamp
        // before it is the counted one, the file is still the same one and has grown by exactly
        // one record, and the other two files are untouched. With 12 records counted, the size
        // must be that of 13. The parameter table is loaded last, after the cheaper tests.
        if ((training || appended->path == m_counted.exp) && appended->before == stamp &&
            counts.strayBytes == 0 && now.exists && now.device == stamp.device &&
            now.inode == stamp.inode && now.size == (counts.records + 1) * kRecordSize &&
            StampOf(training ? m_counted.exp : m_counted.trn) == other &&
            StampOf(m_counted.dsc) == m_counted.dscStamp &&
            LoadParameterTable(m_counted.dsc, parameters)) {
            AddToSetReport(m_report, parameters,
                           training ? SetKind::Training : SetKind::Recognition, appended->record,
                           kSummaryListLimit);
            // With the new stamp in place, a further append can be added in the same way, without
            // waiting for the recount.
            stamp = now;
            added = true;
        }
    }
    if (!added) {
        // Lines may have moved, so OnSummaryItem opens nothing until OnRecounted sets
        // m_linesInPlace again.
        m_countsExact = false;
        m_linesInPlace = false;
    }
    StartRecount();
}

// One count runs at a time. A request that comes during a count is noted in m_recountAgain, and
// OnRecounted then starts over; several such requests lead to one further count.
void VormexDlg::StartRecount() {
    if (m_recounting) {
        m_recountAgain = true;
        ShowSummaryContent();
        m_summaryView.UpdateSummary(*this, m_summary);
        return;
    }
    // Set before the content is built, so that the content ends in the notice that it is being
    // updated.
    m_recounting = true;
    ShowSummaryContent();
    m_summaryView.UpdateSummary(*this, m_summary);

    SummaryFiles files;
    files.dsc = m_state.dscPath;
    files.trn = m_state.trnPath;
    files.exp = m_state.expPath;
    // The work gets its own copy of the paths and does not read the form's members, which may
    // change meanwhile. The form is reached again through the function it returns. The result is
    // held by a shared pointer, so copying that function does not copy the report.
    GetPlatform().RunAside(*this, [this, files]() mutable -> Platform::AsideResult {
        auto recount = std::make_shared<Recount>();
        // Stamped before they are read: a change while they are read is seen later.
        files.countedAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        files.dscStamp = StampOf(files.dsc);
        files.trnStamp = StampOf(files.trn);
        files.expStamp = StampOf(files.exp);
        recount->result =
            MakeSetReport(files.dsc, files.trn, files.exp, kSummaryListLimit, recount->report);
        recount->files = std::move(files);
        return [this, recount] { OnRecounted(*recount); };
    });
}

void VormexDlg::OnRecounted(const Recount& recount) {
    // Cleared first: were it still set, the StartRecount call below would merely ask for another
    // count, and none would run.
    m_recounting = false;
    // With no window to show it in, the result is dropped. OnSetSummary counts again when the
    // window is reopened.
    if (m_state.dscPath.empty() || !m_summaryView.IsSummaryOpen(*this)) {
        m_recountAgain = false;
        return;
    }
    // The files changed while they were counted: the count starts again.
    if (m_recountAgain || recount.files.dsc != m_state.dscPath ||
        recount.files.trn != m_state.trnPath || recount.files.exp != m_state.expPath) {
        m_recountAgain = false;
        StartRecount();
        return;
    }
    // Report, result and stamped files are replaced together, as SetChangedSinceCount and
    // RefreshSummary take them to belong to the same count.
    m_report = recount.report;
    m_reportResult = recount.result;
    m_counted = recount.files;
    m_haveReport = true;
    m_countsExact = true;
    m_linesInPlace = true;
    ShowSummaryContent();
    m_summaryView.UpdateSummary(*this, m_summary);
}

void VormexDlg::OnSummaryItem(int list, int item) {
    // While the summary is brought up to date after lines moved, its items may name
    // other lines than they show.
    if (!m_linesInPlace || list < 0 || list >= static_cast<int>(m_summary.lists.size()))
        return;
    const std::vector<SummaryItem>& items = m_summary.lists[static_cast<std::size_t>(list)].items;
    if (item < 0 || item >= static_cast<int>(items.size()) ||
        items[static_cast<std::size_t>(item)].line <= 0)
        return;
    // A copy, because ShowSummaryContent replaces m_summary, and the list that items refers to
    // would be gone if a refresh came during the steps below.
    const SummaryItem chosen = items[static_cast<std::size_t>(item)];
    // The line takes the place of the description being composed, whichever set it is in.
    if (!MayDropDescription(messages::kOpenLineWithUnstoredDescription))
        return;

    // The line's set becomes the current one first, as its mode box does when clicked.
    if (chosen.training ? m_state.trainingMode == 0 : m_state.recognitionMode == 0) {
        const int box = chosen.training ? ids::kTraining : ids::kRecognition;
        SetChecked(box, true);
        if (chosen.training)
            OnTrainingClicked();
        else
            OnRecognitionClicked();
        // If the set did not become current after all, nothing is opened: the same line number in
        // the other set is a different description.
        if (chosen.training ? m_state.trainingMode == 0 : m_state.recognitionMode == 0)
            return;
    }

    // Then Select Line opens it with the caret at the start of its listing line.
    // The set may have fewer lines now: the last line of the listing is the empty one.
    if (chosen.line >= listingText.Lines()->Count())
        return;
    GetPlatform().ListingSetCaretLine(*this, ids::kListing, static_cast<int>(chosen.line - 1));
    GetPlatform().SetFocus(*this, ids::kListing);
    // SelectLine refuses to open a line while this is 0. It is passed false because the question
    // about the unstored description has been answered above.
    m_state.listingFocused = 1;
    SelectLine(false);
}

} // namespace quillet
