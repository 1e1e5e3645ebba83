#pragma once

#include "app/AppState.h"
#include "forms/ListingText.h"
#include "platform/Platform.h"
#include "records/SetReport.h"
#include "resources/MainFormIds.h"
#include "resources/Resources.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet {

// The help file that Help > Contents shows: the one in the folder that the profile
// names.
std::string HelpContentsFile(ApplicationServices& platform);

// The main window: the parameters of the open description set, the values of the
// selected parameter, the description being composed and the listing of the stored
// descriptions, with the buttons of every command.
class VormexDlg : public Dialog {
public:
    VormexDlg(Platform& platform, AppState& state);

    AppState& State() { return m_state; }

    // The form's own texts, shown only through TransferToControls.
    std::string valueSelectionText;
    std::string descriptionSelectionText;
    ListingText listingText;
    std::string descriptionNumberText;
    // The description list as Select Line filled it, less what has since been written
    // back into the opened line: what the line holds in the file.
    std::vector<std::string> openedEntries;

    void OnInitDialog() override;
    void OnOK() override;     // command 1: closes at once
    void OnCancel() override; // command 2: closes the open description, refreshes, closes
    void OnSysCommand(unsigned command, long argument) override;
    void OnPaint() override;
    int OnQueryDragIcon() override;
    // Whatever a handler did, the Edit menu then names the steps there are.
    void OnHandled() override;
    // A value symbol typed in the name or value list takes that value and goes on to
    // the next parameter; a capital letter in the name list goes to the next parameter
    // whose name begins with it.
    void OnCharTyped(int id, const std::string& character) override;

    // Shows the four texts: the value and description selections, listing, number.
    void TransferToControls();
    // Rebuilds the lists, the caption and the listing from the set's files. It empties
    // the description list but leaves selectedLine alone: commands end with
    // CloseDescriptionAndRefresh instead.
    void RefreshForm();
    // How every command that refreshes the form ends: a stored description opened with
    // Select Line is closed without being stored (the refresh empties the list that
    // showed it, so it must not stay open unseen for the next Complete to overwrite),
    // then the form is rebuilt from the files.
    void CloseDescriptionAndRefresh();
    // Lists the current experiment file again and nothing else: the lists, the
    // description being composed and recordBuffer stay as they are.
    void RefreshListing();
    // How many records the last refresh listed.
    int ListedRecords() const { return m_listedRecords; }

