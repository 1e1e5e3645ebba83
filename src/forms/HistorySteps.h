#pragma once

#include "history/History.h"
#include "platform/Platform.h"
#include "records/ExperimentRecord.h"

#include <string>
#include <utility>
#include <vector>

// The names of the steps that Undo and Redo show, and how a command that writes the
// files of the set runs as one step.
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

// Records the step; tells the user when it cannot be undone because the former content
// of a file could not be kept.
void Commit(Platform& platform, StepRecorder& step);

// Runs a command that writes the files of the set as one step named name: write gets
// the sink to pass to every writer it calls (ChangeSink), and what they report is
// recorded when it returns; the user is told when the step cannot be undone. Returns
// what write returns.
template <class Write>
auto Run(Platform& platform, History& history, const char* name, Write&& write) {
    StepRecorder step(history, name);
    auto result = std::forward<Write>(write)(static_cast<ChangeSink&>(step));
    Commit(platform, step);
    return result;
}

// Stores record in place of the line opened as k, or as a new line (StoreOpenedRecord;
// k is then the line written), as the step name.
IoResult StoreOpened(Platform& platform, History& history, const char* name,
                     const std::string& path, int& k, const ExperimentRecord* opened,
                     const ExperimentRecord& record);

// Deletes line i through the scratch file, showing its progress
// (stored::DeleteShowingProgress), as the step name.
DeleteResult DeleteLine(Platform& platform, Dialog& form, History& history, const char* name,
                        const std::string& path, int i, const std::string& scratchPath,
                        ExperimentRecord& record, const ExperimentRecord* opened);

} // namespace quillet::steps
