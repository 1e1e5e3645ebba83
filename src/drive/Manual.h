#pragma once

#include <string>

namespace quillet {

// The manual of quillet-drive as Markdown: how a run goes, every word of a script with
// an example, the transcript, and the names of the controls and commands of each
// window. `quillet-drive --help` prints it; docs/quillet-drive.md holds the same text.
std::string DriveManual();

} // namespace quillet
