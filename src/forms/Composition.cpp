// Composing a description: Value Selected, Positive, Negative and Complete.

#include "forms/HistorySteps.h"
#include "forms/Messages.h"
#include "forms/StoredRecords.h"
#include "forms/VormexDlg.h"
#include "records/ParameterRecord.h"
#include "records/ValueCoding.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace quillet {

namespace {

bool IsAssessmentWord(const std::string& text) {
    return text == AssessmentListingWord(Assessment::Positive) ||
           text == AssessmentListingWord(Assessment::Negative);
}

// Copies a code into a cell: at most three characters and the zero byte, the rest
// of the four bytes zero.
void PutCode(ExperimentCell& cell, const std::string& code) {
    std::memset(cell.code, 0, sizeof cell.code);
    std::memcpy(cell.code, code.data(), std::min(code.size(), sizeof cell.code - 1));
}

} // namespace

void VormexDlg::OnValueSelected() {
    TakeSelectedValue();
}

bool VormexDlg::TakeSelectedValue() {
    // The selection must still be on the form. Delete All keeps a picked slot that is
    // free now, and a refresh may list fewer values than the one picked: a code made
    // from either would name a parameter or value the set no longer has.
    const int p = m_state.selectedParameter;
    if (p < 0 || p >= kParameterSlots ||
        IsFreeSlot(m_state.parameters[static_cast<std::size_t>(p)])) {
        Message(messages::kNoParameterName);
        return false;
    }
    // Only the 50 symbols code a value; a longer list comes from a foreign file.
    const int v = m_state.selectedValue;
    if (v < 0 || v >= kValueSymbolCount || v >= ListCount(ids::kValueList)) {
        Message(messages::kNoParameterValue);
        return false;
    }
    PickCell& cell = m_state.pickTable[static_cast<std::size_t>(p)];
    const char symbol = ValueSymbols[static_cast<std::size_t>(v)];
    cell.value[0] = symbol;
    cell.value[1] = '\0';
    const std::string label(cell.label, strnlen(cell.label, 2));

    // A parameter has one value in a description: a new pick replaces the old one
    // where it stands.
    const int count = ListCount(ids::kDescriptionList);
    for (int i = 0; i < count; ++i) {
        descriptionSelectionText = ListText(ids::kDescriptionList, i);
        if (descriptionSelectionText.compare(0, 2, label) == 0) {
            ListDelete(ids::kDescriptionList, i);
            ListInsert(ids::kDescriptionList, i, descriptionSelectionText.substr(0, 2) + symbol);
            return true;
        }
    }
    ListAdd(ids::kDescriptionList, label + symbol);
    return true;
}

void VormexDlg::OnTakeValueAndNext() {
    // Only where Value Selected could be clicked.
    if (!GetPlatform().IsShown(*this, ids::kValueSelected) || !TakeValueAndPickNext())
        return;
    GetPlatform().SetFocus(*this, ids::kNameList);
}

bool VormexDlg::TakeValueAndPickNext() {
    if (!TakeSelectedValue())
        return false;
    const int next = ListSelection(ids::kNameList) + 1;
    if (next > 0 && next < ListCount(ids::kNameList)) {
        // As if the user picked the next parameter.
        ListSelect(ids::kNameList, next);
        OnParameterPicked();
    }
    return true;
}

void VormexDlg::OnCharTyped(int id, const std::string& character) {
    if ((id != ids::kNameList && id != ids::kValueList) || character.size() != 1)
        return;
    const char typed = character[0];
    // No value symbol is a capital letter: in the name list they look for a name.
    if (id == ids::kNameList && typed >= 'A' && typed <= 'Z') {
        PickParameterNamed(typed);
        return;
    }
    const auto symbol = std::find(ValueSymbols.begin(), ValueSymbols.end(), typed);
    // Only where Value Selected could be clicked.
    if (symbol == ValueSymbols.end() || !GetPlatform().IsShown(*this, ids::kValueSelected))
        return;
    TakeTypedValue(static_cast<int>(symbol - ValueSymbols.begin()));
}

