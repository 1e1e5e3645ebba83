#include "forms/DescriptionSet.h"

#include "forms/Messages.h"
#include "forms/VormexDlg.h"
#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "records/RewriteJournal.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quillet {

namespace {

constexpr const char* kNewDialogTitle = "Name file that will contain description of parameters";
constexpr const char* kOpenDialogTitle = "Select file with description of parameters";

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Leaves the file at path as it is when it can be read; otherwise creates it empty,
// unless something is already there that merely refuses reading.
void MakeExperimentFilePresent(File& probe, const std::string& path) {
    if (probe.Open(path, OpenMode::Read)) {
        probe.Close();
        return;
    }
    if (!Exists(path) && probe.Open(path, OpenMode::WriteTruncate))
        probe.Close();
}

void MakeDescriptionFilePresent(File& probe, const std::string& path) {
    if (probe.Open(path, OpenMode::Read)) {
        probe.Close();
        return;
    }
    if (!Exists(path))
        CreateEmptyDescriptionFile(path);
}

} // namespace

std::string DescriptionSetTitle(bool created, const std::string& chosenPath,
                                const DescriptionSet& set) {
    return kTitlePrefix + (created ? set.dscPath : chosenPath);
}

bool OpenOrCreateExperimentFile(File& stream, const std::string& path) {
    if (stream.Open(path, OpenMode::Read))
        return true;
    if (Exists(path))
        return false;
    return stream.Open(path, OpenMode::ReadWriteTruncate);
}

void VormexDlg::OnNewDescription() {
    OpenDescriptionSet(true);
}

void VormexDlg::OnOpenDescription() {
    OpenDescriptionSet(false);
}

void VormexDlg::OpenDescriptionSet(bool create) {
    FileDialogOptions options;
    options.save = create;
    options.title = create ? kNewDialogTitle : kOpenDialogTitle;
    options.filters = {{"Description Files(*.dsc)", "*.dsc"}, {"All files(*.*)", "*.*"}};
    options.confirmReplace = true;
    options.hideReadOnly = true;
    OpenChosenSet(create, GetPlatform().ChooseFile(*this, options));
}

void VormexDlg::OpenSetAt(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error)
        full = path;
    full = full.lexically_normal();
    FileChoice choice;
    choice.confirmed = true;
    choice.path = full.string();
    choice.fileName = full.filename().string();
    OpenChosenSet(false, choice);
}

void VormexDlg::OnRecentSet(int index) {
    if (index < 0 || index >= static_cast<int>(m_recentSets.size()))
        return;
    const std::string path = m_recentSets[static_cast<std::size_t>(index)];
    // Open would start a new set under the name of one that is gone; the list offers
    // only sets that were there.
    if (!Exists(path)) {
        Message(messages::CannotRead(path));
        RememberSet(path, true);
        return;
    }
    OpenSetAt(path);
}

void VormexDlg::RememberSet(const std::string& dscPath, bool forget) {
    // The stored list, not this window's copy: another window may have opened sets since.
    std::vector<std::string> sets = GetPlatform().RecentSets();
    sets.erase(std::remove(sets.begin(), sets.end(), dscPath), sets.end());
    if (!forget)
        sets.insert(sets.begin(), dscPath);
    if (sets.size() > static_cast<std::size_t>(kRecentSetCount))
        sets.resize(kRecentSetCount);
    GetPlatform().StoreRecentSets(sets);
    m_recentSets = sets;
    ShowRecentSets();
}

void VormexDlg::ShowRecentSets() {
    if (m_recentSets.size() > static_cast<std::size_t>(kRecentSetCount))
        m_recentSets.resize(kRecentSetCount);
    for (int index = 0; index < kRecentSetCount; ++index) {
        const int command = ids::kFirstRecentSet + index;
        const bool shown = index < static_cast<int>(m_recentSets.size());
        if (shown)
            GetPlatform().SetMenuItem(*this, command,
                                      std::to_string(index + 1) + " " +
                                          m_recentSets[static_cast<std::size_t>(index)],
                                      true);
        GetPlatform().ShowMenuItem(*this, command, shown);
    }
}

void VormexDlg::OpenChosenSet(bool create, const FileChoice& choice) {
    // A confirmation without a file name chooses nothing.
    bool opened = false;
    if (choice.confirmed && !choice.fileName.empty()) {
        const DescriptionSet set = DeriveSetPaths(choice.path, choice.fileName);
        if (OverlapsOwnFiles(set)) {
            Message(messages::NotADescriptionFile(set.dscPath));
        } else {
            // Steps done on the set before belong to it: they go with it.
            m_state.history.Drop();
            m_state.dscPath = set.dscPath;
            m_state.expPath = set.expPath;
            m_state.trnPath = set.trnPath;
            m_state.tmpPath = set.tmpPath;

            // A rewrite that a stopped program left half done is finished before the
            // files are read.
            for (const std::string* path : {&m_state.dscPath, &m_state.trnPath, &m_state.expPath}) {
                switch (RecoverRewrite(*path)) {
                case RewriteRecovery::Finished:
                    Message(messages::RewriteFinished(*path));
                    break;
                case RewriteRecovery::Failed:
                    Message(messages::RewriteNotFinished(*path));
                    break;
                case RewriteRecovery::Busy:
                case RewriteRecovery::None:
                    break;
                }
            }

            // Files that exist are opened only to see that they are there: never rewritten.
            MakeExperimentFilePresent(m_state.probeStream, m_state.expPath);
            MakeExperimentFilePresent(m_state.probeStream, m_state.trnPath);
            MakeDescriptionFilePresent(m_state.probeStream, m_state.dscPath);

            // Parameterization and training are off for the new set; the boxes and the
            // controls shown say so, so that what the form shows is what Complete does.
            // Recognition stays as it was, with its file now the new set's.
            m_state.parameterizationMode = 0;
            m_state.trainingMode = 0;
            SetChecked(ids::kParameterization, false);
            SetChecked(ids::kTraining, false);
            ShowParameterButtons(false);
            ShowCompositionButtons(m_state.recognitionMode != 0);
            ShowAssessmentGroup(false);
            m_state.currentPath = m_state.expPath;
            m_state.completedCount = 0;
            listingText.clear();
            m_state.title = DescriptionSetTitle(create, choice.path, set);
            SetCaption(m_state.title);
            TransferToControls();
            opened = true;
            RememberSet(set.dscPath);
        }
    }

    // A cancelled dialog refreshes too: the description list is emptied either way.
    // In Recognition the refresh lists the new set's recognition set: it stays, so that
    // Select Line opens what the user sees. Otherwise the listing shows one blank, and
    // listing the records first would be work for nothing.
    const bool keepListing = opened && m_state.recognitionMode != 0;
    CloseOpenedDescription();
    Refresh(keepListing);
    if (keepListing)
        return;
    listingText = " ";
    TransferToControls();
}

} // namespace quillet
