#include "forms/DescriptionSet.h"

#include "forms/Messages.h"
#include "forms/StoredRecords.h"
#include "forms/VormexDlg.h"
#include "records/ExperimentRecord.h"
#include "records/FileRestore.h"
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
        probe.CloseAfterReading();
        return;
    }
    if (!Exists(path) && probe.Open(path, OpenMode::WriteTruncate))
        probe.CloseAfterReading();
}

// A missing or empty description file becomes one of 100 free slots; a description
// file is left as it is.
IoResult MakeDescriptionFilePresent(const std::string& path) {
    const DescriptionFileKind kind = ExamineDescriptionFile(path);
    if (kind == DescriptionFileKind::Missing || kind == DescriptionFileKind::Empty)
        return CreateEmptyDescriptionFile(NoHistory(), path);
    return IoStatus::Ok;
}

struct SetCheck {
    std::string message; // told before the set opens, or instead of it
    bool refused = false;
};

// Whether the chosen set may be opened: never over another program's file, a new set
// only where its files can be made, and never one that would share the experiment
// files of another set.
SetCheck CheckChosenSet(bool create, const DescriptionSet& set) {
    if (OverlapsOwnFiles(set))
        return {messages::HoldsExperiments(set.dscPath), true};
    const DescriptionFileKind kind = ExamineDescriptionFile(set.dscPath);
    if (kind == DescriptionFileKind::Foreign)
        return {messages::NotADescriptionFile(set.dscPath), true};
    if (kind == DescriptionFileKind::Unreadable)
        return {messages::CannotRead(set.dscPath), true};
    const bool newSet = create || kind != DescriptionFileKind::Description;
    if (newSet) {
        const std::string folder = SetFolder(set);
        switch (ExamineSetFolder(set)) {
        case FolderAccess::Writable:
            break;
        case FolderAccess::Missing:
            return {messages::NoSuchFolder(folder), true};
        case FolderAccess::NotWritable:
            return {messages::FolderNotWritable(folder), true};
        }
    }
    const std::string other = OtherSetSharingFiles(set);
    if (other.empty())
        return {};
    return {messages::SharesFiles(set.expPath, set.trnPath, other, newSet), newSet};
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
    // A name given at start that is not there yet starts a new set only when the user
    // says so: a mistyped name must not leave three files behind.
    const DescriptionSet set = DeriveSetPaths(choice.path, choice.fileName);
    const bool missing = ExamineDescriptionFile(set.dscPath) == DescriptionFileKind::Missing;
    if (missing &&
        Message(messages::CreateMissingSet(set.dscPath), Buttons::OkCancel) != Answer::Ok)
        return;
    OpenChosenSet(missing, choice);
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
    // A cancelled dialog, or a confirmation without a file name, chooses nothing and
    // changes nothing.
    if (!choice.confirmed || choice.fileName.empty())
        return;
    bool opened = false;
    {
        const DescriptionSet set = DeriveSetPaths(choice.path, choice.fileName);
        // A rewrite that a stopped program left half done is finished before the files
        // are looked at.
        for (const std::string* path : {&set.dscPath, &set.trnPath, &set.expPath}) {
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
        const SetCheck check = CheckChosenSet(create, set);
        if (!check.message.empty())
            Message(check.message);
        // A refused file changes nothing: the set, the form and what is composed stay.
        if (check.refused)
            return;
        if (!MayDropDescription(create ? messages::kNewSetWithUnstoredDescription
                                       : messages::kOpenSetWithUnstoredDescription))
            return;
        // Nor does a description file that cannot be made.
        if (const IoResult made = MakeDescriptionFilePresent(set.dscPath); made != IoStatus::Ok) {
            Message(messages::NotWritten(made, set.dscPath));
            return;
        }
        // Steps done on another set belong to it: they go with it. The set opened again
        // keeps its steps.
        if (set.dscPath != m_state.dscPath)
            m_state.history.Drop();
        m_state.dscPath = set.dscPath;
        m_state.expPath = set.expPath;
        m_state.trnPath = set.trnPath;
        m_state.tmpPath = set.tmpPath;
        // What killed runs left beside the set: their backups, and the new content of
        // rewrites that were stopped. The set's files themselves hold all it has.
        RemoveLeftovers({set.dscPath, set.expPath, set.trnPath});
        // An import a stopped program left half done is taken back; one at work is left
        // to it.
        for (const std::string* path : {&m_state.trnPath, &m_state.expPath})
            stored::MendSet(GetPlatform(), *path, false, std::chrono::milliseconds(0));

        // Files that exist are opened only to see that they are there: never rewritten.
        MakeExperimentFilePresent(m_state.probeStream, m_state.expPath);
        MakeExperimentFilePresent(m_state.probeStream, m_state.trnPath);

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
