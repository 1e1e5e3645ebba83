/*
 * Runs single-line stores and deletions through Run, so that each becomes one step in the history,
 * and reports a step whose former content was lost.
 */
#include "forms/HistorySteps.h"

#include "forms/Messages.h"
#include "forms/StoredRecords.h"

namespace quillet::steps {

IoResult StoreOpened(Platform& platform, History& history, const char* name,
                     const std::string& path, int& k, const ExperimentRecord* opened,
                     const ExperimentRecord& record) {
    // The capture is by reference, so the line number written to k reaches the caller.
    return Run(platform, history, name, [&](ChangeSink& changes) {
        return StoreOpenedRecord(changes, path, k, opened, record);
    });
}

DeleteResult DeleteLine(Platform& platform, Dialog& form, History& history, const char* name,
                        const std::string& path, int i, const std::string& scratchPath,
                        ExperimentRecord& record, const ExperimentRecord* opened) {
    return Run(platform, history, name, [&](ChangeSink& changes) {
        return stored::DeleteShowingProgress(changes, platform, form, path, i, scratchPath, record,
                                             opened);
    });
}

void Commit(Platform& platform, StepRecorder& step) {
    std::string lost;
    // The write has already happened by now: only undoing is lost, and Run still returns the
    // write's own result.
    if (!step.Commit(&lost))
        platform.MessageBox(messages::CannotBeUndone(lost), Buttons::Ok);
}

} // namespace quillet::steps
