#pragma once

#include "FileRestore.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace quillet {

// The ways the program opens its files.
enum class OpenMode {
    Read,              // read only; the file must exist
    ReadWrite,         // read and write, no truncation; the file must exist
    WriteTruncate,     // write only, created when missing, truncated
    ReadWriteTruncate, // read and write, created when missing, truncated
    CreateNew,         // write only, a new file: fails when the name is taken, even by a link
};

// A file handle that closes itself. One operation opens it, works and lets it go;
// nothing stays open between the program's commands.
class File {
public:
    File() = default;
    ~File() { CloseAfterReading(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    [[nodiscard]] bool Open(const std::string& path, OpenMode mode);
    // Takes over the open descriptor fd (read and write) as Open would have opened it;
    // fd is closed with the file, also when this fails.
    [[nodiscard]] bool Adopt(int fd);
    // Closes the file; false when buffered data could not be written out.
    [[nodiscard]] bool Close();
    // Closes a file that was only read, or one given up after a failure already
    // reported: there is nothing written that closing could lose.
    void CloseAfterReading() { static_cast<void>(Close()); }
    bool IsOpen() const { return m_file != nullptr; }
    // The operating system's descriptor of the open file, -1 when none is open.
    int Descriptor() const;

    [[nodiscard]] bool Seek(std::int64_t offset);
    [[nodiscard]] bool SeekEnd();
    std::int64_t Position() const { return m_position; }
    std::int64_t Size();

    // Reads up to size bytes; returns how many were read.
    std::size_t Read(void* data, std::size_t size);
    // Writes all bytes or reports failure.
    [[nodiscard]] bool Write(const void* data, std::size_t size);
    // Hands written data to the operating system; false when it could not be stored.
    [[nodiscard]] bool Flush();
    // Flush, then asks the disk to store the data durably (SyncDescriptor).
    [[nodiscard]] bool Sync();

private:
    std::FILE* m_file = nullptr;
    // The stream's buffer: the standard library sizes a buffer of its own by the
    // disk's block, far too small for reading and copying big sets.
    std::unique_ptr<char[]> m_buffer;
    std::int64_t m_position = 0;
    bool m_positionKnown = false;
    bool m_failed = false;
    enum class LastOp { None, Read, Write } m_lastOp = LastOp::None;
    bool SwitchTo(LastOp op);
    // Sets up the stream just opened; false (and nothing open) for a folder.
    bool Prepare();
};

// Asks the disk to store what was written through the open descriptor fd durably.
// False when the disk reports a failure: the data may never reach it. A file that
// cannot be synced at all (a device, some file systems) counts as stored.
[[nodiscard]] bool SyncDescriptor(int fd);

// The call SyncDescriptor makes, fsync unless a test has put another in its place to
// act out a failing disk. Returns the call it replaces. Only for testing.
using SyncCall = int (*)(int fd);
SyncCall ReplaceSyncCallForTesting(SyncCall call);

// Called before each write through a File, on its descriptor: the write goes on only
// when it returns true, else it fails as on a failing disk. A test puts a call in its
// place to stop a rewrite after its N-th write (a program killed part-way, when the
// call ends the process). Returns the call it replaces. Only for testing.
using WriteCall = bool (*)(int fd);
WriteCall ReplaceWriteCallForTesting(WriteCall call);
// Runs hook the moment a rewrite (ReplaceFileContent) or an exchange with a backup has
// put a new file at path, before the writer does anything else; returns the hook it
// replaces. Only for testing: what another program may do at that instant.
using PlacedHook = std::function<void(const std::string& path)>;
PlacedHook ReplacePlacedHookForTesting(PlacedHook hook);
// Runs the hook of ReplacePlacedHookForTesting, when there is one.
void RunPlacedHook(const std::string& path);

// Replaces the content of the existing file at path with what write puts into a file
// handle. The caller holds the file's lock (FileLock) throughout.
//
// The new content goes into a new file with a name of its own beside the old one
// (mkstemp), is synced to the disk, and then takes the old one's place in one step,
// with its permissions: a failure at any moment leaves the old content whole. A file
// that renaming would change in more than its content is written over from its start
// and cut after the new content instead: one with several names (hard links, which
// would keep the old content), a symbolic link, a file of another owner, or a file in
// a folder that takes no new file. prepareInPlace runs before such a rewrite and may
// refuse it. A file that refuses writing is left alone. Every sync is checked
// (SyncDescriptor).
// When keepOldAs is given, the old content stays on disk under that name, for undoing
// the change: a second link to the old file when the new one takes its place by
// renaming, else one copy made before it is written over. note, when given, receives
// the file as it was and as it is left, and the backup as it was made (WriteNote): the
// new file is locked before it takes the name, so that no other program writes it
// before the note is taken.
// The new file is made under a hidden name of its own (RewriteTemporaryName): one
// that a killed run leaves behind is told from the user's files.
[[nodiscard]] bool ReplaceFileContent(const std::string& path,
                                      const std::function<bool(File&)>& write,
                                      const std::function<bool()>& prepareInPlace = {},
                                      const std::string& keepOldAs = {}, WriteNote* note = nullptr);

} // namespace quillet
