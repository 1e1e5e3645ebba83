#include "forms/DescriptionSet.h"
#include "forms/HistorySteps.h"
#include "forms/Messages.h"
#include "forms/StoredRecords.h"
#include "forms/VormexDlg.h"
#include "records/ExperimentRecord.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quillet {

namespace {

// True when the file at path can be emptied: an existing file opens for writing, a
// missing one can be created (empty, so creating it loses nothing).
bool CanBeEmptied(File& probe, const std::string& path) {
    if (probe.Open(path, OpenMode::ReadWrite)) {
        probe.CloseAfterReading();
        return true;
    }
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return false;
    if (!probe.Open(path, OpenMode::WriteTruncate))
        return false;
    probe.CloseAfterReading();
    return true;
}

} // namespace

void VormexDlg::OnTrainingClicked() {
    const bool checked = IsChecked(ids::kTraining);
    m_state.trainingMode = checked ? 1 : 0;
    if (!checked) {
        ShowCompositionButtons(false);
        ShowAssessmentGroup(false);
        m_state.completedCount = 0;
        listingText.clear();
        SetCaption(m_state.title);
        TransferToControls();
        return;
    }

    m_state.parameterizationMode = 0;
    m_state.recognitionMode = 0;
    ShowCompositionButtons(true);
    ShowAssessmentGroup(true);
    if (IsChecked(ids::kParameterization) || IsChecked(ids::kRecognition)) {
        ShowParameterButtons(false);
        SetChecked(ids::kParameterization, false);
        SetChecked(ids::kRecognition, false);
    }
    if (m_state.dscPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    m_state.currentPath = m_state.trnPath;
    listingText.clear();
    TransferToControls();
    CloseDescriptionAndRefresh();
}

void VormexDlg::OnRecognitionClicked() {
    const bool checked = IsChecked(ids::kRecognition);
    m_state.recognitionMode = checked ? 1 : 0;
    if (!checked) {
        ShowCompositionButtons(false);
        m_state.completedCount = 0;
        listingText.clear();
        SetCaption(m_state.title);
        TransferToControls();
        return;
    }

    m_state.parameterizationMode = 0;
    m_state.trainingMode = 0;
    ShowCompositionButtons(true);
    if (IsChecked(ids::kParameterization) || IsChecked(ids::kTraining)) {
        ShowParameterButtons(false);
        ShowAssessmentGroup(false);
        SetChecked(ids::kParameterization, false);
        SetChecked(ids::kTraining, false);
    }
    if (m_state.dscPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }
    m_state.currentPath = m_state.expPath;
    m_state.completedCount = 0;
    listingText.clear();
    TransferToControls();
    CloseDescriptionAndRefresh();
}

void VormexDlg::OnParameterizationClicked() {
    // A switch that does not go ahead leaves the box and the three flags as they were
    // before the click: a Training? box that stays checked means training again.
    const std::int32_t flagsBefore[] = {m_state.parameterizationMode, m_state.trainingMode,
                                        m_state.recognitionMode};
    auto undoClick = [&] {
        SetChecked(ids::kParameterization, false);
        m_state.parameterizationMode = flagsBefore[0];
        m_state.trainingMode = flagsBefore[1];
        m_state.recognitionMode = flagsBefore[2];
    };
    const bool checked = IsChecked(ids::kParameterization);
    m_state.parameterizationMode = checked ? 1 : 0;
    if (!checked) {
        ShowParameterButtons(false);
        SetCaption(m_state.title);
        TransferToControls();
        return;
    }

    m_state.recognitionMode = 0;
    m_state.trainingMode = 0;
    if (m_state.dscPath.empty()) {
        Message(messages::kNoDescriptionSet);
        return;
    }

    int count = 0;
    if (OpenOrCreateExperimentFile(m_state.experimentStream, m_state.currentPath)) {
        count = CountExperimentRecords(m_state.experimentStream);
        m_state.experimentStream.CloseAfterReading();
    }

    if (count >= 1) {
        if (Message(messages::kParameterizationQuestion, Buttons::OkCancel) != Answer::Ok) {
            undoClick();
            return;
        }
        // Both files must be writable before either is emptied: a set is never left
        // with one file emptied and the other keeping its records.
        for (const std::string* path : {&m_state.trnPath, &m_state.expPath}) {
            if (!CanBeEmptied(m_state.probeStream, *path)) {
                Message(messages::CannotWrite(*path));
                undoClick();
                return;
            }
        }
        const std::string paths[] = {m_state.trnPath, m_state.expPath};
        std::size_t failed = 0;
        // A set file emptied before the other failed can be given back with Undo.
        const IoResult status = steps::Run(
            GetPlatform(), m_state.history, steps::kParameterization,
            [&](ChangeSink& changes) { return EmptyExperimentFiles(changes, paths, failed); });
        if (status != IoStatus::Ok) {
            Message(messages::NotWritten(status, paths[failed]));
            undoClick();
            RefreshListing(); // the other file may be empty already
            return;
        }
        m_state.completedCount = 0;
        // The record that Select Line opened is gone with the rest.
        CloseOpenedDescription();
        listingText.clear();
        TransferToControls();
    }

    ShowParameterButtons(true);
    ShowCompositionButtons(false);
    ShowAssessmentGroup(false);
    SetChecked(ids::kTraining, false);
    SetChecked(ids::kRecognition, false);
    SetCaption(m_state.title);
    TransferToControls();
}

bool VormexDlg::HoldsUnstoredDescription() {
    std::vector<std::string> entries;
    const int count = ListCount(ids::kDescriptionList);
    for (int i = 0; i < count; ++i)
        entries.push_back(ListText(ids::kDescriptionList, i));
    auto isWord = [](const std::string& entry) {
        return entry == AssessmentListingWord(Assessment::Positive) ||
               entry == AssessmentListingWord(Assessment::Negative);
    };
    // A new description is stored by Complete only when it has a code: the word alone
    // (which picking a parameter puts back after each Complete) stores nothing.
    if (m_state.selectedLine == UNSET)
        return std::any_of(entries.begin(), entries.end(),
                           [&](const std::string& entry) { return !isWord(entry); });

    // An opened line is changed when Complete would store something else: other codes,
    // or in training another assessment. The list's word alone stores nothing.
    auto codes = [&](std::vector<std::string> list) {
        list.erase(std::remove_if(list.begin(), list.end(), isWord), list.end());
        return list;
    };
    if (codes(entries) != codes(openedEntries))
        return true;
    if (m_state.trainingMode != 1)
        return false;
    const auto word = std::find_if(openedEntries.begin(), openedEntries.end(), isWord);
    const std::string storedWord = word == openedEntries.end() ? "" : *word;
    const Assessment chosen = AssessmentOf(m_state.assessmentChoice);
    const std::string chosenWord =
        chosen == Assessment::Missing ? storedWord : AssessmentListingWord(chosen);
    return chosenWord != storedWord;
}

bool VormexDlg::MayClose() {
    return MayDropDescription(messages::kCloseWithUnstoredDescription);
}

bool VormexDlg::MayDropDescription(const std::string& question) {
    return !HoldsUnstoredDescription() || Message(question, Buttons::OkCancel) == Answer::Ok;
}

void VormexDlg::OnOK() {
    if (!MayClose())
        return;
    m_closing = true;
    m_state.history.Drop();
    EndDialog(kIdOk);
}

void VormexDlg::OnCancel() {
    if (!MayClose())
        return;
    CloseOpenedDescription();
    // The window is closing: its listing is not filled again for nobody to see.
    Refresh(false);
    m_closing = true;
    m_state.history.Drop();
    EndDialog(kIdCancel);
}

} // namespace quillet
