/*
 * Gives the shared state its start values and keeps one form of an unpicked value, a space
 * followed by a zero byte, which the test and both writers must agree on.
 */
#include "AppState.h"

#include <cstring>

namespace quillet {

bool HasPickedValue(const PickCell& cell) {
    // A zero-filled cell counts as picked, so InitialiseAppState has to run before this answer
    // means anything.
    return !(cell.value[0] == ' ' && cell.value[1] == '\0');
}

void ClearPickedValues(PickTable& table) {
    for (auto& cell : table)
        std::memcpy(cell.value, " ", 2);
}

void InitialiseAppState(AppState& state) {
    state.assessmentChoice = UNSET;
    state.trainingMode = 0;
    state.parameterizationMode = 0;
    state.recognitionMode = 0;
    state.listingFocused = 0;
    state.selectedParameter = UNSET;
    state.selectedValue = UNSET;
    for (int k = 0; k < kParameterSlots; ++k) {
        PickCell& cell = state.pickTable[static_cast<std::size_t>(k)];
        std::memcpy(cell.label, ParameterLabels[k], 3);
        cell.label[3] = '\0';
        cell.reserved = 0;
        std::memcpy(cell.value, " ", 2);
    }
}

} // namespace quillet
