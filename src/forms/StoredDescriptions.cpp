// Editing stored descriptions: Select Line, Delete Parameter, Delete Line, Delete All.

#include "forms/HistorySteps.h"
#include "forms/Messages.h"
#include "forms/StoredRecords.h"
#include "forms/VormexDlg.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace quillet {

namespace {
// Opens the experiment file at path for reading, creating it empty when it does
// not exist yet. A file that is there but cannot be read is never truncated.
bool OpenForReading(File& stream, const std::string& path) {
    if (stream.Open(path, OpenMode::Read))
        return true;
    std::error_code error;
    if (path.empty() || std::filesystem::exists(path, error) || error)
        return false;
    return stream.Open(path, OpenMode::ReadWriteTruncate);
}
} // namespace

void VormexDlg::OnSelectLine() {
    SelectLine(true);
}

void VormexDlg::SelectLine(bool ask) {
    if (m_state.currentPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    if (m_state.listingFocused == 0) {
        Message(messages::kNoLineSelected);
        return;
    }
    // The line opened takes the place of the description in the list.
    if (ask && !MayDropDescription(messages::kOpenLineWithUnstoredDescription))
        return;
    File& stream = m_state.experimentStream;
    if (!OpenForReading(stream, m_state.currentPath)) {
        Message(messages::CannotRead(m_state.currentPath));
        return;
    }

    // The line under the caret as the user left it, before the listing is put back.
    Platform& platform = GetPlatform();
    const int line = platform.ListingCaretLine(*this, ids::kListing);
    const int count = CountExperimentRecords(stream);
    // The caret on the empty line after the last record opens the last record.
    const int opened = line == count ? count - 1 : line;
    // The number that marks "no line open" names no line: opened, that record would
    // look closed, and the next Complete would store it a second time.
    if (opened == UNSET) {
        stream.CloseAfterReading();
        Message(messages::CannotOpenLine(opened + 1));
        return;
    }

    descriptionSelectionText.clear();
    ListReset(ids::kDescriptionList);
    TransferToControls();

    m_state.selectedLine = opened;
    descriptionNumberText = std::to_string(m_state.selectedLine + 1);

    ExperimentRecord& record = m_state.recordBuffer;
    if (ReadExperimentRecord(stream, m_state.selectedLine, record))
        m_state.openedRecord = record;
    else
        m_state.openedRecord.reset();
    // In training the reopened line keeps its own assessment: the buttons show it and
    // it is the choice the next Complete stores, not the one left from before.
    const std::int32_t assessment = record.cells[0].assessment;
    if (m_state.trainingMode == 1 && (assessment == kPositive || assessment == kNegative)) {
        m_state.assessmentChoice = assessment;
        SetChecked(ids::kPositive, assessment == kPositive);
        SetChecked(ids::kNegative, assessment == kNegative);
    }
    // Only training shows an assessment: Recognition stores none.
    if (m_state.trainingMode == 1 &&
        AssessmentOf(record.cells[0].assessment) != Assessment::Missing)
        ListAdd(ids::kDescriptionList, AssessmentListingWord(AssessmentOf(assessment)));
    for (const auto& cell : record.cells) {
        if (!IsEmptyCode(cell))
            ListAdd(ids::kDescriptionList, CodeText(cell));
    }
    openedEntries.clear();
    for (int i = 0, n = ListCount(ids::kDescriptionList); i < n; ++i)
        openedEntries.push_back(ListText(ids::kDescriptionList, i));
    // The parameter and value picked before belong to the description left behind.
    ListSelect(ids::kNameList, -1);
    ListReset(ids::kValueList);
    m_state.selectedParameter = UNSET;
    m_state.selectedValue = UNSET;
    TransferToControls();
    stream.CloseAfterReading();
    m_state.listingFocused = 0;
}

void VormexDlg::OnOpenCaretLine() {
    // Only where Select Line is offered. A double click, or Return, chose the line as a
    // click into the listing does, also when the listing had the focus already.
    if (m_state.trainingMode == 0 && m_state.recognitionMode == 0)
        return;
    m_state.listingFocused = 1;
    SelectLine(true);
}

void VormexDlg::OnDeleteDescriptionParameter() {
    const int i = ListSelection(ids::kDescriptionList);
    if (i < 0)
        return;
    const std::string text = ListText(ids::kDescriptionList, i);

    ExperimentRecord& record = m_state.recordBuffer;
    const ExperimentRecord before = record;
    bool anyCode = false;
    for (auto& cell : record.cells) {
        if (CodeText(cell) == text)
            std::memcpy(cell.code, "@@@@", 4);
        anyCode = anyCode || !IsEmptyCode(cell);
    }

    // Past the first entry the change goes straight into the opened stored line.
    const bool writes = i >= 1 && m_state.selectedLine != UNSET;
    if (writes) {
        const std::string& path = m_state.currentPath;
        if (anyCode) {
            // The opened line where it is now (another program may have moved it), or
            // a new line when it is no longer there or was never stored.
            int k = m_state.selectedLine;
            const IoResult status =
                steps::StoreOpened(GetPlatform(), m_state.history, steps::kDeleteFromLine, path, k,
                                   OpenedRecord(), record);
            if (status != IoStatus::Ok) {
                record = before;
                Message(messages::NotWritten(status, path));
                return;
            }
            // Later changes go to this line, not into another copy.
            m_state.selectedLine = k;
            m_state.openedRecord = record;
            descriptionNumberText = std::to_string(k + 1);
        } else {
            const DeleteResult result = steps::DeleteLine(
                GetPlatform(), *this, m_state.history, steps::kDeleteFromLine, path,
                m_state.selectedLine, m_state.tmpPath, record, OpenedRecord());
            if (!stored::ReportDeletion(GetPlatform(), result, path)) {
                record = before;
                return;
            }
            m_state.selectedLine = UNSET;
            descriptionNumberText.clear();
        }
        // The line in the file has lost the entry too.
        const auto stored = std::find(openedEntries.begin(), openedEntries.end(), text);
        if (stored != openedEntries.end())
            openedEntries.erase(stored);
    }
    ListDelete(ids::kDescriptionList, i);
    // The file has changed under the listing: list it as it is now, so that the next
    // Select Line opens the line the user sees.
    if (writes)
        RefreshListing();
    else
        TransferToControls();
}

void VormexDlg::OnDeleteLine() {
    if (m_state.currentPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    if (m_state.selectedLine == UNSET)
        return;
    // Cancel keeps the opened description as it is, with the changes made to it.
    if (Message(messages::kDeleteLineQuestion, Buttons::OkCancel) != Answer::Ok)
        return;
    // What a stopped import left is taken back (and told) before the history notes the file.
    if (!stored::MendSet(GetPlatform(), m_state.currentPath, false, std::chrono::milliseconds(0)))
        return;
    const DeleteResult result = steps::DeleteLine(
        GetPlatform(), *this, m_state.history, steps::kDeleteLine, m_state.currentPath,
        m_state.selectedLine, kScratchFileName, m_state.recordBuffer, OpenedRecord());
    if (!stored::ReportDeletion(GetPlatform(), result, m_state.currentPath))
        return;
    CloseDescriptionAndRefresh();
}

void VormexDlg::OnDeleteAllLines() {
    if (m_state.currentPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    // Cancel keeps the description being composed, as at Delete Line.
    if (Message(messages::kDeleteAllLinesQuestion, Buttons::OkCancel) != Answer::Ok)
        return;
    if (!stored::MendSet(GetPlatform(), m_state.currentPath, false, std::chrono::milliseconds(0)))
        return;
    const IoResult status = steps::Run(
        GetPlatform(), m_state.history, steps::kDeleteAllLines, [&](ChangeSink& changes) {
            // Emptying is one cut of the file: nothing to count, but busy all the same.
            LongWork work(GetPlatform(), *this, messages::kEmptyingWork, false);
            const IoResult emptied = EmptyExperimentFile(changes, m_state.currentPath);
            work.Progress(1, 1);
            return emptied;
        });
    if (status != IoStatus::Ok) {
        Message(messages::NotWritten(status, m_state.currentPath));
        return;
    }
    CloseDescriptionAndRefresh();
}

} // namespace quillet