    // Description sets.
    void OnNewDescription();
    void OnOpenDescription();
    // The set at path is opened as soon as the form is up, as Open opens a chosen file:
    // the set given on the program's command line. A relative path is taken from the
    // working directory.
    void SetStartSet(const std::string& path) { m_startSet = path; }
    // Opens the set at path as Open does with that file chosen.
    void OpenSetAt(const std::string& path);
    // File, one of the sets opened last (index from 0, the newest).
    void OnRecentSet(int index);
    // The sets the File menu offers, the newest first.
    const std::vector<std::string>& RecentSets() const { return m_recentSets; }
    // Parameter list.
    void OnParameterPicked();
    void OnValuePicked();
    void OnDeleteParameter();
    void OnDeleteAllParameters();
    void OnAdd();
    void OnEdit();
    // Composing a description.
    void OnValueSelected();
    void OnTakeValueAndNext();
    void OnGoToValues();
    void OnPositive();
    void OnNegative();
    void OnComplete();
    void OnCompleteAndRestart();
    // Stored descriptions.
    void OnSelectLine();
    void OnOpenCaretLine();
    void OnGoToLine();
    // The set summary window.
    void OnSetSummary();
    void OnSummaryItem(int list, int item);
    void OnDeleteDescriptionParameter();
    void OnDeleteLine();
    void OnDeleteAllLines();
    // Mode switches.
    void OnTrainingClicked();
    void OnRecognitionClicked();
    void OnParameterizationClicked();
    // Undo and Redo of the changes to the set's files.
    void OnUndo();
    void OnRedo();
    // Shell.
    void OnListingFocus();
    void OnHelpContents();
    void OnAbout();
    void OnApplicationHelp();

private:
    // The refresh; a form that is closing reads only what the state needs and lists
    // no records.
    void Refresh(bool listRecords);
    // Value Selected; true when the value went into the description.
    bool TakeSelectedValue();
    // Value Selected, then the next parameter of the name list is picked; true when
    // the value went into the description.
    bool TakeValueAndPickNext();
    // The value with index v taken for the selected parameter, as if the user picked
    // it in the value list and went on.
    void TakeTypedValue(int v);
    // Picks the next parameter after the selected one whose name begins with letter,
    // in either case, going round from the last to the first.
    void PickParameterNamed(char letter);
    // Complete; true when the description was stored (or there was nothing to store)
    // and the description list is empty.
    bool Complete();
    // Select Line; ask: first the question when the description list holds work that
    // is not stored.
    void SelectLine(bool ask);
    void OpenDescriptionSet(bool create);
    // Opens (create: makes) the set of a file chosen in a file dialog or given otherwise.
    void OpenChosenSet(bool create, const FileChoice& choice);
    // Puts the set first in the list of sets opened last, which the platform keeps, and
    // drops it from the list when forget is true.
    void RememberSet(const std::string& dscPath, bool forget = false);
    // Names the sets opened last in the File menu, one item each.
    void ShowRecentSets();
    void ShowParameterButtons(bool visible);
    void ShowCompositionButtons(bool visible);
    void ShowAssessmentGroup(bool visible);
    // Closes a stored description opened with Select Line without storing it.
    void CloseOpenedDescription();
    // The stored bytes of the opened line, or null when Select Line read none.
    const ExperimentRecord* OpenedRecord() const {
        return m_state.openedRecord ? &*m_state.openedRecord : nullptr;
    }
    // Whether the description list holds work that is not stored: a new description
    // with any entry, or an opened one that differs from its line.
    bool HoldsUnstoredDescription();
    // Before the form closes: true when nothing would be lost or the user agrees.
    bool MayClose();
    // Before a command drops the description being composed: true when nothing would
    // be lost or the user answers the question with OK.
    bool MayDropDescription(const std::string& question);
    // Shows the lines of the current experiment file in listingText and reads its last
    // record into record; false when there is no current file or it cannot be read.
    // Without listRecords the listing stays empty.
    bool BuildListing(ExperimentRecord& record, bool listRecords = true);

    // The summary window follows the set's files without reading them on the user's
    // thread: a recount runs aside, and meanwhile the window shows the last report with
    // a line that says it is being brought up to date. A description appended by
    // Complete is added to the counts at once.
    // Brings the summary window up to date with the files, when it is open.
    void RefreshSummary();
    // Shows what the summary holds now in the open window.
    void ShowSummaryContent();
    // Counts the set again aside, or again after the count that runs now.
    void StartRecount();
    struct Recount;
    void OnRecounted(const Recount& recount);
    // Whether the set's files may differ from those the report counted.
    bool SetChangedSinceCount() const;
    // Names the next step to undo and to redo in the Edit menu.
    void ShowHistory();
    void TakeBack(bool undo);

    AppState& m_state;
    // The set summary window, reached through its view.
    SummaryView& m_summaryView;
    SummaryContent m_summary; // what the summary window shows: its items name lines
    // The summary's report, of the three files as they were when stamped.
    struct SummaryFiles {
        std::string dsc, trn, exp;
        FileStamp dscStamp, trnStamp, expStamp;
        std::int64_t countedAtNs = 0; // when the count began
        bool operator==(const SummaryFiles&) const = default;
    };
    SetReport m_report;
    SetReportResult m_reportResult;
    SummaryFiles m_counted;
    bool m_haveReport = false;  // m_report is of the open set
    bool m_countsExact = false; // its counts are those of the files as stamped
    bool m_linesInPlace = true; // the lines its lists name are where they were
    bool m_recounting = false;  // a recount runs aside
    bool m_recountAgain = false;
    // The record Complete appended last, for the summary to add.
    struct Appended {
        std::string path;
        ExperimentRecord record{};
        FileStamp before; // the file before the append
    };
    std::optional<Appended> m_appended;
    int m_listedRecords = 0;
    // The revision of the listing text that the last transfer showed.
    std::uint64_t m_transferredListing = ~std::uint64_t{0};
    bool m_closing = false; // OK or Cancel ended the form
    std::string m_startSet;
    std::vector<std::string> m_recentSets;
};

} // namespace quillet
