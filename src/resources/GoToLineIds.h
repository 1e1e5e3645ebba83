#pragma once

#include "StandardIds.h"

namespace quillet {

// Control ids of Go to Line (template 131).
namespace go_to_line_ids {
inline constexpr int kLineField = 1001;

// The names by which scripts call the controls, in template order.
inline constexpr NamedId kControlNames[] = {
    {kLineField, "Line"}, {kIdOk, "OK"}, {kIdCancel, "Cancel"}};

static_assert(IdsDiffer(kControlNames) && NamesDiffer(kControlNames));
} // namespace go_to_line_ids

} // namespace quillet
