#pragma once

// Rewriting a file in place so that a program stopped at any moment loses nothing. A
// file with several names (hard links), one reached through a symbolic link, or one that
// renaming would give another owner, group or mode keeps its identity: its content is
// written over from the start. Before the first byte of it is overwritten, the complete
// new content is on the disk in the file's journal beside it; the next program that
// takes the file's lock (FileLock) and finds the journal writes that content over the
// file again and removes the journal, so the file ends with its old or its new content
// whole, never a mix of the two.
//
// The journal of "run1.exp" is ".run1.exp.quillet-rewrite" in the same folder: the new
// content, then a closing mark of 40 bytes ("quillet-rewrite1", the content's size, and
// the device and inode of the file it is for, so that a leftover never applies to
// another file given the same name). It is made under a name of its own
// (".run1.exp.quillet-rewrite.XXXXXX"), synced and renamed into place: it is there whole
// or not at all.

#include <chrono>
#include <functional>
#include <string>

namespace quillet {

class File;

// The journal's path for the file at path.
std::string RewriteJournalPath(const std::string& path);
// True for a file name that RewriteJournalPath gives, or that a journal has while it is
// made.
bool IsRewriteJournalName(const std::string& fileName);

// Rewrites the existing file at path in place with what write puts into a file handle
// (from its start), and cuts it after the new content. The caller holds the file's lock
// throughout. A regular file is journaled as this header says; a device is written as it
// is. False when the file could not be rewritten: then it holds its old content, or,
// when the disk failed part-way through the file itself, its journal stays for the next
// program to finish the rewrite.
[[nodiscard]] bool RewriteInPlace(const std::string& path, const std::function<bool(File&)>& write);

enum class [[nodiscard]] RewriteRecovery{
    None,     // no journal applied: the file is as its last writer left it
    Finished, // a rewrite that a stopped program left half done is complete now
    Failed,   // a journal applies but could not be written: the file may be torn
    Busy,     // another program held the file's lock too long: nothing was looked at
};

// Finishes the rewrite that a stopped program left in the journal of the file at path.
// The caller holds the file's lock, so no journal it finds belongs to a program at work.
// A journal that was never completed (the file was not touched yet), or one for another
// file than the one at path now, is removed; anything else at the journal's name that
// is no regular file is removed without being followed.
RewriteRecovery FinishRewriteUnderLock(const std::string& path);

// Whether a journal lies beside the file at path (one stat; no lock is taken).
bool HasRewriteJournal(const std::string& path);

// For a program that opens or reads the file at path: when its journal, or a journal a
// stopped program was still making, lies beside it, takes the file's lock (FileLock,
// which finishes the rewrite) and removes the journals left half made. None when there
// was nothing to do.
RewriteRecovery RecoverRewrite(const std::string& path);
// The same, waiting up to wait for a lock another program holds (Busy after that).
RewriteRecovery RecoverRewrite(const std::string& path, std::chrono::milliseconds wait);

} // namespace quillet
