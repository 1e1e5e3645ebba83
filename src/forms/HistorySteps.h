#pragma once

#include "app/History.h"
#include "platform/Platform.h"
#include "records/ExperimentRecord.h"

#include <string>
#include <vector>

// The names of the steps that Undo and Redo show, and recording a step.
namespace quillet::steps {

inline constexpr const char* kComplete = "Complete";
inline constexpr const char* kDeleteFromLine = "Delete Parameter from Line";
inline constexpr const char* kDeleteLine = "Delete Line";
inline constexpr const char* kDeleteAllLines = "Delete All Lines";
inline constexpr const char* kParameterization = "Parameterization";
inline constexpr const char* kAddParameter = "Add Parameter";
inline constexpr const char* kEditParameter = "Edit Parameter";
inline constexpr const char* kDeleteParameter = "Delete Parameter";
inline constexpr const char* kDeleteAllParameters = "Delete All Parameters";

// After a record was stored in place of the line opened as k (StoreOpenedRecord, which
// looked for the opened bytes where they are now): the change names the span written,
// at k as it came back, or after the former end when the record was appended.
void Stored(PendingChange& change, int k, const ExperimentRecord* opened);

// Records what a command changed as one step; tells the user when a change cannot be
// undone because its former content could not be kept.
void Record(Platform& platform, History& history, const char* name,
            std::vector<PendingChange> changes);

} // namespace quillet::steps
