/*
 * Brings a set's file back in order after a stopped change and turns the outcomes of repairs and
 * deletions into message boxes. MendSet finishes a half-done rewrite, then has RecoverSet deal
 * with the rest and TellRecovery report it. The functions that return bool tell the caller whether
 * to go on; on false the user has already been told why.
 */
#include "forms/StoredRecords.h"

#include "forms/Messages.h"
#include "records/RewriteJournal.h"

namespace quillet::stored {

// An empty path has nothing to mend and counts as success. Of the rewrite outcomes only Failed
// stops here; Busy goes on to RecoverSet without a message.
bool MendSet(ApplicationServices& platform, const std::string& path, bool cutStrayTail,
             std::chrono::milliseconds wait) {
    if (path.empty())
        return true;
    // A rewrite in place that a stopped program left half done is finished first.
    switch (RecoverRewrite(path, wait)) {
    case RewriteRecovery::Finished:
        platform.MessageBox(messages::RewriteFinished(path), Buttons::Ok);
        break;
    case RewriteRecovery::Failed:
        platform.MessageBox(messages::RewriteNotFinished(path), Buttons::Ok);
        return false;
    case RewriteRecovery::Busy:
    case RewriteRecovery::None:
        break;
    }
    return TellRecovery(platform, path, RecoverSet(path, cutStrayTail, wait));
}

bool TellRecovery(ApplicationServices& platform, const std::string& path,
                  const SetRecovery& recovery) {
    // These two are told even when the recovery then fails, so up to three boxes can follow one
    // another.
    if (recovery.importUndone)
        platform.MessageBox(messages::ImportUndone(path), Buttons::Ok);
    if (recovery.strayBytesRemoved > 0)
        platform.MessageBox(messages::CutOffRemoved(path, recovery.strayBytesRemoved), Buttons::Ok);
    if (recovery.outcome == SetRecovery::Outcome::Failed) {
        platform.MessageBox(recovery.journalPath.empty()
                                ? messages::CannotWrite(path)
                                : messages::JournalUnreadable(path, recovery.journalPath),
                            Buttons::Ok);
        return false;
    }
    return true;
}

bool ReportDeletion(ApplicationServices& platform, const DeleteResult& result,
                    const std::string& path) {
    // The scratch file's problems are told first, in a box with OK and Cancel.
    if (result.outcome == DeleteResult::Outcome::ScratchNotOpened)
        platform.MessageBox(messages::kScratchNotOpened, Buttons::OkCancel);
    else if (result.outcome == DeleteResult::Outcome::ScratchWriteFailed)
        platform.MessageBox(messages::kScratchEndNotFound, Buttons::OkCancel);
    // True also when the opened line was no longer there: the user is told, and the caller goes on
    // as after a deletion.
    if (result.Done()) {
        if (result.openedGone)
            platform.MessageBox(messages::kOpenedLineGone, Buttons::Ok);
        return true;
    }
    // The two scratch file outcomes told above are left out of the last branch, so they do not get
    // a second box.
    if (result.outcome == DeleteResult::Outcome::Busy)
        platform.MessageBox(messages::InUse(result.busyPath), Buttons::Ok);
    else if (result.outcome == DeleteResult::Outcome::ScratchNotOwn)
        platform.MessageBox(messages::kScratchNotOwn, Buttons::Ok);
    else if (result.outcome != DeleteResult::Outcome::ScratchNotOpened &&
             result.outcome != DeleteResult::Outcome::ScratchWriteFailed)
        platform.MessageBox(messages::DeletionNotDone(path), Buttons::Ok);
    return false;
}

DeleteResult DeleteShowingProgress(ChangeSink& changes, ApplicationServices& platform, Dialog& form,
                                   const std::string& path, int i, const std::string& scratchPath,
                                   ExperimentRecord& record, const ExperimentRecord* opened) {
    // Lives until the deletion returns, so the callback's reference to it stays valid throughout.
    LongWork work(platform, form, messages::kDeletingWork, false);
    return DeleteExperimentRecord(
        changes, path, i, scratchPath, record,
        [&work](std::int64_t done, std::int64_t total) { work.Progress(done, total); }, opened);
}

} // namespace quillet::stored