void VormexDlg::TakeTypedValue(int v) {
    // The key is meant for the parameter the name list shows selected, and only for it.
    const int p = m_state.selectedParameter;
    const int shown = ListSelection(ids::kNameList);
    if (p < 0 || p >= kParameterSlots ||
        IsFreeSlot(m_state.parameters[static_cast<std::size_t>(p)]) || shown < 0 ||
        LabelIndex(ListText(ids::kNameList, shown)) != p) {
        Message(messages::kNoParameterName);
        return;
    }
    // The symbol is the value's own, matched exactly: a symbol the parameter has no
    // value for is said, never taken as another value or passed on to the next
    // parameter.
    if (v >= ListCount(ids::kValueList)) {
        Message(messages::NoSuchValue(ValueSymbols[static_cast<std::size_t>(v)],
                                      NameText(m_state.parameters[static_cast<std::size_t>(p)])));
        return;
    }
    ListSelect(ids::kValueList, v);
    OnValuePicked();
    TakeValueAndPickNext();
}

void VormexDlg::PickParameterNamed(char letter) {
    const int count = ListCount(ids::kNameList);
    const int current = ListSelection(ids::kNameList);
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (int step = 1; step <= count; ++step) {
        const int pos = (std::max(current, -1) + step) % count;
        const int slot = LabelIndex(ListText(ids::kNameList, pos));
        if (slot < 0)
            continue;
        const std::string name = NameText(m_state.parameters[static_cast<std::size_t>(slot)]);
        if (name.empty() || lower(name[0]) != lower(letter))
            continue;
        if (pos != current) {
            ListSelect(ids::kNameList, pos);
            OnParameterPicked();
        }
        return;
    }
}

void VormexDlg::OnGoToValues() {
    if (ListCount(ids::kValueList) == 0)
        return;
    // The first value stands chosen until the user picks another.
    if (ListSelection(ids::kValueList) < 0) {
        ListSelect(ids::kValueList, 0);
        OnValuePicked();
    }
    GetPlatform().SetFocus(*this, ids::kValueList);
}

namespace {
// Makes word the description list's one assessment word. Every word goes first:
// picking a parameter may have added the chosen word next to a reopened line's other.
void PutAssessmentWord(WindowControls& platform, Dialog& form, const char* word) {
    for (const char* any : {AssessmentListingWord(Assessment::Negative),
                            AssessmentListingWord(Assessment::Positive)}) {
        for (int pos; (pos = platform.ListFindPrefix(form, ids::kDescriptionList, -1, any)) >= 0;)
            platform.ListDelete(form, ids::kDescriptionList, pos);
    }
    platform.ListAdd(form, ids::kDescriptionList, word);
}
} // namespace

void VormexDlg::OnPositive() {
    m_state.assessmentChoice = kPositive;
    PutAssessmentWord(GetPlatform(), *this, AssessmentListingWord(Assessment::Positive));
    TransferToControls();
}

void VormexDlg::OnNegative() {
    m_state.assessmentChoice = kNegative;
    PutAssessmentWord(GetPlatform(), *this, AssessmentListingWord(Assessment::Negative));
    TransferToControls();
}

void VormexDlg::OnComplete() {
    Complete();
}

void VormexDlg::OnCompleteAndRestart() {
    // Only where Complete could be clicked.
    if (!GetPlatform().IsShown(*this, ids::kComplete) || !Complete())
        return;
    // The next description is composed from the first parameter on.
    if (ListCount(ids::kNameList) > 0) {
        ListSelect(ids::kNameList, 0);
        OnParameterPicked();
    }
    GetPlatform().SetFocus(*this, ids::kNameList);
}

