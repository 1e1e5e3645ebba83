#include "ExperimentRecord.h"

#include "FileLock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {
constexpr std::int64_t kRecordsPerBlock = 1024;

std::int64_t RecordOffset(std::int64_t i) {
    return i * kRecordSize;
}

IoResult Finish(File& file, bool written, const std::string& path) {
    const bool closed = file.Close();
    return written && closed ? IoResult() : IoFailure(IoStatus::WriteFailed, path);
}

// Copies records [0, count) of from, except record skip, to the end of to.
// Remembers the last record copied in last.
enum class CopyStatus { Ok, ReadFailed, WriteFailed };
// progress hears how many records of the block loop are done, counted from first.
struct CopyCount {
    const CopyProgress* progress = nullptr;
    std::int64_t first = 0;
    std::int64_t total = 0;
};

CopyStatus CopyRecords(File& from, std::int64_t count, std::int64_t skip, File& to,
                       ExperimentRecord& last, bool& copiedAny, const CopyCount& counting = {}) {
    std::vector<ExperimentRecord> block(static_cast<std::size_t>(kRecordsPerBlock));
    if (!from.Seek(0))
        return CopyStatus::ReadFailed;
    for (std::int64_t start = 0; start < count; start += kRecordsPerBlock) {
        const std::int64_t n = std::min(kRecordsPerBlock, count - start);
        const std::size_t bytes = static_cast<std::size_t>(n * kRecordSize);
        if (from.Read(block.data(), bytes) != bytes)
            return CopyStatus::ReadFailed;
        // Write the block in at most two runs around the skipped record.
        std::int64_t runStart = 0;
        auto flushRun = [&](std::int64_t runEnd) {
            if (runEnd <= runStart)
                return true;
            const auto size = static_cast<std::size_t>((runEnd - runStart) * kRecordSize);
            if (!to.Write(&block[static_cast<std::size_t>(runStart)], size))
                return false;
            last = block[static_cast<std::size_t>(runEnd - 1)];
            copiedAny = true;
            return true;
        };
        if (skip >= start && skip < start + n) {
            if (!flushRun(skip - start))
                return CopyStatus::WriteFailed;
            runStart = skip - start + 1;
        }
        if (!flushRun(n))
            return CopyStatus::WriteFailed;
        if (counting.progress && *counting.progress)
            (*counting.progress)(counting.first + start + n, counting.total);
    }
    return CopyStatus::Ok;
}

// Rewrites the file at path with the records of scratch, which hold every record to
// keep: they are stored durably before the file is rewritten in place.
bool ReplaceWithScratch(const std::string& path, File& scratch, std::int64_t count,
                        ExperimentRecord& last, bool& copiedAny, const CopyCount& counting,
                        const std::string& keepOldAs, WriteNote* note) {
    return ReplaceFileContent(
        path,
        [&](File& out) {
            return CopyRecords(scratch, count, -1, out, last, copiedAny, counting) ==
                   CopyStatus::Ok;
        },
        [&] { return scratch.Sync(); }, keepOldAs, note);
}

