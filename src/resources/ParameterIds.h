#pragma once

#include "StandardIds.h"

namespace quillet {

// Control ids of the two parameter dialogs (templates 129 and 130): they share their
// controls but for the place of OK and Cancel.
namespace parameter_ids {
inline constexpr int kName = 1006;
inline constexpr int kYesNo = 1007;
inline constexpr int kRange = 1008;
inline constexpr int kSubranges = 1009;
inline constexpr int kLow = 1010;
inline constexpr int kUpper = 1011;
inline constexpr int kSubrangesLabel = 1013;
inline constexpr int kLowLabel = 1014;
inline constexpr int kUpperLabel = 1015;

// The three number fields and their labels, always shown or hidden together.
inline constexpr int kRangeControls[] = {kSubranges, kSubrangesLabel, kLow,
                                         kUpper,     kLowLabel,       kUpperLabel};

// The names by which scripts call the controls, in template order.
inline constexpr NamedId kControlNames[] = {
    {kIdOk, "OK"},     {kIdCancel, "Cancel"},     {kName, "Name"}, {kYesNo, "Yes/No"},
    {kRange, "Range"}, {kSubranges, "Subranges"}, {kLow, "Low"},   {kUpper, "Upper"},
};

// The labels, which scripts do not call.
inline constexpr int kUnnamedIds[] = {kSubrangesLabel, kLowLabel, kUpperLabel};

static_assert(IdsDiffer(kControlNames) && NamesDiffer(kControlNames));
} // namespace parameter_ids

} // namespace quillet
