/*
 * Binds the main form's commands and notifications to their handlers and rebuilds what the form
 * shows from the files of the open set. A refresh empties the lists and texts, reads the parameter
 * table again, has BuildListing mend and read the experiment file, and then transfers the result.
 * The texts are buffers: a change to one reaches its control only with TransferToControls. The
 * open line, the chosen parameter and the modes live in the shared AppState, so a command that may
 * invalidate the open line must close it before it refreshes. Undo and Redo leave the file work to
 * the history in that state and refresh only when it succeeded.
 */
#include "forms/VormexDlg.h"

#include "forms/AboutBox.h"
#include "forms/DescriptionSet.h"
#include "forms/GoToLineDlg.h"
#include "forms/Messages.h"
#include "forms/StoredRecords.h"
#include "records/ExperimentRecord.h"
#include "records/ParameterValues.h"
#include "records/ValueCoding.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

namespace quillet {

namespace {

constexpr const char* kHelpSection = "InstallSettings";
constexpr const char* kHelpEntry = "InstallPath";
// The leading slash belongs to the name because HelpContentsFile joins folder and name without
// adding a separator.
constexpr const char* kHelpFileName = "/QUILLETHELPFILE.HLP";
// How much disk the backups of Undo may take: times the size of the set's files, and
// never less than so many MiB.
constexpr const char* kUndoSection = "Undo";
constexpr const char* kBackupSpaceEntry = "BackupSpace";
constexpr const char* kBackupSpaceFloorEntry = "BackupSpaceAtLeastMiB";

// The number the profile gives, fallback when it gives none or no number of that range.
double ProfileNumber(const std::string& text, double fallback) {
    // std::stod throws on text without a number, the empty string included, and on a number out of
    // range; both end in the fallback.
    try {
        std::size_t used = 0;
        const double number = std::stod(text, &used);
        // The whole text must be the number: "2.5x" stops after 3 of 4 characters and gives the
        // fallback. NaN and infinity fail the comparisons. The upper limit also keeps a MiB
        // figure, once turned into bytes, well within 64 bits.
        if (used == text.size() && number >= 0 && number < 1e9)
            return number;
    } catch (const std::exception&) {
    }
    return fallback;
}

} // namespace

VormexDlg::VormexDlg(Platform& platform, AppState& state)
    : Dialog(platform, kMainFormTemplate), m_state(state), m_summaryView(platform) {
    constexpr auto kCommand = Notification::Command;
    Route(kIdOk, kCommand, &VormexDlg::OnOK);
    Route(ids::kCloseForm, kCommand, &VormexDlg::OnCancel);

    Route(ids::kNewDescription, kCommand, &VormexDlg::OnNewDescription);
    Route(ids::kOpenDescription, kCommand, &VormexDlg::OnOpenDescription);
    Route(ids::kHelpContents, kCommand, &VormexDlg::OnHelpContents);
    Route(ids::kAbout, kCommand, &VormexDlg::OnAbout);
    Route(kCommandHelp, kCommand, &VormexDlg::OnApplicationHelp);

    Route(ids::kNameList, Notification::SelectionChanged, &VormexDlg::OnParameterPicked);
    Route(ids::kValueList, Notification::SelectionChanged, &VormexDlg::OnValuePicked);
    Route(ids::kAdd, kCommand, &VormexDlg::OnAdd);
    Route(ids::kDelete, kCommand, &VormexDlg::OnDeleteParameter);
    Route(ids::kDeleteAll, kCommand, &VormexDlg::OnDeleteAllParameters);
    Route(ids::kEditCommand, kCommand, &VormexDlg::OnEdit);

    Route(ids::kParameterization, kCommand, &VormexDlg::OnParameterizationClicked);
    Route(ids::kTraining, kCommand, &VormexDlg::OnTrainingClicked);
    Route(ids::kRecognition, kCommand, &VormexDlg::OnRecognitionClicked);

    Route(ids::kValueSelected, kCommand, &VormexDlg::OnValueSelected);
    Route(ids::kTakeValueAndNext, kCommand, &VormexDlg::OnTakeValueAndNext);
    Route(ids::kGoToValues, kCommand, &VormexDlg::OnGoToValues);
    Route(ids::kComplete, kCommand, &VormexDlg::OnComplete);
    Route(ids::kCompleteAndRestart, kCommand, &VormexDlg::OnCompleteAndRestart);
    Route(ids::kPositive, kCommand, &VormexDlg::OnPositive);
    Route(ids::kNegative, kCommand, &VormexDlg::OnNegative);

    Route(ids::kSelectLine, kCommand, &VormexDlg::OnSelectLine);
    Route(ids::kDeleteDescriptionParameter, kCommand, &VormexDlg::OnDeleteDescriptionParameter);
    Route(ids::kDeleteLine, kCommand, &VormexDlg::OnDeleteLine);
    Route(ids::kDeleteAllLines, kCommand, &VormexDlg::OnDeleteAllLines);

    // Focus is noted apart from the caret, so a click into the listing counts even when it opens
    // nothing.
    Route(ids::kListing, Notification::FocusReceived, &VormexDlg::OnListingFocus);
    Route(ids::kListing, Notification::DoubleClicked, &VormexDlg::OnOpenCaretLine);
    Route(ids::kOpenCaretLine, kCommand, &VormexDlg::OnOpenCaretLine);
    Route(ids::kGoToLine, kCommand, &VormexDlg::OnGoToLine);
    Route(ids::kSetSummary, kCommand, &VormexDlg::OnSetSummary);

    Route(ids::kUndo, kCommand, &VormexDlg::OnUndo);
    Route(ids::kRedo, kCommand, &VormexDlg::OnRedo);

    // The menu ids of the recent sets must be consecutive from kFirstRecentSet, with
    // kRecentSetCount of them free. The index is captured by value, so each handler keeps its own
    // after the loop has moved on.
    for (int index = 0; index < kRecentSetCount; ++index)
        Route(ids::kFirstRecentSet + index, kCommand, [this, index] { OnRecentSet(index); });
}

void VormexDlg::OnInitDialog() {
    TransferToControls();

    // An empty menu text adds no About item to the system menu.
    const std::string aboutItem = LoadString(kAboutMenuString);
    if (!aboutItem.empty())
        GetPlatform().AppendSystemMenuItem(*this, static_cast<int>(ids::kAboutSysCommand),
                                           aboutItem);
    GetPlatform().SetIcon(*this, kApplicationIcon);

    // Nothing is open at the start, whatever the shared state held before. This comes after the
    // first transfer, so the line mark has to be taken away separately.
    m_state.selectedLine = UNSET;
    m_state.currentPath.clear();
    // The first transfer ran before: no line is open.
    GetPlatform().EditMarkLine(*this, ids::kListing, -1);

    SetChecked(ids::kParameterization, m_state.parameterizationMode != 0);
    SetChecked(ids::kRecognition, m_state.recognitionMode != 0);
    SetChecked(ids::kTraining, m_state.trainingMode != 0);

    // An assessment choice is kept as long as at least one of the three modes is on.
    if (m_state.parameterizationMode == 0 && m_state.trainingMode == 0 &&
        m_state.recognitionMode == 0)
        m_state.assessmentChoice = UNSET;
    ShowParameterButtons(false);
    ShowCompositionButtons(false);
    ShowAssessmentGroup(false);

    // The names must be fetched before ShowRecentSets puts them in the File menu.
    m_recentSets = GetPlatform().RecentSets();
    ShowRecentSets();
    // ProfileNumber lets a factor of 0 through, and History::KeepWithinBound drops nothing when
    // its bound is 0 or less.
    const double times = ProfileNumber(
        GetPlatform().ProfileString(kUndoSection, kBackupSpaceEntry, ""), History::kBackupBound);
    // The floor is held in bytes but given in MiB: the default is shifted down here and the result
    // multiplied up again below. Fractions work, so 0.5 becomes 524288 bytes.
    const double floorMiB =
        ProfileNumber(GetPlatform().ProfileString(kUndoSection, kBackupSpaceFloorEntry, ""),
                      static_cast<double>(History::kBackupFloor >> 20));
    m_state.history.SetBackupBound(times, static_cast<std::int64_t>(floorMiB * (1 << 20)));
    // The start set is opened last, when the backup bound, the recent sets and the buttons are
    // already in place.
    if (!m_startSet.empty())
        OpenSetAt(m_startSet);
}

void VormexDlg::TransferToControls() {
    // An empty selection text, or one that no entry begins with, leaves the selection in the list
    // as it is.
    if (!valueSelectionText.empty()) {
        const int pos = ListFindPrefix(ids::kValueList, -1, valueSelectionText);
        if (pos >= 0)
            ListSelect(ids::kValueList, pos);
    }
    if (!descriptionSelectionText.empty()) {
        const int pos = ListFindPrefix(ids::kDescriptionList, -1, descriptionSelectionText);
        if (pos >= 0)
            ListSelect(ids::kDescriptionList, pos);
    }
    // The lines are handed over only when the text has a new revision. The last transferred
    // revision starts at the largest possible value, so the first transfer goes through.
    if (listingText.Revision() != m_transferredListing) {
        GetPlatform().SetListingLines(*this, ids::kListing, listingText.Lines());
        m_transferredListing = listingText.Revision();
    }
    SetText(ids::kDescriptionNumber, descriptionNumberText);
    // The listing shows which stored description is open.
    const int opened = m_state.selectedLine;
    // The mark is set with every transfer, even for an unchanged listing, because a line can be
    // opened or closed without the text changing; -1 marks none.
    GetPlatform().EditMarkLine(*this, ids::kListing, opened >= 0 && opened != UNSET ? opened : -1);
}

void VormexDlg::RefreshForm() {
    Refresh(true);
}

void VormexDlg::Refresh(bool listRecords) {
    // Every change to the set's files ends in a refresh: the summary follows it (not
    // while the form closes).
    if (listRecords)
        RefreshSummary();
    ListReset(ids::kValueList);
    ListReset(ids::kNameList);
    ListReset(ids::kDescriptionList);
    listingText.clear();
    descriptionNumberText.clear();
    // The emptied texts are shown before anything is read, so that each early return below leaves
    // blank controls and not those of the former set.
    TransferToControls();
    // BuildListing leaves the buffer alone when there is no last record to read, so it must be
    // blank beforehand.
    ResetExperimentRecord(m_state.recordBuffer);

    // The parameter lists are built only from a table that was read just now: a
    // description file that cannot be read leaves them empty rather than stale.
    bool tableRead = false;
    // Free slots get no entry in the name list, so a slot number is not a list position. The
    // position that ListAdd returns for the selected slot is kept for selecting it below.
    int selectedEntry = -1;
    if (!m_state.dscPath.empty()) {
        ClearPickedValues(m_state.pickTable);
        tableRead = LoadParameterTable(m_state.dscPath, m_state.parameters);
        if (tableRead) {
            for (int k = 0; k < kParameterSlots; ++k) {
                const ParameterRecord& record = m_state.parameters[static_cast<std::size_t>(k)];
                if (IsFreeSlot(record))
                    continue;
                const int pos = ListAdd(ids::kNameList, NameEntryText(record));
                if (k == m_state.selectedParameter)
                    selectedEntry = pos;
            }
        }
    }

    const int slot = m_state.selectedParameter;
    // The range check also covers a selection that is not set, before it is used as an index.
    if (tableRead && slot >= 0 && slot < kParameterSlots) {
        const ParameterRecord& record = m_state.parameters[static_cast<std::size_t>(slot)];
        if (selectedEntry >= 0)
            ListSelect(ids::kNameList, selectedEntry);
        for (const std::string& entry : ValueListEntries(record, ValueList::Refreshed))
            ListAdd(ids::kValueList, entry);
        if (m_state.selectedValue != UNSET && m_state.selectedValue >= 0)
            ListSelect(ids::kValueList, m_state.selectedValue);
    }

    if (m_state.currentPath.empty())
        return;

    std::string caption = kTitlePrefix + m_state.currentPath;
    // The last three characters are exchanged, so a path that ends in "set.exp" is shown as
    // "set.dsc". This relies on an extension of three letters.
    if (m_state.parameterizationMode != 0)
        caption.replace(caption.size() - 3, 3, "dsc");
    SetCaption(caption);

    if (!BuildListing(m_state.recordBuffer, listRecords))
        return;
    // The listing shows the file's lines as they are now.
    TransferToControls();
}

bool VormexDlg::BuildListing(ExperimentRecord& record, bool listRecords) {
    // Emptied before anything can fail: when false is returned, the listing is empty and the count
    // is 0.
    listingText.clear();
    m_listedRecords = 0;
    if (m_state.currentPath.empty())
        return false;
    // An import that a stopped program left half done is taken back before the file is
    // listed; one at work is left to it.
    stored::MendSet(GetPlatform(), m_state.currentPath, false, std::chrono::milliseconds(0));
    File& stream = m_state.experimentStream;
    if (!OpenOrCreateExperimentFile(stream, m_state.currentPath))
        return false;
    const int count = CountExperimentRecords(stream);
    // What the caller keeps of the listing: the last record. An empty set, or one whose
    // last record cannot be read, leaves the caller's as it was.
    static_cast<void>(ReadExperimentRecord(stream, count - 1, record));
    // The stream is part of the shared state and outlives this call, so it is closed explicitly.
    stream.CloseAfterReading();
    // The listing reads the lines it shows when it shows them: nothing more to read.
    if (listRecords)
        m_listedRecords = listingText.ShowFile(m_state.currentPath).Records();
    return true;
}

void VormexDlg::RefreshListing() {
    RefreshSummary();
    // BuildListing needs somewhere to put the last record; a local one keeps recordBuffer
    // untouched. If the file cannot be read, the transfer shows an empty listing.
    ExperimentRecord record;
    ResetExperimentRecord(record);
    BuildListing(record);
    TransferToControls();
}

void VormexDlg::CloseDescriptionAndRefresh() {
    // Closing comes first, so that the transfers within the refresh find no open line to mark.
    CloseOpenedDescription();
    RefreshForm();
}

void VormexDlg::ShowParameterButtons(bool visible) {
    for (int id : {ids::kAdd, ids::kDelete, ids::kDeleteAll})
        Show(id, visible);
}

void VormexDlg::ShowCompositionButtons(bool visible) {
    for (int id : {ids::kValueSelected, ids::kComplete, ids::kSelectLine,
                   ids::kDeleteDescriptionParameter, ids::kDeleteLine, ids::kDeleteAllLines})
        Show(id, visible);
}

void VormexDlg::ShowAssessmentGroup(bool visible) {
    for (int id : {ids::kPositive, ids::kNegative, ids::kAssessmentGroup})
        Show(id, visible);
}

// Changes only the state and the buffer: the number and the line mark stay on screen until the
// next transfer, and the entries of the description list are not removed.
void VormexDlg::CloseOpenedDescription() {
    m_state.selectedLine = UNSET;
    descriptionNumberText.clear();
}

void VormexDlg::OnGoToLine() {
    const int lines = listingText.Lines()->Count();
    const int current = GetPlatform().ListingCaretLine(*this, ids::kListing);

    GoToLineDlg dialog(GetPlatform(), lines, current + 1);
    if (dialog.DoModal() != kIdOk)
        return;
    GetPlatform().ListingSetCaretLine(*this, ids::kListing, dialog.line - 1);
    GetPlatform().SetFocus(*this, ids::kListing);
    // The caret stands on the line the user chose, as after a click into it.
    m_state.listingFocused = 1;
}

void VormexDlg::OnHandled() {
    // Once OK or Cancel has ended the form, its menu is left alone.
    if (!m_closing)
        ShowHistory();
}

void VormexDlg::ShowHistory() {
    const History& history = m_state.history;
    GetPlatform().SetMenuItem(*this, ids::kUndo,
                              history.CanUndo() ? "Undo " + history.UndoName() : "Undo",
                              history.CanUndo());
    GetPlatform().SetMenuItem(*this, ids::kRedo,
                              history.CanRedo() ? "Redo " + history.RedoName() : "Redo",
                              history.CanRedo());
    // KeepWithinBound lets the oldest steps go when the backups outgrow their bound; this item
    // tells the user that Undo no longer reaches back to them.
    GetPlatform().ShowMenuItem(*this, ids::kStepsLetGo, history.LetStepsGo());
}

void VormexDlg::OnUndo() {
    TakeBack(true);
}

void VormexDlg::OnRedo() {
    TakeBack(false);
}

void VormexDlg::TakeBack(bool undo) {
    History& history = m_state.history;
    // What a stopped program left at the set changed it: the history then says so.
    if (history.CanUndo() || history.CanRedo())
        stored::MendSet(GetPlatform(), m_state.currentPath, true, std::chrono::milliseconds(0));
    const History::Outcome outcome = undo ? history.Undo() : history.Redo();
    // Only Done goes on to the refresh; the other outcomes return with the form as it was.
    switch (outcome.kind) {
    case History::Outcome::Kind::Nothing:
        return;
    // The history has already discarded the steps in this direction, since they no longer fit the
    // file.
    case History::Outcome::Kind::Changed:
        Message(messages::ChangedSince(outcome.path, undo));
        return;
    // Files of the step that were already changed have been put back as far as possible, and the
    // step stays in the history.
    case History::Outcome::Kind::Failed:
        Message(messages::NotRestored(outcome.path, undo));
        return;
    // Nothing was touched and the step is kept, so the user can choose the command again once the
    // file is free.
    case History::Outcome::Kind::Busy:
        Message(messages::InUse(outcome.path));
        return;
    // Here the history has dropped its steps in both directions, not just this one.
    case History::Outcome::Kind::BackupChanged:
        Message(messages::BackupChanged(outcome.path, undo));
        return;
    case History::Outcome::Kind::Done:
        break;
    }
    // The description opened from a line may no longer be in the file.
    CloseDescriptionAndRefresh();
}

void VormexDlg::OnListingFocus() {
    m_state.listingFocused = 1;
}

// A profile folder of "C:/Quillet" gives "C:/Quillet/QUILLETHELPFILE.HLP". Without an entry the
// file is looked for in the root folder.
std::string HelpContentsFile(ApplicationServices& platform) {
    return platform.ProfileString(kHelpSection, kHelpEntry, "") + kHelpFileName;
}

void VormexDlg::OnHelpContents() {
    GetPlatform().ShowHelpContents(*this, HelpContentsFile(GetPlatform()));
}

void VormexDlg::OnAbout() {
    AboutBox about(GetPlatform());
    about.DoModal();
}

void VormexDlg::OnApplicationHelp() {
    GetPlatform().ApplicationHelp(*this);
}

void VormexDlg::OnSysCommand(unsigned command, long argument) {
    // Windows uses the low bits of a system command for itself, so they are masked off for the
    // comparison; the default handling gets the command unmasked.
    if ((command & kSysCommandMask) == ids::kAboutSysCommand) {
        AboutBox about(GetPlatform());
        about.DoModal();
        return;
    }
    GetPlatform().DefaultSystemCommand(*this, command, argument);
}

void VormexDlg::OnPaint() {
    if (!GetPlatform().IsMinimized(*this)) {
        GetPlatform().DefaultPaint(*this);
        return;
    }
    GetPlatform().PaintMinimized(*this, [this](Painter& painter) {
        // Sizes are asked for at each painting. The added 1 rounds an odd gap up: a client of 37
        // and an icon of 32 give 6 / 2 = 3, while a client of 30 gives -1 / 2 = 0.
        const Size icon = GetPlatform().SystemIconSize();
        const Size client = GetPlatform().ClientSize(*this);
        // Integer division cuts toward zero, also for a client smaller than the icon.
        const int x = (client.width - icon.width + 1) / 2;
        const int y = (client.height - icon.height + 1) / 2;
        painter.DrawIcon(kApplicationIcon, x, y);
    });
}

int VormexDlg::OnQueryDragIcon() {
    return kApplicationIcon;
}

} // namespace quillet
