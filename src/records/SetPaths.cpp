/*
 * Derives the paths of a set by string work alone, without touching the disk. The one-argument
 * form splits the path and hands over to the other, and the overlap check compares the results as
 * text.
 */
#include "SetPaths.h"

#include "ExperimentRecord.h"

#include <algorithm>

namespace quillet {

DescriptionSet DeriveSetPaths(const std::string& path, const std::string& fileName) {
    // Capped because a name longer than the path would wrap the subtraction below; the folder is
    // then empty.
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
        // Choosing /d/run.v2.dsc gives the base "run", hence /d/run.exp and /d/run.trn.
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
    // A path ending in a slash gives an empty name: substr accepts a start equal to the size.
    return DeriveSetPaths(path, slash == std::string::npos ? path : path.substr(slash + 1));
}

bool OverlapsOwnFiles(const DescriptionSet& set) {
    // Choosing /d/run.exp, for example, makes dscPath and expPath equal.
    return set.dscPath == set.expPath || set.dscPath == set.trnPath || set.dscPath == set.tmpPath;
}

} // namespace quillet
