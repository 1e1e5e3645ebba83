#pragma once

#include "history/History.h"
#include "records/ExperimentRecord.h"
#include "records/File.h"
#include "records/ParameterRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

// The value picked for one parameter while a description is composed.
struct PickCell {
    char label[4];         // the slot's two-digit label and two zero bytes
    std::int32_t reserved; // always 0
    char value[4];         // " " while no value is picked, else the value symbol
};
static_assert(sizeof(PickCell) == 12);

using PickTable = std::array<PickCell, kParameterSlots>;

// True when the cell holds a picked value (anything but the single blank).
bool HasPickedValue(const PickCell& cell);

// The one application-wide state. Created zero-filled; start-up gives it its values.
// The three stream slots hold an open file only while one operation runs.
struct AppState {
    File probeStream;
    File dscStream;
    File experimentStream;
    PickTable pickTable{};
    ExperimentRecord recordBuffer{};
    // The opened line's bytes as stored, to find it again when another program has
    // deleted or added lines since; none when Select Line read no record.
    std::optional<ExperimentRecord> openedRecord;
    ParameterRecord newParameter{};
    ParameterRecord parameterBuffer{};
    ParameterTable parameters{};
    std::string title;
    std::int32_t selectedParameter = 0;
    std::int32_t selectedValue = 0;
    std::int32_t trainingMode = 0;
    std::int32_t parameterizationMode = 0;
    std::int32_t recognitionMode = 0;
    std::int32_t listingFocused = 0;
    std::int32_t assessmentChoice = 0;
    std::int32_t completedCount = 0;
    std::int32_t selectedLine = 0;
    std::string dscPath;
    std::string expPath;
    std::string tmpPath;
    std::string currentPath;
    std::string trnPath;
    // The changes made to the files of the open set, for Undo and Redo.
    History history;
};

// Steps 2 and 3 of start-up: the mode flags, the selections and the pick table.
void InitialiseAppState(AppState& state);

// Sets the value of every pick cell back to the single blank.
void ClearPickedValues(PickTable& table);

} // namespace quillet