bool VormexDlg::Complete() {
    ExperimentRecord& record = m_state.recordBuffer;
    // Outside training a record must carry no assessment; one in the last record
    // listed means the user is working on a training set.
    if (m_state.trainingMode == 0 && record.cells[0].assessment != UNSET) {
        Message(messages::kAssessmentsInFile);
        return false;
    }
    m_state.selectedParameter = UNSET;
    m_state.selectedValue = UNSET;
    const std::int32_t kept = m_state.completedCount;
    ++m_state.completedCount;

    ClearCodes(record);
    const int entries = ListCount(ids::kDescriptionList);
    int taken = 0;
    for (int i = 0; i < entries; ++i) {
        const std::string text = ListText(ids::kDescriptionList, i);
        if (IsAssessmentWord(text))
            continue;
        const int k = LabelIndex(text);
        if (k < 0)
            continue; // not a code of this program: it names no cell
        PutCode(record.cells[k], text);
        ++taken;
    }

    if (m_state.trainingMode == 1) {
        if (m_state.assessmentChoice == kPositive || m_state.assessmentChoice == kNegative) {
            record.cells[0].assessment = m_state.assessmentChoice;
        } else {
            Message(messages::kChooseAssessment);
            return false;
        }
    }
    if (taken == 0)
        --m_state.completedCount;

    // A failed store keeps the description in the list, so the user can try again.
    const std::string& path = m_state.currentPath;
    History& history = m_state.history;
    // The line that shows the stored description after the refresh; -1 for none.
    int storedLine = -1;
    bool storedLast = false;
    if (m_state.selectedLine == UNSET) {
        if (m_state.completedCount != kept) {
            // The record goes after the last whole one: what a stopped program left at
            // the end goes first, before the history notes where the record lands. While
            // another program holds the file, the append waits and mends it itself.
            if (!stored::MendSet(GetPlatform(), path, true, std::chrono::milliseconds(0)))
                return false;
            const FileStamp before = StampOf(path);
            SetRecovery recovery;
            const IoResult status =
                steps::Run(GetPlatform(), history, steps::kComplete, [&](ChangeSink& changes) {
                    return AppendExperimentRecord(changes, path, record, &recovery);
                });
            if (!stored::TellRecovery(GetPlatform(), path, recovery))
                return false;
            if (status != IoStatus::Ok) {
                Message(messages::NotWritten(status, path));
                return false;
            }
            storedLast = true;
            // The summary adds the description to its counts.
            m_appended = Appended{path, record, before};
        }
    } else if (entries == 0) {
        // The opened description has been emptied: its stored line goes.
        const DeleteResult result =
            steps::DeleteLine(GetPlatform(), *this, history, steps::kComplete, path,
                              m_state.selectedLine, kScratchFileName, record, OpenedRecord());
        if (!stored::ReportDeletion(GetPlatform(), result, path))
            return false;
        m_state.selectedLine = UNSET;
    } else {
        // The opened line is overwritten where it is now (another program may have
        // deleted lines before it); a line that is no longer in the file (or -1, opened
        // on an empty file) is stored as a new line: only the record the user opened
        // is ever overwritten.
        int k = m_state.selectedLine;
        const IoResult status = steps::StoreOpened(GetPlatform(), history, steps::kComplete, path,
                                                   k, OpenedRecord(), record);
        if (status != IoStatus::Ok) {
            Message(messages::NotWritten(status, path));
            return false;
        }
        storedLine = k; // where it went: over the opened line, or after the last
        m_state.selectedLine = UNSET;
        descriptionNumberText.clear();
    }

    ListReset(ids::kDescriptionList);
    ClearCodes(record);
    CloseDescriptionAndRefresh();
    // The user sees the line just stored, however long the listing.
    if (storedLast)
        storedLine = m_listedRecords - 1;
    if (storedLine >= 0)
        GetPlatform().EditScrollToLine(*this, ids::kListing, storedLine);
    return true;
}

} // namespace quillet
