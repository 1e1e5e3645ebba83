#pragma once

// A journal beside a set file: what a writer notes, durably, before a change that a
// stop part-way would leave half done, so that the next program to come to the set can
// take the change back. It is written before the first byte of the change and removed
// when the change is complete, both under the set file's lock (FileLock). A journal
// found by a program that holds the set's lock is therefore the leftover of a writer
// that was stopped: every program that writes a set acts on it (RecoverSet) before it
// reads or writes the set; one that only reads reads no further than it says
// (FinishedSize).
//
// The journal of "run1.trn" is ".run1.trn.quillet-journal" in the same folder. It is
// a few lines of text: a first line "quillet-journal 1", then one line that says what
// is under way and for which file (its device and inode, so that a leftover never
// applies to another file given the same name):
//     append SIZE DEVICE INODE    records are being added after byte SIZE
// It is made under a name of its own, synced and renamed into place, so it is either
// there whole or not at all.

#include "FileLock.h"
#include "Unset.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace quillet {

// What a journal says.
struct JournalNote {
    enum class Kind {
        Append, // records are being added after size: taken back by cutting to size
    };
    Kind kind = Kind::Append;
    std::int64_t size = 0;    // the set file's size before the change
    std::uint64_t device = 0; // the set file the note is for
    std::uint64_t inode = 0;
};

// The journal's path for the set file at setPath.
std::string JournalPath(const std::string& setPath);
// True for a file name that JournalPath gives, or that a journal has while it is made.
bool IsJournalName(const std::string& fileName);

// Notes an append to the set file at setPath, which the caller holds locked and has
// open as fd, after its present size. False when the journal could not be stored:
// the change must then not begin.
[[nodiscard]] bool WriteAppendJournal(const std::string& setPath, int fd);
// Removes the journal of the set file at setPath once the change is complete (and
// synced): false when it could not be removed for good.
[[nodiscard]] bool RemoveJournal(const std::string& setPath);

enum class JournalRead {
    None,       // no journal
    Found,      // note holds what it says
    Unreadable, // a file of that name that is not a journal this program wrote
};
JournalRead ReadJournal(const std::string& setPath, JournalNote& note);

// What a program found at a set file before reading or writing it, and mended.
struct [[nodiscard]] SetRecovery {
    enum class Outcome {
        Nothing, // nothing to mend
        Mended,  // see the fields
        Busy,    // another program holds the set's lock: it may be the writer at work
        Failed,  // a journal that cannot be read or acted on: the set must not be written
    };
    Outcome outcome = Outcome::Nothing;
    // An import (an append under a journal) was stopped before it was complete and is
    // taken back: the bytes it had added are removed.
    bool importUndone = false;
    std::int64_t importBytesRemoved = 0;
    // Bytes of a cut-off record removed from the end.
    std::int64_t strayBytesRemoved = 0;
    std::string journalPath; // the journal concerned, when Failed
    bool Ok() const { return outcome == Outcome::Nothing || outcome == Outcome::Mended; }
    bool Mended() const { return outcome == Outcome::Mended; }
};

// Acts on a journal left beside the set file at setPath, whose lock the caller holds:
// an append is taken back by cutting the file to its noted size (synced) and the
// journal removed. A journal for another file than the one at setPath now (or for a
// missing one) is a leftover that applies to nothing: it is removed. With
// cutStrayTail, a file whose size is no multiple of a record is then cut back to its
// last whole record, as every writer that appends must before it writes.
SetRecovery RecoverSetUnderLock(const std::string& setPath, bool cutStrayTail);

// The same, taking the set's lock first (waiting up to wait for it): Busy when another
// program holds it. A missing set file with no journal is Nothing.
SetRecovery RecoverSet(const std::string& setPath, bool cutStrayTail,
                       std::chrono::milliseconds wait);

// For a program that reads a set and writes nothing: how much of the set file at
// setPath, open as fd, holds finished work. All of it, unless its journal says that an
// append after a smaller size is under way or was stopped.
struct FinishedPart {
    std::int64_t size = 0;            // the bytes to read, from the start
    bool interrupted = false;         // a journal of an append applies: size is its noted size
    bool unreadable = false;          // a journal that cannot be read: size is the whole file
    std::int64_t unfinishedBytes = 0; // the bytes after size, left out
};
FinishedPart FinishedPartOf(const std::string& setPath, int fd);

} // namespace quillet
