#include "ExperimentRecord.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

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

IoStatus Finish(File& file, bool written) {
    const bool closed = file.Close();
    return written && closed ? IoStatus::Ok : IoStatus::WriteFailed;
}

// Copies records [0, count) of from, except record skip, to the end of to.
// Remembers the last record copied in last.
enum class CopyStatus { Ok, ReadFailed, WriteFailed };
CopyStatus CopyRecords(File& from, std::int64_t count, std::int64_t skip, File& to,
                       ExperimentRecord& last, bool& copiedAny) {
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
    }
    return CopyStatus::Ok;
}

// Rewrites the file at path with the records of scratch: through a new file that
// replaces it at once when the folder allows, else in place.
bool ReplaceWithScratch(const std::string& path, File& scratch, std::int64_t count,
                        ExperimentRecord& last, bool& copiedAny) {
    namespace fs = std::filesystem;
    // A file that refuses writing keeps its records: renaming a new file over it
    // would get round the protection its owner gave it.
    if (File probe; !probe.Open(path, OpenMode::ReadWrite))
        return false;
    std::error_code error;
    const bool isLink = fs::is_symlink(path, error);
    if (!isLink) {
        const std::string fresh = path + ".quillet-new";
        File out;
        if (out.Open(fresh, OpenMode::WriteTruncate)) {
            const bool copied =
                CopyRecords(scratch, count, -1, out, last, copiedAny) == CopyStatus::Ok;
            // Renaming replaces the file in one step: a program that stops at any moment
            // leaves the old or the new records, never a mix. (Syncing 100 MB to disk
            // here would triple the cost of a deletion.)
            const bool stored = copied && out.Flush() && out.Close();
            if (stored) {
                const auto perms = fs::status(path, error).permissions();
                if (!error)
                    fs::permissions(fresh, perms, error);
                fs::rename(fresh, path, error);
                if (!error)
                    return true;
            }
            out.Close();
            fs::remove(fresh, error);
            if (!copied)
                return false;
        }
    }
    // The folder takes no new file: write the records over the file from its start,
    // then cut it. The scratch file holds them all meanwhile, stored durably first.
    if (!scratch.Sync())
        return false;
    File in;
    if (!in.Open(path, OpenMode::ReadWrite))
        return false;
    if (CopyRecords(scratch, count, -1, in, last, copiedAny) != CopyStatus::Ok || !in.Sync() ||
        !in.Close())
        return false;
    fs::resize_file(path, static_cast<std::uintmax_t>(RecordOffset(count)), error);
    return !error;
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
    File file;
    if (!OpenOrCreate(file, path))
        return IoStatus::OpenFailed;
    return Finish(file, file.SeekEnd() && file.Write(&record, sizeof record));
}

IoStatus EmptyExperimentFile(const std::string& path) {
    File file;
    if (!file.Open(path, OpenMode::WriteTruncate))
        return IoStatus::OpenFailed;
    return file.Close() ? IoStatus::Ok : IoStatus::WriteFailed;
}

DeleteResult DeleteExperimentRecord(const std::string& path, int i, const std::string& scratchPath,
                                    ExperimentRecord& record) {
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
    switch (CopyRecords(source, n, names ? i : -1, scratch, last, copiedAny)) {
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
        if (!ReplaceWithScratch(path, scratch, n - 1, last, copiedAny)) {
            result.outcome = DeleteResult::Outcome::ReplaceFailed;
            return result;
        }
    }
    if (copiedAny)
        record = last;
    return result;
}

} // namespace quillet
