#pragma once

#include "StandardIds.h"

namespace quillet {

// Control ids of the about box (template 100): its one button; the icon and the texts
// have no id of their own.
namespace about_box_ids {
inline constexpr int kOk = kIdOk;

// The names by which scripts call the controls.
inline constexpr NamedId kControlNames[] = {{kOk, "OK"}};
} // namespace about_box_ids

} // namespace quillet
