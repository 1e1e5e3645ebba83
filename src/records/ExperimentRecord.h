#pragma once

#include "Assessment.h"
#include "File.h"
#include "FileLock.h"
#include "SetJournal.h"
#include "Unset.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quillet {

inline constexpr int kCells = 100;

// One cell of an experiment record: the value code of one parameter ("@@@@" for none).
struct ExperimentCell {
    char code[4];
    std::int32_t reserved;
    std::int32_t assessment;
};
static_assert(sizeof(ExperimentCell) == 12);
static_assert(offsetof(ExperimentCell, code) == 0);
static_assert(offsetof(ExperimentCell, reserved) == 4);
static_assert(offsetof(ExperimentCell, assessment) == 8);

// One stored description: cell k belongs to the parameter in slot k.
struct ExperimentRecord {
    ExperimentCell cells[kCells];
};
static_assert(sizeof(ExperimentRecord) == 1200);

inline constexpr std::int64_t kRecordSize = sizeof(ExperimentRecord);

// The scratch file's name, used bare (the working directory) or after a folder.
inline constexpr const char* kScratchFileName = "ExperimentSet.tmp";

// The code of a cell as text: up to its zero byte, at most the four bytes of the field.
std::string CodeText(const ExperimentCell& cell);
// True when the cell holds the no-value marker "@@@@".
bool IsEmptyCode(const ExperimentCell& cell);
// Sets every cell's code to "@@@@".
void ClearCodes(ExperimentRecord& record);

// Every cell "@@@@", reserved 0, assessment UNSET.
void ResetExperimentRecord(ExperimentRecord& record);

// Seeks to the end of the open file and returns its number of whole records.
int CountExperimentRecords(File& stream);

// Reads record i of the open file into record. When record i is not wholly in the
// file (i negative or past the last whole record), nothing changes. Returns whether
// it read.
[[nodiscard]] bool ReadExperimentRecord(File& stream, int i, ExperimentRecord& record);

// Every operation below that writes holds the file's lock (FileLock) from its first
// read to its last write, syncs what it wrote, and is Busy when another program held
// the lock too long: then it has done nothing. Under the lock, before it reads or
// writes, each takes back what a writer that was stopped left half done
// (RecoverSetUnderLock), and each that appends cuts a cut-off record off the end
// first; recovery, when given, hears what was mended. A journal beside the file that
// cannot be read leaves the file unwritten (WriteFailed, recovery Failed).

// Writes record over record i of the file at path (created when missing). Only an
// existing index is written: anything else would leave a gap in the file. When the
// disk does not take the record, the former one is put back where it can be. changes
// as for StoreOpenedRecord.
IoResult OverwriteExperimentRecord(ChangeSink& changes, const std::string& path, int i,
                                   const ExperimentRecord& record);

// Where a record read earlier as record i with the bytes opened is now: another
// program may have deleted or added lines since. Record i when it still holds those
// bytes, otherwise the nearest record that does; -1 when none does (it was changed or
// deleted). Reads the open file through.
int LocateOpenedRecord(File& stream, int i, const ExperimentRecord& opened);

// Stores record in place of the record opened earlier as record i with the bytes
// opened (LocateOpenedRecord, under the lock), or after the end of the file when no
// record holds those bytes any more or opened is null: another program's lines are
// never written over. On success i is the index written. changes hears what was
// written where, noted under the lock (ChangeSink).
IoResult StoreOpenedRecord(ChangeSink& changes, const std::string& path, int& i,
                           const ExperimentRecord* opened, const ExperimentRecord& record,
                           SetRecovery* recovery = nullptr);

// Writes record after the end of the file at path (created when missing); changes as
// for StoreOpenedRecord.
IoResult AppendExperimentRecord(ChangeSink& changes, const std::string& path,
                                const ExperimentRecord& record, SetRecovery* recovery = nullptr);

// Writes records, in order, after the end of the file at path (created when missing),
// under the file's lock (FileLock) and in one append: another program's records
// never land between them, and a rewrite of the file never loses them. They are
// synced to disk; when any of them cannot be stored, the file is cut back to its
// former end. Busy when another program held the lock too long: nothing is written.
IoResult AppendExperimentRecords(ChangeSink& changes, const std::string& path,
                                 std::span<const ExperimentRecord> records,
                                 SetRecovery* recovery = nullptr);

// Appends records to the end of an experiment file in as many writes as the writer
// needs, all under the file's lock (FileLock): for a writer that streams more records
// than it holds in memory. Another program's records never land between them, and
// until Commit everything written can be taken back. Opening first mends what a
// stopped writer left (RecoverSetUnderLock, with a cut-off record cut off the end).
//
// Journaled, the append keeps its promise of all or nothing even when the program is
// killed part-way: the file's size is noted in a journal beside it (SetJournal.h)
// before the first record is written, and the journal goes only once every record is
// on the disk; the next program to come to the file takes a stopped append back.
class ExperimentAppend {
public:
    enum class Journal { No, Yes };

