#pragma once

#include "history/History.h"
#include "platform/Platform.h"
#include "records/ExperimentRecord.h"

#include <string>
#include <vector>

// The names of the steps that Undo and Redo show, and the commands that write a line
// of a set file recorded as a step.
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

// Stores record in place of the line opened as k, or as a new line (StoreOpenedRecord;
// k is then the line written), as the step name.
IoStatus StoreOpened(Platform& platform, History& history, const char* name,
                     const std::string& path, int& k, const ExperimentRecord* opened,
                     const ExperimentRecord& record);

// Deletes line i through the scratch file, showing its progress
// (stored::DeleteShowingProgress), as the step name.
DeleteResult DeleteLine(Platform& platform, Dialog& form, History& history, const char* name,
                        const std::string& path, int i, const std::string& scratchPath,
                        ExperimentRecord& record, const ExperimentRecord* opened);

// Records what a command changed as one step; tells the user when a change cannot be
// undone because its former content could not be kept.
void Record(Platform& platform, History& history, const char* name,
            std::vector<PendingChange> changes);

} // namespace quillet::steps
