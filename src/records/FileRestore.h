#pragma once

// What undoing a change to a file needs of the file code: telling whether a file
// changed, reading and writing byte ranges, and keeping former versions of a file in
// hidden backup files beside it.

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// What a file is on disk: enough to tell that something changed it since.
struct FileStamp {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // time of the last change of its content
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path (through a symbolic link).
FileStamp StampOf(const std::string& path);
// The stamp of the open file fd; an empty stamp when it cannot be read.
FileStamp StampOf(int fd);
// The stamp of the name path itself: a symbolic link's own, not its target's.
FileStamp LinkStampOf(const std::string& path);

// What a writer notes of a file it changed, for undoing the change: the file as it
// found it and as it left it, both taken while it held the lock of the file at that
// moment (after a rename, the lock of the new file). A change another program makes
// once the lock goes then differs from the note, and is never taken for part of this
// write. kept is the backup of the former content as it was made, when one was kept.
// A write of a span notes it too: where it wrote, the bytes it wrote, and the bytes the
// span held before (none for an append).
struct WriteNote {
    bool noted = false;
    FileStamp before;
    FileStamp after;
    FileStamp kept;
    std::int64_t offset = -1;
    std::string bytes;
    std::string formerBytes;
};

// Where a writer of a set file reports what it writes, so that the write can be taken
// back: every such writer takes one, and a command that records no step passes
// NoHistory(). The writer asks before it writes; the note it gets (null for none) it
// fills under the file's lock.
class ChangeSink {
public:
    // A write in place or an append to the file at path.
    virtual WriteNote* Writes(const std::string& path) = 0;
    // A rewrite of the whole file at path; keepOldAs receives the name under which the
    // former content is to stay (ReplaceFileContent), empty for none.
    virtual WriteNote* Rewrites(const std::string& path, std::string& keepOldAs) = 0;

protected:
    ~ChangeSink() = default;
};

// The sink of a write that no history takes back: it notes nothing and keeps nothing.
ChangeSink& NoHistory();

// True when the file at path is a backup as it was made: a regular file with one
// name (not a symbolic link) whose stamp is still made. Anything else (replaced,
// written, linked elsewhere) was changed by another program and is never installed.
bool IsBackupAsMade(const std::string& path, const FileStamp& made);

// Reads the bytes of [offset, offset + length) of the file at path, fewer where the
// file ends first; a missing file reads as empty. False when it cannot be read.
[[nodiscard]] bool ReadFileRange(const std::string& path, std::int64_t offset, std::int64_t length,
                                 std::string& bytes);

// Writes bytes at offset into the existing file at path, then makes the file size bytes
// long. False when the file refuses writing or the bytes could not all be stored.
[[nodiscard]] bool WriteFileRange(const std::string& path, std::int64_t offset,
                                  const std::string& bytes, std::int64_t size);

// A new hidden name in the folder of path, for a former version of that file. The
// name tells this run from every other (its process and the moment it started) and
// is never reused; the backup is made under it only where no file has it yet.
std::string NewBackupName(const std::string& path);
// True for a name that NewBackupName gives.
bool IsBackupName(const std::string& fileName);
// True for a backup name of a run that is no longer running: its backups are needed
// by nobody. Only for names IsBackupName accepts.
bool IsBackupOfGoneRun(const std::string& fileName);

// The pattern (for mkstemp) of the hidden name under which a rewrite of the file at
// path makes its new content, and whether a name is one of them.
std::string RewriteTemporaryPattern(const std::string& path);
bool IsRewriteTemporaryName(const std::string& fileName);

// Removes from the folders of the files of a set what runs of this program that are
// gone left there: backups (IsBackupOfGoneRun) and new content of rewrites that were
// stopped (IsRewriteTemporaryName; the set file's lock is held meanwhile, so that no
// rewrite runs), each only when named after one of files, a regular file, and not a
// link to one of them. Returns how many were removed.
int RemoveLeftovers(const std::vector<std::string>& files);

// Copies the content of the file at from into a new file at to, once: a name that is
// taken (by a file or a link) is never written through. Reads as many bytes as the
// file's size says, so a device never makes it copy for ever. A failed copy leaves no
// file at to.
[[nodiscard]] bool CopyFileContent(const std::string& from, const std::string& to);

// Keeps the content of the file at path under the new name backup: a second link to
// the same file when one can be made (the caller then never writes that file in place
// again), else one copy. Fails when backup names a file already.
[[nodiscard]] bool KeepFileContent(const std::string& path, const std::string& backup,
                                   bool mayLink);

// Exchanges the content of the file at path with that of the backup file beside it.
// Afterwards path holds what backup held, and the name returned holds what path held;
// backup is gone. A plain file is exchanged by renaming; a symbolic link, a file with
// several names, or one whose owner, group or mode the backup does not share keeps its
// identity and is written in place (journaled, RewriteInPlace), after one copy of its
// content. A file that refuses writing is left alone. On failure nothing has changed
// and the result is empty. The caller holds the lock of the file at path; note, when
// given, receives the file at path as it is left (noted under the lock of the file now
// there) and the backup returned as it was made.
std::string ExchangeWithBackup(const std::string& path, const std::string& backup,
                               WriteNote* note = nullptr);

} // namespace quillet
