#pragma once

#include "records/Unset.h"

#include <string>

// Every text the forms show in a message box.
namespace quillet::messages {

inline constexpr const char* kNoDescriptionSet =
    "You did not select file with parameters description.";
inline constexpr const char* kNoParameterName = "You did not select parameter's name.";
inline constexpr const char* kNoParameterValue = "You did not select parameter's value.";
// A value symbol typed in a list that the selected parameter has no value for.
inline std::string NoSuchValue(char symbol, const std::string& name) {
    return std::string("Parameter '") + name + "' has no value " + symbol + ".";
}
inline constexpr const char* kNoParameterToEdit =
    "You did not select parameter's name that you want to edit.";
inline constexpr const char* kDeleteParameterBefore = "You are ready to delete parameter '";
inline constexpr const char* kDeleteParameterAfter =
    "'. If you want to delete all descriptions of paramenters click 'OK'. Otherwise - 'CANCEL'.";
inline constexpr const char* kDeleteAllParameters =
    "If you want to delete all descriptions of paramenters click 'OK'. Otherwise - 'CANCEL'.";
inline constexpr const char* kTooManySubranges =
    "You cannot use quantity of subranges more than 50.";
inline constexpr const char* kRenameQuestion =
    "You want to change description of parameter name \t\t\t\twhen you have file with description "
    "of experiment. If you continue process then your file will be deleted.";
inline constexpr const char* kAssessmentsInFile =
    "File with description contains assessments as positive or negative. Please click on 'Train'.";
inline constexpr const char* kChooseAssessment =
    "You should select if this description is positive or negative.";
inline constexpr const char* kNoLineSelected =
    "You did not select description of experiment that you want to edit.";
inline constexpr const char* kDeleteLineQuestion =
    "You want to delete selected line? If so, click 'OK', otherwise - 'CANCEL'.";
inline constexpr const char* kDeleteAllLinesQuestion =
    "You want to delete all lines? If so, click 'OK', otherwise - 'CANCEL'.";
inline constexpr const char* kParameterizationQuestion =
    "You want to change parameterization when you have file with description of experiment. If "
    "you continue process then your file will be deleted.";

// Questions that keep the user's work: closing with a description that is not stored,
// and a parameter change that gives stored codes other values.
inline constexpr const char* kCloseWithUnstoredDescription =
    "The description you are composing is not stored. Close the form anyway?";
inline constexpr const char* kOpenLineWithUnstoredDescription =
    "The description you are composing is not stored. Open another line anyway?";
inline constexpr const char* kNewSetWithUnstoredDescription =
    "The description you are composing is not stored. Create a new description set anyway?";
inline constexpr const char* kOpenSetWithUnstoredDescription =
    "The description you are composing is not stored. Open another description set anyway?";
inline std::string ChangeUsedParameter(int count) {
    return std::to_string(count) +
           " stored descriptions use values of this parameter. Their codes will then stand for "
           "other values. Change it anyway?";
}

// Failures the user must hear about: the command could not do its work.
inline constexpr const char* kAllSlotsUsed =
    "A set holds at most 100 parameters, and all 100 are in use. Delete a parameter before you "
    "add another one.";

// What the parameter dialogs refuse at OK, naming the field by its label.
inline constexpr const char* kNameNeeded = "You did not type the name of the parameter.";
inline constexpr const char* kNameBeginsWithBlank =
    "The name of the parameter cannot begin with a blank.";
inline constexpr const char* kLowNotANumber =
    "'Low Boundary of Range' is not a number. Type a number such as 12, -2.5, 0.05 or 1e3.";
inline constexpr const char* kUpperNotANumber =
    "'Upper Boundary of Range' is not a number. Type a number such as 12, -2.5, 0.05 or 1e3.";
inline constexpr const char* kSubrangesNotANumber =
    "'Quantity of Subranges' is not a number. Type a whole number from 1 to 50.";
inline constexpr const char* kSubrangesFraction =
    "'Quantity of Subranges' takes whole numbers only. Type a whole number from 1 to 50.";
inline constexpr const char* kTooFewSubranges = "You cannot use quantity of subranges less than 1.";
inline constexpr const char* kLowNotBelowUpper =
    "'Low Boundary of Range' must be less than 'Upper Boundary of Range'.";

// What long work says while it runs.
inline constexpr const char* kDeletingWork = "Deleting the description...";
inline constexpr const char* kEmptyingWork = "Deleting all descriptions...";

// Select Line on the one record number that it cannot keep open.
inline std::string CannotOpenLine(int number) {
    return "Description " + std::to_string(number) +
           " cannot be opened: Select Line opens descriptions 1 to " + std::to_string(number - 1) +
           " and after " + std::to_string(number) + ".";
}

// Go to Line.
inline std::string NoSuchLine(int lines) {
    return lines == 1 ? std::string("The listing has only line 1.")
                      : "The listing has lines 1 to " + std::to_string(lines) + ".";
}
inline constexpr const char* kLineNumberNeeded = "Type the number of a line of the listing.";

inline std::string CannotWrite(const std::string& path) {
    return "The file " + path + " could not be written. Nothing in it was changed.";
}
// Another program (another window of this one, too) holds the file's lock.
inline std::string InUse(const std::string& path) {
    return "The file " + path + " is in use by another program. Try again in a moment.";
}
// The line a deletion was to remove is no longer in the file as it was opened.
inline constexpr const char* kOpenedLineGone =
    "The description you opened was changed or deleted by another program. Nothing was "
    "deleted.";
// A parameter the form listed was changed or deleted in the description file by
// another program (or another window) since the form read it.
inline std::string ParameterChanged(const std::string& name) {
    return "The parameter " + name +
           " was changed by another program. The list now shows the description file as it is.";
}
// A program stopped in the middle of rewriting a file of the set; its journal beside
// the file held the rewrite, which is now finished, or could not be.
inline std::string RewriteFinished(const std::string& path) {
    return "The file " + path +
           " was being rewritten by a program that stopped before it was done. The rewrite "
           "has now been finished.";
}
inline std::string RewriteNotFinished(const std::string& path) {
    return "The file " + path +
           " was being rewritten by a program that stopped before it was done, and the "
           "rewrite could not be finished. Nothing will be written to the file until it can "
           "be.";
}
// What a program found at a set file that another program, stopped part-way, had left
// behind, and took back before it read or wrote the file.
inline std::string ImportUndone(const std::string& path) {
    return "The file " + path +
           " was being added to by an import that stopped before it was done. What it had "
           "added was removed: the file holds the descriptions it held before the import.";
}
inline std::string CutOffRemoved(const std::string& path, long long bytes) {
    return "The file " + path + " ended in " + std::to_string(bytes) +
           " bytes of a description that was cut off. They were removed, so that what is "
           "stored next is a whole description.";
}
inline std::string JournalUnreadable(const std::string& path, const std::string& journal) {
    return "The file " + journal + " beside " + path +
           " is not a journal this program can read. Nothing will be written to " + path +
           " until it is removed.";
}
// A file that could not be written: in use, or refusing the bytes. Names the file the
// records layer says failed, else path.
inline std::string NotWritten(const IoResult& result, const std::string& path) {
    const std::string& failed = result.path.empty() ? path : result.path;
    return result.status == IoStatus::Busy ? InUse(failed) : CannotWrite(failed);
}
inline std::string CannotRead(const std::string& path) {
    return "The file " + path + " could not be read.";
}
inline std::string HoldsExperiments(const std::string& path) {
    return "The file " + path +
           " holds descriptions of experiments and cannot hold the description of parameters.";
}
// New and Open: a file of another program, or a place where no set can be made.
inline std::string NotADescriptionFile(const std::string& path) {
    return "The file " + path + " is not a description file.";
}
inline std::string NoSuchFolder(const std::string& folder) {
    return "The folder " + folder + " does not exist, so no description set can be made in it.";
}
inline std::string FolderNotWritable(const std::string& folder) {
    return "The folder " + folder + " cannot be written, so no description set can be made in it.";
}
// Two description files whose names differ only after their first dot name the same
// experiment files.
inline std::string SharesFiles(const std::string& expPath, const std::string& trnPath,
                               const std::string& other, bool newSet) {
    return "The recognition set " + expPath + " and the training set " + trnPath +
           " of this description set are also those of the description file " + other + "." +
           (newSet ? " A new description set needs files of its own: choose a name that "
                     "differs before its first dot."
                   : " What is stored in either set is listed in both.");
}
// quillet FILE, for a file that is not there.
inline std::string CreateMissingSet(const std::string& path) {
    return path + " does not exist. Create a new description set?";
}
// Undo and Redo.
inline std::string CannotBeUndone(const std::string& path) {
    return "The file " + path +
           " was changed, but its former content could not be kept beside it. This change "
           "cannot be undone.";
}
inline std::string ChangedSince(const std::string& path, bool undo) {
    return "The file " + path +
           " has changed since this program last wrote it, so the step cannot be " +
           (undo ? "undone" : "redone") + ". Nothing was changed.";
}
// A backup kept for a step was replaced or written by another program.
inline std::string BackupChanged(const std::string& path, bool undo) {
    return "The copy of the file " + path + " kept for " + (undo ? "undoing" : "redoing") +
           " this step was changed by another program, so it was not used. Nothing was "
           "changed, and the steps done before can no longer be undone.";
}
inline std::string NotRestored(const std::string& path, bool undo) {
    return "The file " + path + " could not be written, so the step was not " +
           (undo ? "undone" : "redone") + ". The files are as they were.";
}

// The scratch file could not be made or opened for a deletion, or the copy into it did
// not reach its end.
inline constexpr const char* kScratchNotOpened = "The file ExperimentSet.tmp was not opened.";
inline constexpr const char* kScratchEndNotFound =
    "The end of file ExperimentSet.tmp was not found.";

// The scratch file is a symbolic link or a file with other names: writing it would
// empty another file.
inline constexpr const char* kScratchNotOwn =
    "The file ExperimentSet.tmp is a link or has other names, so it was left as it is and "
    "nothing was deleted. Remove it and try again.";

inline std::string DeletionNotDone(const std::string& path) {
    return "The description was not deleted from " + path + ". The file keeps all its records.";
}

} // namespace quillet::messages