// Opens the scratch file, whose lock the caller holds (AcquireOwnFile), emptied, never
// through a symbolic link. False when it cannot be opened or is no longer the file
// locked.
bool OpenScratch(const std::string& scratchPath, const FileLock& lock, File& scratch) {
    const int fd = ::open(scratchPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        !lock.Names(scratchPath) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    return scratch.Adopt(fd);
}

// Writes record over record i of the file at path, whose lock the caller holds.
IoResult OverwriteUnderLock(const std::string& path, int i, const ExperimentRecord& record,
                            WriteNote* note) {
    File file;
    if (!file.Open(path, OpenMode::ReadWrite))
        return IoFailure(IoStatus::OpenFailed, path);
    const FileStamp before = StampOf(file.Descriptor());
    ExperimentRecord former;
    if (!ReadExperimentRecord(file, i, former)) {
        file.CloseAfterReading();
        return IoFailure(IoStatus::WriteFailed, path); // only an existing record is overwritten
    }
    if (file.Seek(RecordOffset(i)) && file.Write(&record, sizeof record) && file.Sync()) {
        if (note != nullptr) {
            const auto* bytes = reinterpret_cast<const char*>(&record);
            const auto* was = reinterpret_cast<const char*>(&former);
            *note = WriteNote();
            note->noted = true;
            note->before = before;
            note->after = StampOf(file.Descriptor());
            note->offset = RecordOffset(i);
            note->bytes.assign(bytes, sizeof record);
            note->formerBytes.assign(was, sizeof former);
        }
        return Finish(file, true, path);
    }
    // The disk did not take the record: put the former one back where it can. The
    // failure is reported either way.
    if (file.Seek(RecordOffset(i)) && file.Write(&former, sizeof former))
        static_cast<void>(file.Sync());
    return Finish(file, false, path);
}

// Appends records to the file at path, whose lock the caller holds, in one write.
IoResult AppendUnderLock(const std::string& path, std::span<const ExperimentRecord> records,
                         SetRecovery* recovery, WriteNote* note) {
    ExperimentAppend append;
    IoResult status = append.Open(path);
    if (recovery != nullptr)
        *recovery = append.Recovery();
    if (!status.ok())
        return status;
    if (!append.Write(records))
        return IoFailure(IoStatus::WriteFailed, path); // taken back as append goes
    // The note was asked for before the file was opened, as at every writer.
    struct Noted final : ChangeSink {
        explicit Noted(WriteNote* n) : note(n) {}
        WriteNote* Writes(const std::string&) override { return note; }
        WriteNote* Rewrites(const std::string&, std::string& keepOldAs) override {
            keepOldAs.clear();
            return nullptr;
        }
        WriteNote* note;
    } noted(note);
    IoResult committed = append.Commit(noted);
    if (committed.ok() && note != nullptr)
        note->bytes.assign(reinterpret_cast<const char*>(records.data()), records.size_bytes());
    return committed;
}

// Takes back what a stopped writer left half done, for a writer that holds the lock
// of the file at path and does not append; false when the file must not be written.
bool RecoveredForWriting(const std::string& path) {
    return RecoverSetUnderLock(path, false).Ok();
}
} // namespace

std::string CodeText(const ExperimentCell& cell) {
    return std::string(cell.code, strnlen(cell.code, sizeof cell.code));
}

bool IsEmptyCode(const ExperimentCell& cell) {
    return std::memcmp(cell.code, "@@@@", 4) == 0;
}

void ClearCodes(ExperimentRecord& record) {
    for (auto& cell : record.cells)
        std::memcpy(cell.code, "@@@@", 4);
}

void ResetExperimentRecord(ExperimentRecord& record) {
    for (auto& cell : record.cells) {
        std::memcpy(cell.code, "@@@@", 4);
        cell.reserved = 0;
        cell.assessment = UNSET;
    }
}

int CountExperimentRecords(File& stream) {
    const std::int64_t records = stream.Size() / kRecordSize;
    return static_cast<int>(std::min<std::int64_t>(records, INT_MAX));
}

bool ReadExperimentRecord(File& stream, int i, ExperimentRecord& record) {
    if (i < 0 || !stream.Seek(RecordOffset(i)))
        return false;
    ExperimentRecord read;
    if (stream.Read(&read, sizeof read) != sizeof read)
        return false;
    record = read;
    return true;
}

int LocateOpenedRecord(File& stream, int i, const ExperimentRecord& opened) {
    const std::int64_t n = CountExperimentRecords(stream);
    if (i >= 0 && i < n) {
        ExperimentRecord at;
        if (ReadExperimentRecord(stream, i, at) && std::memcmp(&at, &opened, sizeof at) == 0)
            return i;
    }
    std::vector<ExperimentRecord> block(static_cast<std::size_t>(kRecordsPerBlock));
    std::int64_t nearest = -1;
    if (!stream.Seek(0))
        return -1;
    for (std::int64_t start = 0; start < n; start += kRecordsPerBlock) {
        const std::int64_t count = std::min(kRecordsPerBlock, n - start);
        const auto bytes = static_cast<std::size_t>(count * kRecordSize);
        if (stream.Read(block.data(), bytes) != bytes)
            return -1;
        for (std::int64_t j = 0; j < count; ++j) {
            if (std::memcmp(&block[static_cast<std::size_t>(j)], &opened, sizeof opened) != 0)
                continue;
            const std::int64_t at = start + j;
            if (nearest < 0 || std::llabs(at - i) < std::llabs(nearest - i))
                nearest = at;
        }
    }
    return static_cast<int>(nearest);
}

