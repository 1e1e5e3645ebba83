#pragma once

// What undoing a change to a file needs of the file code: telling whether a file
// changed, reading and writing byte ranges, and keeping former versions of a file in
// hidden backup files beside it.

#include <cstdint>
#include <string>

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

// Reads the bytes of [offset, offset + length) of the file at path, fewer where the
// file ends first; a missing file reads as empty. False when it cannot be read.
bool ReadFileRange(const std::string& path, std::int64_t offset, std::int64_t length,
                   std::string& bytes);

// Writes bytes at offset into the existing file at path, then makes the file size bytes
// long. False when the file refuses writing or the bytes could not all be stored.
bool WriteFileRange(const std::string& path, std::int64_t offset, const std::string& bytes,
                    std::int64_t size);

// A new hidden name in the folder of path, for a former version of that file.
std::string NewBackupName(const std::string& path);
// True for a name that NewBackupName gives.
bool IsBackupName(const std::string& fileName);

// Copies the content of the file at from into a new file at to, once. Reads as many
// bytes as the file's size says, so a device never makes it copy for ever. A failed
// copy leaves no file at to.
bool CopyFileContent(const std::string& from, const std::string& to);

// Keeps the content of the file at path under the name backup: a second link to the
// same file when one can be made (the caller then never writes that file in place
// again), else one copy.
bool KeepFileContent(const std::string& path, const std::string& backup, bool mayLink);

// Exchanges the content of the file at path with that of the backup file beside it.
// Afterwards path holds what backup held, and the name returned holds what path held;
// backup is gone. A plain file is exchanged by renaming; a symbolic link, a file with
// several names, or one whose owner, group or mode the backup does not share keeps its
// identity and is written in place (journaled, RewriteInPlace), after one copy of its
// content. A file that refuses writing is left alone. On failure nothing has changed
// and the result is empty.
std::string ExchangeWithBackup(const std::string& path, const std::string& backup);

} // namespace quillet
