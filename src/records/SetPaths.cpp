/*
 * Builds the paths of a description set by string work alone, then answers questions about them
 * from the disk. DeriveSetPaths comes first: SetFolder gets the folder back by cutting
 * kScratchFileName off tmpPath, so the two must change together. The folder checks turn an empty
 * folder into "." only for system calls, which keeps the paths they build comparable with those of
 * the set.
 */
#include "SetPaths.h"

#include "ExperimentRecord.h"
#include "ParameterRecord.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quillet {

SetKind KindFromPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == ".trn" ? SetKind::Training : SetKind::Recognition;
}

DescriptionSet DeriveSetPaths(const std::string& path, const std::string& fileName) {
    // The limit keeps the subtraction below from wrapping when the name is longer than the path.
    // For "/d/a.b.dsc" and "a.b.dsc", 10 - 7 leaves "/d/".
    const std::size_t nameLength = std::min(fileName.size(), path.size());
    const std::string folder = path.substr(0, path.size() - nameLength);
    const std::size_t dot = fileName.find('.');

    DescriptionSet set;
    if (dot == std::string::npos) {
        set.dscPath = path + ".dsc";
        set.expPath = folder + fileName + ".exp";
        set.trnPath = folder + fileName + ".trn";
    } else if (dot + 1 == fileName.size()) {
        // The name ends with its only dot: it keeps the dot in every file of the set.
        set.dscPath = path + "dsc";
        set.expPath = folder + fileName + ".exp";
        set.trnPath = folder + fileName + ".trn";
    } else {
        // The first dot counts: "run.2.txt" gives the base "run", while dscPath keeps the whole
        // chosen name. A name that starts with a dot has an empty base.
        const std::string base = fileName.substr(0, dot);
        set.dscPath = path;
        set.expPath = folder + base + ".exp";
        set.trnPath = folder + base + ".trn";
    }
    set.tmpPath = folder + kScratchFileName;
    return set;
}

DescriptionSet DeriveSetPaths(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return DeriveSetPaths(path, slash == std::string::npos ? path : path.substr(slash + 1));
}

bool OverlapsOwnFiles(const DescriptionSet& set) {
    return set.dscPath == set.expPath || set.dscPath == set.trnPath || set.dscPath == set.tmpPath;
}

std::string SetFolder(const DescriptionSet& set) {
    const std::size_t scratch = std::string_view(kScratchFileName).size();
    // Too short to end with the scratch name, as in a set not yet filled in: the subtraction would
    // wrap.
    if (set.tmpPath.size() < scratch)
        return {};
    return set.tmpPath.substr(0, set.tmpPath.size() - scratch);
}

FolderAccess ExamineSetFolder(const DescriptionSet& set) {
    const std::string folder = SetFolder(set);
    const std::string where = folder.empty() ? "." : folder;
    std::error_code error;
    // With an error code the call does not throw, so a folder that cannot be examined counts as
    // missing too.
    if (!std::filesystem::is_directory(where, error))
        return FolderAccess::Missing;
    // The effective user's rights, as the files will be made with them.
    return ::faccessat(AT_FDCWD, where.c_str(), W_OK | X_OK, AT_EACCESS) == 0
               ? FolderAccess::Writable
               : FolderAccess::NotWritable;
}

std::string OtherSetSharingFiles(const DescriptionSet& set) {
    const std::string folder = SetFolder(set);
    const std::size_t baseStart = folder.size();
    const std::size_t extension = std::string_view(".exp").size();
    // Guards the length below: for "/d/batch.exp", 12 - 3 - 4 leaves the 5 characters of "batch".
    if (set.expPath.size() < baseStart + extension)
        return {};
    // Only names that begin with the base and a dot name the same experiment files.
    const std::string prefix =
        set.expPath.substr(baseStart, set.expPath.size() - baseStart - extension) + ".";
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    if (error)
        return {};
    std::string found;
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string path = folder + name;
        // The set's own files can begin with the prefix too.
        if (path == set.dscPath || path == set.expPath || path == set.trnPath ||
            path == set.tmpPath)
            continue;
        const DescriptionSet other = DeriveSetPaths(path, name);
        // The first test drops a name that stands for another file when chosen: "batch." would
        // give "batch.dsc".
        if (other.dscPath != path || (other.expPath != set.expPath && other.trnPath != set.trnPath))
            continue;
        if (ExamineDescriptionFile(path) != DescriptionFileKind::Description)
            continue;
        // The first by name, so that the message is the same however the folder lists.
        if (found.empty() || path < found)
            found = path;
    }
    return found;
}

} // namespace quillet
