#pragma once

#include "app/AppState.h"
#include "platform/headless/HeadlessPlatform.h"

#include <ostream>

namespace quillet {

// The state of the topmost window. For the main window: caption, checked and hidden
// controls, the three lists with their entries (the selected one marked "* "), the
// listing and the description number. For a dialog: caption, checked and hidden
// controls and the text of every edit field.
void DumpWindow(const HeadlessPlatform& platform, std::ostream& out);

// What the set summary window shows: its caption, counts, charts and lists; the items
// of a list numbered from 0, "> " before those that open a line. "summary: closed"
// when it is not open.
void DumpSummary(const HeadlessPlatform& platform, std::ostream& out);

// The scalar fields of the application state, one "name: value" line each.
void DumpState(const AppState& state, std::ostream& out);

} // namespace quillet