IoResult OverwriteExperimentRecord(ChangeSink& changes, const std::string& path, int i,
                                   const ExperimentRecord& record) {
    WriteNote* note = changes.Writes(path);
    FileLock lock;
    if (IoResult status = LockResult(lock.Acquire(path, true), path); !status.ok())
        return status;
    if (!RecoveredForWriting(path))
        return IoFailure(IoStatus::WriteFailed, path);
    return OverwriteUnderLock(path, i, record, note);
}

IoResult StoreOpenedRecord(ChangeSink& changes, const std::string& path, int& i,
                           const ExperimentRecord* opened, const ExperimentRecord& record,
                           SetRecovery* recovery) {
    WriteNote* note = changes.Writes(path);
    FileLock lock;
    if (IoResult status = LockResult(lock.Acquire(path, true), path); !status.ok())
        return status;
    // A stopped import is taken back before the opened record is looked for; a cut-off
    // record goes only when the record is appended.
    const SetRecovery mended = RecoverSetUnderLock(path, false);
    if (recovery != nullptr)
        *recovery = mended;
    if (!mended.Ok())
        return IoFailure(IoStatus::WriteFailed, path);
    File stream;
    if (!stream.Open(path, OpenMode::Read))
        return IoFailure(IoStatus::OpenFailed, path);
    const int at = opened != nullptr ? LocateOpenedRecord(stream, i, *opened) : -1;
    const int count = CountExperimentRecords(stream);
    stream.CloseAfterReading();
    if (at >= 0) {
        IoResult status = OverwriteUnderLock(path, at, record, note);
        if (status.ok())
            i = at;
        return status;
    }
    SetRecovery cut;
    IoResult status = AppendUnderLock(path, std::span(&record, 1), &cut, note);
    if (recovery != nullptr && cut.outcome != SetRecovery::Outcome::Nothing) {
        recovery->outcome = cut.outcome;
        recovery->strayBytesRemoved = cut.strayBytesRemoved;
        recovery->journalPath = cut.journalPath;
    }
    if (status.ok())
        i = count;
    return status;
}

IoResult AppendExperimentRecord(ChangeSink& changes, const std::string& path,
                                const ExperimentRecord& record, SetRecovery* recovery) {
    return AppendExperimentRecords(changes, path, std::span(&record, 1), recovery);
}

IoResult AppendExperimentRecords(ChangeSink& changes, const std::string& path,
                                 std::span<const ExperimentRecord> records, SetRecovery* recovery) {
    WriteNote* note = changes.Writes(path);
    FileLock lock;
    if (IoResult status = LockResult(lock.Acquire(path, true), path); !status.ok())
        return status;
    return AppendUnderLock(path, records, recovery, note);
}

IoResult ExperimentAppend::Begin(const std::string& path, Journal journal) {
    Abandon();
    if (IoResult status = LockResult(m_lock.Acquire(path, true), path); !status.ok())
        return status;
    IoResult status = Open(path, journal);
    if (!status.ok())
        m_lock.Release();
    return status;
}

IoResult ExperimentAppend::Open(const std::string& path, Journal journal) {
    m_journalFailed = false;
    m_recovery = RecoverSetUnderLock(path, true);
    if (!m_recovery.Ok())
        return IoFailure(IoStatus::WriteFailed, path);
    // Every write lands at the end of the file as it is then: a writer that takes no
    // lock cannot make these records overlap its own.
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        return IoFailure(IoStatus::OpenFailed, path);
    struct stat info;
    if (::fstat(m_fd, &info) != 0) {
        Close();
        return IoFailure(IoStatus::WriteFailed, path);
    }
    m_formerEnd = info.st_size;
    m_opened = StampOf(m_fd);
    m_regular = S_ISREG(info.st_mode);
    m_path = path;
    if (journal == Journal::Yes && m_regular) {
        if (!WriteAppendJournal(path, m_fd)) {
            // A journal that stays behind names the file's size as it is: harmless.
            static_cast<void>(RemoveJournal(path));
            m_journalFailed = true;
            Close();
            return IoFailure(IoStatus::WriteFailed, path);
        }
        m_journaled = true;
    }
    return IoStatus::Ok;
}

