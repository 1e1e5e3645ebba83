#pragma once

#include "records/File.h"
#include "records/SetPaths.h"

#include <string>

namespace quillet {

// Every caption that names a file of the open set begins with this.
inline constexpr const char* kTitlePrefix = "Quillet / ";

// The window title of a set: New names its description file, Open the path as chosen.
std::string DescriptionSetTitle(bool created, const std::string& chosenPath,
                                const DescriptionSet& set);

// Opens the experiment file at path for reading, creating it empty when it does not
// exist yet. A file that exists but cannot be read is left as it is (never truncated)
// and false is returned.
bool OpenOrCreateExperimentFile(File& stream, const std::string& path);

} // namespace quillet
