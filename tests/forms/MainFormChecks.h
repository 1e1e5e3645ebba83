#pragma once

// What the mode switches decide on the main form: which control groups are shown and
// which mode boxes are checked.

#include "forms/VormexDlg.h"
#include "platform/headless/HeadlessPlatform.h"

#include <string>
#include <vector>

namespace quillet::testing {

inline const std::vector<int> kParameterButtons{ids::kAdd, ids::kDelete, ids::kDeleteAll};
inline const std::vector<int> kCompositionButtons{
    ids::kValueSelected, ids::kComplete,      ids::kSelectLine, ids::kDeleteDescriptionParameter,
    ids::kDeleteLine,    ids::kDeleteAllLines};
inline const std::vector<int> kAssessmentGroup{ids::kPositive, ids::kNegative,
                                               ids::kAssessmentGroup};

// "P" for the parameter buttons, "C" for the composition buttons, "A" for the
// assessment group, each when the whole group is shown; "?" for a group that is
// partly shown.
inline std::string ShownGroups(const HeadlessPlatform& platform, const Dialog& form) {
    std::string shown;
    const std::pair<char, const std::vector<int>*> groups[] = {
        {'P', &kParameterButtons}, {'C', &kCompositionButtons}, {'A', &kAssessmentGroup}};
    for (const auto& [letter, ids] : groups) {
        int visible = 0;
        for (int id : *ids)
            visible += platform.Control(form, id).visible ? 1 : 0;
        if (visible == static_cast<int>(ids->size()))
            shown += letter;
        else if (visible != 0)
            shown += '?';
    }
    return shown;
}

// The checked mode boxes, in the order Parameterization, Training?, Recognition.
inline std::vector<int> CheckedModes(const HeadlessPlatform& platform, const Dialog& form) {
    std::vector<int> checked;
    for (int id : {ids::kParameterization, ids::kTraining, ids::kRecognition})
        if (platform.Control(form, id).checked)
            checked.push_back(id);
    return checked;
}

} // namespace quillet::testing