bool ExperimentAppend::Write(std::span<const ExperimentRecord> records) {
    if (m_fd < 0)
        return false;
    const auto* bytes = reinterpret_cast<const char*>(records.data());
    const std::size_t size = records.size_bytes();
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = ::write(m_fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

IoResult ExperimentAppend::Commit(ChangeSink& changes) {
    if (m_fd < 0)
        return IoFailure(IoStatus::WriteFailed, m_path);
    WriteNote* note = changes.Writes(m_path);
    // The records are on the disk before the journal that would take them back goes:
    // a journal that cannot be removed takes them back now, as the next program would.
    if (!SyncDescriptor(m_fd) || (m_journaled && !RemoveJournal(m_path))) {
        Abandon();
        return IoFailure(IoStatus::WriteFailed, m_path);
    }
    m_journaled = false;
    if (note != nullptr) {
        *note = WriteNote();
        note->noted = true;
        note->before = m_opened;
        note->after = StampOf(m_fd);
        note->offset = m_formerEnd;
    }
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    Close();
    return closed ? IoResult() : IoFailure(IoStatus::WriteFailed, m_path);
}

void ExperimentAppend::Abandon() {
    if (m_fd < 0)
        return;
    // Part of the records may have reached the file: take them back. The journal goes
    // only once they are: a journal left behind takes them back next time.
    const bool cut = m_regular && m_formerEnd >= 0 && ::ftruncate(m_fd, m_formerEnd) == 0 &&
                     SyncDescriptor(m_fd);
    if (m_journaled && cut)
        static_cast<void>(RemoveJournal(m_path)); // left behind, it names the size as it is
    m_journaled = false;
    Close();
}

void ExperimentAppend::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_lock.Release();
}

IoResult EmptyExperimentFile(ChangeSink& changes, const std::string& path) {
    std::size_t failed = 0;
    return EmptyExperimentFiles(changes, std::span(&path, 1), failed);
}

IoResult EmptyExperimentFiles(ChangeSink& changes, std::span<const std::string> paths,
                              std::size_t& failed) {
    std::vector<std::string> keepOldAs(paths.size());
    std::vector<WriteNote*> notes(paths.size());
    for (std::size_t k = 0; k < paths.size(); ++k)
        notes[k] = changes.Rewrites(paths[k], keepOldAs[k]);
    std::vector<FileLock> locks(paths.size());
    for (std::size_t k = 0; k < paths.size(); ++k) {
        failed = k;
        // Two names of one file take its lock once.
        const bool held = std::any_of(locks.begin(), locks.begin() + static_cast<long>(k),
                                      [&](const FileLock& lock) { return lock.Names(paths[k]); });
        if (held)
            continue;
        if (IoResult status = LockResult(locks[k].Acquire(paths[k], true), paths[k]); !status.ok())
            return status;
    }
    for (std::size_t k = 0; k < paths.size(); ++k) {
        failed = k;
        if (!RecoveredForWriting(paths[k]))
            return IoFailure(IoStatus::WriteFailed, paths[k]);
    }
    for (std::size_t k = 0; k < paths.size(); ++k) {
        failed = k;
        const std::string& keep = keepOldAs[k];
        File file;
        if (!file.Open(paths[k], OpenMode::ReadWrite))
            return IoFailure(IoStatus::OpenFailed, paths[k]);
        const std::int64_t size = file.Size();
        file.CloseAfterReading();
        // A file with records is replaced by an empty one that is on the disk first:
        // when the disk fails, the records are still there, as the report says. With
        // keep, the records stay under that name (a file with nothing in it keeps
        // nothing).
        const bool emptied =
            size == 0 || ReplaceFileContent(
                             paths[k], [](File&) { return true; }, {}, keep, notes[k]);
        if (!emptied)
            return IoFailure(IoStatus::WriteFailed, paths[k]);
    }
    return IoStatus::Ok;
}

DeleteResult DeleteExperimentRecord(ChangeSink& changes, const std::string& path, int i,
                                    const std::string& scratchPath, ExperimentRecord& record,
                                    const CopyProgress& progress, const ExperimentRecord* opened) {
    std::string keepOldAs;
    WriteNote* note = changes.Rewrites(path, keepOldAs);
    DeleteResult result;
    // The set file first, then the scratch file, which the sets of a folder share:
    // every deletion takes the two locks in this order.
    FileLock setLock;
    switch (setLock.Acquire(path, false)) {
    case FileLock::Status::Locked:
        break;
    case FileLock::Status::Busy: {
        result.outcome = DeleteResult::Outcome::Busy;
        std::error_code error;
        result.busyPath = std::filesystem::absolute(path, error).string();
        return result;
    }
    case FileLock::Status::Missing:
    case FileLock::Status::OpenFailed:
        result.outcome = DeleteResult::Outcome::SourceNotOpened;
        return result;
    }
    if (!RecoveredForWriting(path)) {
        result.outcome = DeleteResult::Outcome::SourceNotOpened;
        return result;
    }
    FileLock scratchLock;
    // The scratch file is emptied and filled with the set's records: a link to any
    // file (the set itself, the folder's other set) would empty that file instead.
    // The set file itself under that name is held already: its lock is never waited for.
    bool notOwnFile = setLock.Names(scratchPath);
    const FileLock::Status scratchStatus =
        notOwnFile ? FileLock::Status::OpenFailed
                   : scratchLock.AcquireOwnFile(scratchPath, notOwnFile);
    if (scratchStatus == FileLock::Status::Busy) {
        result.outcome = DeleteResult::Outcome::Busy;
        std::error_code error;
        result.busyPath = std::filesystem::absolute(scratchPath, error).string();
        return result;
    }
    if (notOwnFile) {
        result.outcome = DeleteResult::Outcome::ScratchNotOwn;
        return result;
    }
    File scratch;
    if (scratchStatus != FileLock::Status::Locked ||
        !OpenScratch(scratchPath, scratchLock, scratch)) {
        result.outcome = DeleteResult::Outcome::ScratchNotOpened;
        return result;
    }
    File source;
    if (!source.Open(path, OpenMode::Read)) {
        result.outcome = DeleteResult::Outcome::SourceNotOpened;
        return result;
    }
    if (opened != nullptr) {
        // Another program may have moved the opened record, or changed or deleted it.
        i = LocateOpenedRecord(source, i, *opened);
        result.deleted = i;
        result.openedGone = i < 0;
    }
    const std::int64_t n = CountExperimentRecords(source);
    const bool names = i >= 0 && i < n;
    ExperimentRecord last = record;
    bool copiedAny = false;
    // The copy into the scratch file and the copy back count as one piece of work.
    const std::int64_t total = names ? 2 * n - 1 : n;
    switch (
        CopyRecords(source, n, names ? i : -1, scratch, last, copiedAny, {&progress, 0, total})) {
    case CopyStatus::ReadFailed:
        result.outcome = DeleteResult::Outcome::SourceNotOpened;
        return result;
    case CopyStatus::WriteFailed:
        result.outcome = DeleteResult::Outcome::ScratchWriteFailed;
        return result;
    case CopyStatus::Ok:
        break;
    }
    source.CloseAfterReading();
    if (!scratch.Flush()) {
        result.outcome = DeleteResult::Outcome::ScratchWriteFailed;
        return result;
    }
    if (names) {
        // The scratch file now holds every record but i: only now is the file replaced.
        copiedAny = false;
        if (!ReplaceWithScratch(path, scratch, n - 1, last, copiedAny, {&progress, n, total},
                                keepOldAs, note)) {
            result.outcome = DeleteResult::Outcome::ReplaceFailed;
            return result;
        }
    }
    if (copiedAny)
        record = last;
    // The set file holds every record it keeps: the scratch file is left on disk but
    // keeps no copy of the set. One that cannot be cut keeps the copy, losing nothing.
    if (scratch.Flush()) {
        [[maybe_unused]] const bool emptied = ::ftruncate(scratch.Descriptor(), 0) == 0;
    }
    return result;
}

} // namespace quillet
