#include "forms/HistorySteps.h"

#include "forms/Messages.h"
#include "forms/StoredRecords.h"

#include <utility>

namespace quillet::steps {

IoStatus StoreOpened(Platform& platform, History& history, const char* name,
                     const std::string& path, int& k, const ExperimentRecord* opened,
                     const ExperimentRecord& record) {
    PendingChange change = history.BeforeWrite(path, k * kRecordSize, kRecordSize);
    const IoStatus status = StoreOpenedRecord(path, k, opened, record, nullptr, &change.note);
    // The opened bytes were looked for where they are now: the span written is at k as
    // it came back, or after the former end when the record was appended.
    const std::int64_t offset = static_cast<std::int64_t>(k) * kRecordSize;
    if (offset != change.offset) {
        change.offset = offset;
        if (opened != nullptr && offset + kRecordSize <= change.before.size)
            change.oldBytes.assign(reinterpret_cast<const char*>(opened), kRecordSize); // moved
        else
            change.oldBytes.clear(); // appended
    }
    Record(platform, history, name, {std::move(change)});
    return status;
}

DeleteResult DeleteLine(Platform& platform, Dialog& form, History& history, const char* name,
                        const std::string& path, int i, const std::string& scratchPath,
                        ExperimentRecord& record, const ExperimentRecord* opened) {
    PendingChange change = history.BeforeRewrite(path);
    const DeleteResult result = stored::DeleteShowingProgress(
        platform, form, path, i, scratchPath, record, opened, change.backup, &change.note);
    change.rewritten = result.Done() && !result.openedGone;
    Record(platform, history, name, {std::move(change)});
    return result;
}

void Record(Platform& platform, History& history, const char* name,
            std::vector<PendingChange> changes) {
    std::string lost;
    if (!history.Record(name, std::move(changes), &lost))
        platform.MessageBox(messages::CannotBeUndone(lost), Buttons::Ok);
}

} // namespace quillet::steps
