#include "ParameterRecord.h"

#include "File.h"
#include "FileLock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

static_assert(std::endian::native == std::endian::little,
              "the files are little-endian and are read and written whole");

namespace {
ParameterLabelTable MakeLabels() {
    ParameterLabelTable labels{};
    for (int k = 0; k < kParameterSlots; ++k) {
        auto& text = labels.text[static_cast<std::size_t>(k)];
        text[0] = static_cast<char>('0' + k / 10);
        text[1] = static_cast<char>('0' + k % 10);
        text[2] = '\0';
    }
    return labels;
}

// Slot 3 begins at byte 864 and slot 99 at 28512, so a complete file ends at 28800. The 288 must
// stay equal to sizeof(ParameterRecord).
std::int64_t SlotOffset(int k) {
    return static_cast<std::int64_t>(k) * 288;
}

// Writes record over slot k of the open file and syncs it. When the disk does not
// take it, the slot is put back as it was where it can be (a slot that lay past the
// end of the file is cut off again), so a failure reported changed nothing.
bool WriteSlotDurably(File& file, int k, const ParameterRecord& record) {
    const std::int64_t size = file.Size();
    ParameterRecord former;
    const bool existed =
        file.Seek(SlotOffset(k)) && file.Read(&former, sizeof former) == sizeof former;
    if (file.Seek(SlotOffset(k)) && file.Write(&record, sizeof record) && file.Sync())
        return true;
    // At best: the failure is reported either way.
    if (existed) {
        if (file.Seek(SlotOffset(k)) && file.Write(&former, sizeof former))
            static_cast<void>(file.Sync());
    } else {
        static_cast<void>(file.Flush()); // what it leaves past size is cut off
        if (::ftruncate(file.Descriptor(), static_cast<off_t>(size)) == 0)
            static_cast<void>(file.Sync());
    }
    return false;
}

// Starts the note of a write of [offset, offset + length) of the file at path, whose
// lock the caller holds: the file and the bytes the span holds, fewer where the file
// ends first. False leaves nothing noted.
bool NoteBefore(WriteNote* note, const std::string& path, std::int64_t offset,
                std::int64_t length) {
    if (note == nullptr)
        return true;
    WriteNote noted;
    noted.before = StampOf(path);
    noted.offset = offset;
    if (!ReadFileRange(path, offset, length, noted.formerBytes))
        return false;
    *note = std::move(noted);
    return true;
}

// Completes the note begun by NoteBefore once the span holds bytes, still under the lock.
void NoteAfter(WriteNote* note, const std::string& path, std::string bytes) {
    if (note == nullptr || note->offset < 0)
        return;
    note->noted = true;
    note->bytes = std::move(bytes);
    note->after = StampOf(path);
}
} // namespace

// Filled during static initialization, whose order between source files is not fixed: FreeSlot,
// which reads it, must not be called from the initializer of a global in another file.
const ParameterLabelTable ParameterLabels = MakeLabels();

