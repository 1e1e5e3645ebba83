#pragma once

#include "platform/Platform.h"
#include "records/ExperimentRecord.h"
#include "records/File.h"

#include <chrono>
#include <string>

// Steps shared by the commands that store and delete descriptions.
namespace quillet::stored {

// Shows what a deletion has to say. When the record was not deleted and the
// scratch-file messages have not already said so, tells the user that the file
// keeps all its records; when another program had changed or deleted the opened
// line, that nothing was deleted. Returns whether the deletion was done.
bool ReportDeletion(ApplicationServices& platform, const DeleteResult& result,
                    const std::string& path);

// DeleteExperimentRecord as long work of the form: the platform shows how far the copy
// through the scratch file got. It offers no stop: the file is being rewritten.
DeleteResult DeleteShowingProgress(ChangeSink& changes, ApplicationServices& platform, Dialog& form,
                                   const std::string& path, int i, const std::string& scratchPath,
                                   ExperimentRecord& record,
                                   const ExperimentRecord* opened = nullptr);

// Before a command reads or writes the set file at path: finishes a rewrite and takes
// back an import that a program stopped part-way left at it (RecoverRewrite,
// RecoverSet) and tells the user what was mended. With
// cutStrayTail, as before an append, a cut-off record at the end goes too. A program
// that holds the file for longer than wait is at work and left to it. False when the
// file must not be written (its journal cannot be read; the user is told).
bool MendSet(ApplicationServices& platform, const std::string& path, bool cutStrayTail,
             std::chrono::milliseconds wait);
// Tells the user what was mended at the set file at path (see MendSet); false when the
// file must not be written.
bool TellRecovery(ApplicationServices& platform, const std::string& path,
                  const SetRecovery& recovery);

} // namespace quillet::stored
