/*
 * Puts into words what the file system and the journal code found out about a set's files.
 * NotAFile judges a path before it is opened; the two Tell functions only print from the result
 * structures handed to them and mend nothing themselves.
 */
#include "SetFiles.h"

#include <sys/stat.h>

namespace quillet {

std::string NotAFile(const std::string& path) {
    struct stat info;
    // A failing stat counts as no objection, so a missing path is left to the caller's own open.
    // stat looks through links: a link to a folder is refused as a folder.
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return "is a folder, not a file";
    if (S_ISFIFO(info.st_mode))
        return "is a pipe, not a file";
    if (S_ISSOCK(info.st_mode))
        return "is a socket, not a file";
    return "is a device, not a file";
}

void TellRecovery(std::ostream& err, const char* program, const std::string& setPath,
                  const SetRecovery& recovery) {
    // The three tests are independent, so one recovery can print several lines, such as an undone
    // import followed by a failure.
    if (recovery.importUndone)
        err << program << ": " << setPath << ": an import into it was interrupted and has been "
            << "undone (" << recovery.importBytesRemoved << " bytes it had added were removed)\n";
    if (recovery.strayBytesRemoved > 0)
        err << program << ": " << setPath << ": " << recovery.strayBytesRemoved
            << " bytes of a cut-off description at its end were removed\n";
    // journalPath tells the two failures apart: when set, the journal itself is the obstacle; when
    // empty, the cut-off end of the set file is.
    if (recovery.outcome == SetRecovery::Outcome::Failed) {
        if (!recovery.journalPath.empty())
            err << program << ": " << recovery.journalPath
                << ": is not a journal this program can read or act on; the set " << setPath
                << " is left as it is until it is removed\n";
        else
            err << program << ": " << setPath << ": the cut-off description at its end could "
                << "not be removed\n";
    }
}

void TellUnfinished(std::ostream& err, const char* program, const std::string& setPath,
                    const FinishedPart& part) {
    if (part.unreadable)
        err << program << ": " << JournalPath(setPath)
            << ": note: not a journal this program can read; the set is read whole\n";
    if (part.interrupted)
        err << program << ": " << setPath << ": note: an import into it is under way or was "
            << "interrupted; the " << part.unfinishedBytes
            << " bytes it has added are not read (the next program that writes the set takes "
               "back an interrupted one)\n";
}

} // namespace quillet