namespace {
// Whether slot k of the open file holds the bytes of expected; a slot that the end of
// the file cuts off reads as free, as LoadParameterTable reads it.
// A device or an empty file is no copy that another program changes slot by slot:
// it holds whatever the caller read.
bool SlotHolds(File& file, int k, const ParameterRecord& expected) {
    struct stat info;
    if (::fstat(file.Descriptor(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return true;
    ParameterRecord slot;
    if (!file.Seek(SlotOffset(k)) || file.Read(&slot, sizeof slot) != sizeof slot)
        slot = FreeSlot(k);
    return std::memcmp(&slot, &expected, sizeof slot) == 0;
}
} // namespace

std::string NameText(const ParameterRecord& record) {
    return std::string(record.name, strnlen(record.name, sizeof record.name));
}

std::string LabelText(const ParameterRecord& record) {
    return std::string(record.label, strnlen(record.label, sizeof record.label));
}

void ClearParameterSlot(ParameterRecord& record) {
    record.lowBoundary = UNSET;
    record.upperBoundary = UNSET;
    record.yesNo = UNSET;
    record.subrangeCount = UNSET;
    std::memset(record.name, '@', kMaxNameLength);
}

ParameterRecord FreeSlot(int k) {
    ParameterRecord record;
    // ClearParameterSlot leaves the last byte of the name alone and only two digits of the label
    // are copied below, so both texts get their closing zero from here.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.label, ParameterLabels[k], 2);
    ClearParameterSlot(record);
    return record;
}

IoResult CreateEmptyDescriptionFile(ChangeSink& changes, const std::string& dscPath,
                                    const ParameterTable* expected, int* changedSlot) {
    std::string keepOldAs;
    WriteNote* note = changes.Rewrites(dscPath, keepOldAs);
    std::array<ParameterRecord, kParameterSlots> slots;
    for (int k = 0; k < kParameterSlots; ++k)
        slots[static_cast<std::size_t>(k)] = FreeSlot(k);
    const auto writeSlots = [&slots](File& file) { return file.Write(slots.data(), sizeof slots); };
    FileLock lock;
    if (IoResult status = LockResult(lock.Acquire(dscPath, true), dscPath); !status.ok())
        return status;
    File file;
    if (!file.Open(dscPath, OpenMode::ReadWrite))
        return IoFailure(IoStatus::OpenFailed, dscPath);
    for (int k = 0; expected != nullptr && k < kParameterSlots; ++k) {
        if (!SlotHolds(file, k, (*expected)[static_cast<std::size_t>(k)])) {
            if (changedSlot != nullptr)
                *changedSlot = k;
            return IoFailure(IoStatus::Changed, dscPath);
        }
    }
    if (file.Size() > 0) {
        // Parameters stored before stay whole until the new file is complete.
        file.CloseAfterReading();
        return ReplaceFileContent(dscPath, writeSlots, {}, keepOldAs, note)
                   ? IoResult()
                   : IoFailure(IoStatus::WriteFailed, dscPath);
    }
    const bool written = file.Seek(0) && writeSlots(file) && file.Sync();
    const bool closed = file.Close();
    return written && closed ? IoResult() : IoFailure(IoStatus::WriteFailed, dscPath);
}

DescriptionFileKind ExamineDescriptionFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return DescriptionFileKind::Missing;
    if (error)
        return DescriptionFileKind::Unreadable;
    if (status.type() != std::filesystem::file_type::regular)
        return DescriptionFileKind::Foreign;
    File file;
    if (!file.Open(path, OpenMode::Read))
        return DescriptionFileKind::Unreadable;
    const std::int64_t size = file.Size();
    if (size == 0)
        return DescriptionFileKind::Empty;
    if (size != kDescriptionFileSize)
        return DescriptionFileKind::Foreign;
    ParameterTable slots;
    if (!file.Seek(0) || file.Read(slots.data(), sizeof slots) != sizeof slots)
        return DescriptionFileKind::Unreadable;
    for (int k = 0; k < kParameterSlots; ++k)
        if (LabelText(slots[static_cast<std::size_t>(k)]) != ParameterLabels[k])
            return DescriptionFileKind::Foreign;
    return DescriptionFileKind::Description;
}

bool LoadParameterTable(const std::string& dscPath, ParameterTable& parameters) {
    File file;
    if (!file.Open(dscPath, OpenMode::Read))
        return false;
    ParameterTable loaded;
    // A file of 1000 bytes holds three whole slots (864 bytes); the 136 bytes left over are
    // dropped, and slots 3 to 99 become free ones.
    const std::size_t got = file.Read(loaded.data(), sizeof loaded);
    // Whole slots are taken as stored; a slot cut off by the end of the file is free.
    const std::size_t whole = got / sizeof(ParameterRecord);
    for (std::size_t k = whole; k < loaded.size(); ++k)
        loaded[k] = FreeSlot(static_cast<int>(k));
    parameters = loaded;
    return true;
}

bool IsFreeSlot(const ParameterRecord& record) {
    return std::all_of(record.name, record.name + 10, [](char c) { return c == '@'; });
}

StoreResult StoreNewParameter(ChangeSink& changes, const std::string& dscPath,
                              const ParameterRecord& record) {
    if (record.name[0] == ' ')
        return {StoreResult::Outcome::NameBlank, -1};
    WriteNote* note = changes.Writes(dscPath);
    FileLock lock;
    switch (lock.Acquire(dscPath, false)) {
    case FileLock::Status::Locked:
        break;
    case FileLock::Status::Busy:
        return {StoreResult::Outcome::Busy, -1};
    case FileLock::Status::Missing:
    case FileLock::Status::OpenFailed:
        return {StoreResult::Outcome::OpenFailed, -1};
    }
    File file;
    if (!file.Open(dscPath, OpenMode::ReadWrite))
        return {StoreResult::Outcome::OpenFailed, -1};
    // The free slot is found while storing: the whole file is the span noted.
    if (!NoteBefore(note, dscPath, 0, kDescriptionFileSize))
        note = nullptr;
    for (int k = 0; k < kParameterSlots; ++k) {
        ParameterRecord slot;
        if (!file.Seek(SlotOffset(k)) || file.Read(&slot, sizeof slot) != sizeof slot) {
            // A short file: the slots past its end are free; keep their places.
            slot = FreeSlot(k);
        }
        if (!IsFreeSlot(slot))
            continue;
        std::memset(slot.name, ' ', kMaxNameLength);
        const std::size_t length = std::min<std::size_t>(strnlen(record.name, sizeof record.name),
                                                         static_cast<std::size_t>(kMaxNameLength));
        std::memcpy(slot.name, record.name, length);
        slot.name[length] = '\0';
        slot.yesNo = record.yesNo;
        slot.subrangeCount = record.subrangeCount;
        slot.lowBoundary = record.lowBoundary;
        slot.upperBoundary = record.upperBoundary;
        if (file.Size() < SlotOffset(k)) {
            // Never leave a gap of zero bytes in front of the slot.
            file.CloseAfterReading();
            return {StoreResult::Outcome::WriteFailed, -1};
        }
        const bool written = WriteSlotDurably(file, k, slot);
        const bool closed = file.Close();
        if (!written || !closed)
            return {StoreResult::Outcome::WriteFailed, -1};
        if (std::string now;
            note != nullptr && ReadFileRange(dscPath, 0, kDescriptionFileSize, now))
            NoteAfter(note, dscPath, std::move(now));
        return {StoreResult::Outcome::Stored, k};
    }
    return {StoreResult::Outcome::NoFreeSlot, -1};
}

IoResult WriteParameterSlot(ChangeSink& changes, const std::string& dscPath, int k,
                            const ParameterRecord& record, const ParameterRecord* expected) {
    if (k < 0 || k >= kParameterSlots)
        return IoFailure(IoStatus::OpenFailed, dscPath);
    WriteNote* note = changes.Writes(dscPath);
    FileLock lock;
    if (IoResult status = LockResult(lock.Acquire(dscPath, false), dscPath); !status.ok())
        return status;
    File file;
    if (!file.Open(dscPath, OpenMode::ReadWrite))
        return IoFailure(IoStatus::OpenFailed, dscPath);
    if (expected != nullptr && !SlotHolds(file, k, *expected))
        return IoFailure(IoStatus::Changed, dscPath);
    if (!NoteBefore(note, dscPath, SlotOffset(k), sizeof record))
        note = nullptr;
    const bool written = WriteSlotDurably(file, k, record);
    const bool closed = file.Close();
    if (!written || !closed)
        return IoFailure(IoStatus::WriteFailed, dscPath);
    NoteAfter(note, dscPath, std::string(reinterpret_cast<const char*>(&record), sizeof record));
    return IoStatus::Ok;
}

} // namespace quillet