    ExperimentAppend() = default;
    ~ExperimentAppend() { Abandon(); }
    ExperimentAppend(const ExperimentAppend&) = delete;
    ExperimentAppend& operator=(const ExperimentAppend&) = delete;

    // Takes the lock of the file at path (created when missing) and opens it for
    // appending. Busy when another program held the lock longer than Acquire waits.
    IoResult Begin(const std::string& path, Journal journal = Journal::No);
    // The same without taking the lock, for a caller that already holds it.
    IoResult Open(const std::string& path, Journal journal = Journal::No);
    // What opening found and mended.
    const SetRecovery& Recovery() const { return m_recovery; }
    // Whether opening failed because the journal could not be made beside the file
    // (a folder that takes no new file): the append would not be all or nothing.
    bool JournalFailed() const { return m_journalFailed; }
    // The size of the file when it was opened (after mending), in bytes.
    std::int64_t FormerSize() const { return m_formerEnd; }
    // Writes records after everything written before; false when they could not all
    // be stored (Abandon then takes back what was written).
    [[nodiscard]] bool Write(std::span<const ExperimentRecord> records);
    // Syncs the records to disk and lets the file go. When they cannot be stored, the
    // file is cut back to its former end and WriteFailed returned. changes hears the file
    // as it was opened and as it is left, and where the records went, noted before the
    // lock goes.
    IoResult Commit(ChangeSink& changes);
    // Cuts the file back to its former end and lets it go. Nothing happens when
    // nothing is open.
    void Abandon();

private:
    void Close();

    FileLock m_lock;
    int m_fd = -1;
    std::int64_t m_formerEnd = -1;
    FileStamp m_opened; // the file as it was opened, after mending
    bool m_regular = false;
    std::string m_path;
    bool m_journaled = false; // a journal beside the file notes m_formerEnd
    bool m_journalFailed = false;
    SetRecovery m_recovery;
};

// Truncates the file at path to no records, creating it when missing. Records it held
// stay on disk under the name changes gives (see ReplaceFileContent).
IoResult EmptyExperimentFile(ChangeSink& changes, const std::string& path);

// Empties every file of paths as EmptyExperimentFile does, holding all their locks
// first: a file in use leaves every one of them as it was. On failure, failed is the
// index of the path that failed. changes hears of each file as at EmptyExperimentFile.
IoResult EmptyExperimentFiles(ChangeSink& changes, std::span<const std::string> paths,
                              std::size_t& failed);

struct [[nodiscard]] DeleteResult {
    enum class Outcome {
        Deleted,            // the record is gone (or i named no record and nothing changed)
        ScratchNotOpened,   // the scratch file could not be made or opened; nothing changed
        ScratchNotOwn,      // the scratch file is a symbolic link or has other names: it
                            // was left as it is, and nothing changed
        ScratchWriteFailed, // the copy into the scratch file was incomplete (its end was
                            // not reached); nothing changed
        SourceNotOpened,    // the experiment file could not be read; nothing changed
        ReplaceFailed,      // the experiment file could not be rewritten; the scratch
                            // file holds every record but the deleted one
        Busy,               // another program held busyPath's lock too long; nothing changed
    };
    Outcome outcome = Outcome::Deleted;
    std::string busyPath;    // the set file or the scratch file as a full path, when Busy
    int deleted = -1;        // the index found for an opened record (-1: not found any more)
    bool openedGone = false; // an opened record was given and no record holds it now
    bool Done() const { return outcome == Outcome::Deleted; }
};

// Told how many of the records to copy are copied: done of total.
using CopyProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Removes record i of the file at path, keeping the order of the others, by copying
// them through the scratch file, which is left on disk with the copy. At every moment
// each record other than i is whole on disk in the experiment file or in the scratch
// file: the experiment file is replaced only after the copy is complete. Afterwards
// record holds the last record of the file (unchanged when none is left). progress,
// when given, hears after each block copied how far the two copies are.
// The set file's lock and then the scratch file's are held throughout. With opened,
// the record deleted is the one opened earlier as record i with those bytes, found
// where it is now (LocateOpenedRecord); none is deleted when no record holds them.
// The file as it was stays on disk under the name changes gives, and changes hears what
// the rewrite noted (see ReplaceFileContent).
DeleteResult DeleteExperimentRecord(ChangeSink& changes, const std::string& path, int i,
                                    const std::string& scratchPath, ExperimentRecord& record,
                                    const CopyProgress& progress = {},
                                    const ExperimentRecord* opened = nullptr);

} // namespace quillet
