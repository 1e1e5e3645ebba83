#pragma once

#include <string>

namespace quillet {

// The two experiment files of a description set.
enum class SetKind { Training, Recognition };

// The set's name in a report: "training" or "recognition".
constexpr const char* SetKindName(SetKind kind) {
    return kind == SetKind::Training ? "training" : "recognition";
}

// The kind of the experiment file at path when nothing else says it: a name ending in
// ".trn" (in any case) is a training set, every other a recognition set.
SetKind KindFromPath(const std::string& path);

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

// The same for a path given on a command line: its file-name part is what follows the
// last "/" (the whole path when it has none).
DescriptionSet DeriveSetPaths(const std::string& path);

// True when the chosen description file would be one of the set's experiment files or
// its scratch file: one file cannot hold both kinds of records.
bool OverlapsOwnFiles(const DescriptionSet& set);

// The folder of the set's files, with its final separator ("" for a bare name).
std::string SetFolder(const DescriptionSet& set);

enum class FolderAccess { Writable, Missing, NotWritable };

// Whether files can be made in the set's folder (the working directory for "").
FolderAccess ExamineSetFolder(const DescriptionSet& set);

// Another description file in the set's folder whose set has the same recognition and
// training sets (batch.2024.dsc and batch.2025.dsc both name batch.exp and batch.trn),
// or the empty string when there is none. Only files that hold a description of
// parameters count (ExamineDescriptionFile), whatever their names end with.
std::string OtherSetSharingFiles(const DescriptionSet& set);

} // namespace quillet
