#include "forms/HistorySteps.h"

#include "forms/Messages.h"

#include <utility>

namespace quillet::steps {

void Stored(PendingChange& change, int k, const ExperimentRecord* opened) {
    const std::int64_t offset = static_cast<std::int64_t>(k) * kRecordSize;
    if (offset == change.offset)
        return;
    change.offset = offset;
    if (opened != nullptr && offset + kRecordSize <= change.before.size)
        change.oldBytes.assign(reinterpret_cast<const char*>(opened), kRecordSize); // moved
    else
        change.oldBytes.clear(); // appended
}

void Record(Platform& platform, History& history, const char* name,
            std::vector<PendingChange> changes) {
    std::string lost;
    if (!history.Record(name, std::move(changes), &lost))
        platform.MessageBox(messages::CannotBeUndone(lost), Buttons::Ok);
}

} // namespace quillet::steps
