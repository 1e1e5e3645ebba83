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
constexpr const char* kScratchNotOpened = "The file ExperimentSet.tmp was not opened.";
constexpr const char* kScratchEndNotFound = "The end of file ExperimentSet.tmp was not found.";
constexpr std::int64_t kRecordsPerBlock = 1024;

std::int64_t RecordOffset(std::int64_t i) {
    return i * kRecordSize;
}

// Opens path for reading and writing, creating it when it does not exist yet.
bool OpenOrCreate(File& file, const std::string& path) {
    if (file.Open(path, OpenMode::ReadWrite))
        return true;
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return false; // it is there but refuses writing: never truncate it
    return file.Open(path, OpenMode::ReadWriteTruncate);
}

// What a lock that could not be had means for an operation that writes.
IoStatus LockStatus(FileLock::Status status) {
    switch (status) {
    case FileLock::Status::Locked:
        return IoStatus::Ok;
    case FileLock::Status::Busy:
        return IoStatus::Busy;
    case FileLock::Status::Missing:
    case FileLock::Status::OpenFailed:
        break;
    }
    return IoStatus::OpenFailed;
}

IoStatus Finish(File& file, bool written) {
    const bool closed = file.Close();
    return written && closed ? IoStatus::Ok : IoStatus::WriteFailed;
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
                        ExperimentRecord& last, bool& copiedAny, const CopyCount& counting) {
    return ReplaceFileContent(
        path,
        [&](File& out) {
            return CopyRecords(scratch, count, -1, out, last, copiedAny, counting) ==
                   CopyStatus::Ok;
        },
        [&] { return scratch.Sync(); });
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

IoStatus OverwriteExperimentRecord(const std::string& path, int i, const ExperimentRecord& record) {
    File file;
    if (!OpenOrCreate(file, path))
        return IoStatus::OpenFailed;
    if (i < 0 || RecordOffset(i) + kRecordSize > file.Size()) {
        file.Close();
        return IoStatus::WriteFailed;
    }
    return Finish(file, file.Seek(RecordOffset(i)) && file.Write(&record, sizeof record));
}

IoStatus AppendExperimentRecord(const std::string& path, const ExperimentRecord& record) {
    return AppendExperimentRecords(path, std::span(&record, 1));
}

IoStatus AppendExperimentRecords(const std::string& path,
                                 std::span<const ExperimentRecord> records) {
    FileLock lock;
    if (const IoStatus status = LockStatus(lock.Acquire(path, true)); status != IoStatus::Ok)
        return status;
    // Every write lands at the end of the file as it is then: a writer that takes no
    // lock cannot make these records overlap its own.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return IoStatus::OpenFailed;
    struct stat info;
    const off_t formerEnd = ::fstat(fd, &info) == 0 ? info.st_size : -1;
    const auto* bytes = reinterpret_cast<const char*>(records.data());
    const std::size_t size = records.size_bytes();
    bool written = formerEnd >= 0;
    for (std::size_t done = 0; written && done < size;) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        written = put > 0;
        if (written)
            done += static_cast<std::size_t>(put);
    }
    written = written && SyncDescriptor(fd);
    if (!written && formerEnd >= 0 && S_ISREG(info.st_mode)) {
        // Part of the records may have reached the file: take them back.
        if (::ftruncate(fd, formerEnd) == 0)
            SyncDescriptor(fd);
    }
    const bool closed = ::close(fd) == 0;
    return written && closed ? IoStatus::Ok : IoStatus::WriteFailed;
}

IoStatus EmptyExperimentFile(const std::string& path) {
    File file;
    if (!file.Open(path, OpenMode::WriteTruncate))
        return IoStatus::OpenFailed;
    return file.Close() ? IoStatus::Ok : IoStatus::WriteFailed;
}

DeleteResult DeleteExperimentRecord(const std::string& path, int i, const std::string& scratchPath,
                                    ExperimentRecord& record, const CopyProgress& progress) {
    DeleteResult result;
    File scratch;
    if (!scratch.Open(scratchPath, OpenMode::ReadWriteTruncate)) {
        result.messages.emplace_back(kScratchNotOpened);
        result.outcome = DeleteResult::Outcome::ScratchNotOpened;
        return result;
    }
    File source;
    if (!source.Open(path, OpenMode::Read)) {
        result.outcome = DeleteResult::Outcome::SourceNotOpened;
        return result;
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
        result.messages.emplace_back(kScratchEndNotFound);
        result.outcome = DeleteResult::Outcome::ScratchWriteFailed;
        return result;
    case CopyStatus::Ok:
        break;
    }
    source.Close();
    if (!scratch.Flush()) {
        result.messages.emplace_back(kScratchEndNotFound);
        result.outcome = DeleteResult::Outcome::ScratchWriteFailed;
        return result;
    }
    if (names) {
        // The scratch file now holds every record but i: only now is the file replaced.
        copiedAny = false;
        if (!ReplaceWithScratch(path, scratch, n - 1, last, copiedAny, {&progress, n, total})) {
            result.outcome = DeleteResult::Outcome::ReplaceFailed;
            return result;
        }
    }
    if (copiedAny)
        record = last;
    return result;
}

} // namespace quillet
