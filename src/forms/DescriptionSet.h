#pragma once

#include "records/File.h"

#include <string>

namespace quillet {

// Every caption that names a file of the open set begins with this.
inline constexpr const char* kTitlePrefix = "Quillet / ";

// The files of one description set, all in the folder of the chosen file.
struct DescriptionSet {
    std::string dscPath; // the description of parameters
    std::string expPath; // the recognition set
    std::string trnPath; // the training set
    std::string tmpPath; // the folder's scratch file
};

// Names the files of a set from the path a file dialog returned and its file-name part,
// as the dialog gave them. The description file is the chosen file, or the chosen name
// with ".dsc" when it has no extension of its own; the experiment files take the part
// of the name before its first dot. Works on any separator: the folder is the path
// without its last fileName.size() characters.
DescriptionSet DeriveSetPaths(const std::string& path, const std::string& fileName);

// The window title of a set: New names its description file, Open the path as chosen.
std::string DescriptionSetTitle(bool created, const std::string& chosenPath,
                                const DescriptionSet& set);

// True when the chosen description file would be one of the set's experiment files or
// its scratch file: one file cannot hold both kinds of records.
bool OverlapsOwnFiles(const DescriptionSet& set);

// Opens the experiment file at path for reading, creating it empty when it does not
// exist yet. A file that exists but cannot be read is left as it is (never truncated)
// and false is returned.
bool OpenOrCreateExperimentFile(File& stream, const std::string& path);

} // namespace quillet
