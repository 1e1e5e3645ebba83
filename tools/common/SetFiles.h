#pragma once

// What the companion tools do alike with the files of a set: refuse what is no
// regular file, and tell what a writer that was stopped left behind.

#include "records/SetJournal.h"

#include <ostream>
#include <string>

namespace quillet {

// Why the file at path cannot be read as a file (a folder, a pipe, a device, a
// socket): empty for a regular file, or for a path that names nothing (the tool then
// tells what it misses on its own). Links are followed.
std::string NotAFile(const std::string& path);

// Tells on err what a writer found and mended at a set file before it wrote, one line
// each: an interrupted import undone, the bytes of a cut-off description removed, a
// journal that cannot be read.
void TellRecovery(std::ostream& err, const char* program, const std::string& setPath,
                  const SetRecovery& recovery);

// Tells on err what a reader leaves out of a set file: the records of an import that
// is under way or was interrupted, or that its journal cannot be read. Nothing when
// the whole file holds finished work.
void TellUnfinished(std::ostream& err, const char* program, const std::string& setPath,
                    const FinishedPart& part);

} // namespace quillet
