#pragma once

#include "FileRestore.h"
#include "Unset.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet {

inline constexpr int kParameterSlots = 100;
inline constexpr int kNameSize = 256;
inline constexpr int kMaxNameLength = 255;

// One slot of the description file, byte for byte as stored (little-endian).
struct ParameterRecord {
    char name[kNameSize];
    std::int32_t yesNo;
    char label[8];
    std::int32_t subrangeCount;
    double lowBoundary;
    double upperBoundary;
};

static_assert(sizeof(ParameterRecord) == 288);
static_assert(offsetof(ParameterRecord, name) == 0);
static_assert(offsetof(ParameterRecord, yesNo) == 256);
static_assert(offsetof(ParameterRecord, label) == 260);
static_assert(offsetof(ParameterRecord, subrangeCount) == 268);
static_assert(offsetof(ParameterRecord, lowBoundary) == 272);
static_assert(offsetof(ParameterRecord, upperBoundary) == 280);

inline constexpr std::int64_t kDescriptionFileSize =
    static_cast<std::int64_t>(sizeof(ParameterRecord)) * kParameterSlots;

using ParameterTable = std::array<ParameterRecord, kParameterSlots>;

// The two-digit label of slot k, "00" to "99".
struct ParameterLabelTable {
    std::array<std::array<char, 3>, kParameterSlots> text;
    const char* operator[](int k) const { return text[static_cast<std::size_t>(k)].data(); }
};
extern const ParameterLabelTable ParameterLabels;

// The name up to its zero byte, never more than the field holds.
std::string NameText(const ParameterRecord& record);
// The label up to its zero byte, never more than the field holds.
std::string LabelText(const ParameterRecord& record);

// A free slot of slot k: "@" names, no values, the slot's label.
ParameterRecord FreeSlot(int k);

// The operations below that write hold the description file's lock (FileLock) for
// their whole read-modify-write, sync what they wrote, and are Busy, having done
// nothing, when another program held the lock too long.

// Writes a description file of 100 free slots at path, replacing what was there. A file
// that was there stays on disk under the name changes gives (see
// ReplaceFileContent) when changes gives a name for it, and changes hears what the rewrite
// noted. With expected (the slots as the caller read them), the file is rewritten only
// while every slot still holds those bytes; otherwise the result is Changed, nothing is
// written, and changedSlot (when given) is the first slot that differs. An empty file or
// a device is taken as it is: nothing it holds is lost.
IoResult CreateEmptyDescriptionFile(ChangeSink& changes, const std::string& dscPath,
                                    const ParameterTable* expected = nullptr,
                                    int* changedSlot = nullptr);

// What is at a path chosen as a description file. Only a Description is opened as it is;
// Missing and Empty are made a description file of 100 free slots; anything else is
// another program's file and is never written.
enum class DescriptionFileKind { Missing, Empty, Description, Foreign, Unreadable };

// A Description is a regular file of exactly 100 slots whose labels are "00" to "99",
// each slot its own: what this program writes and nothing else.
DescriptionFileKind ExamineDescriptionFile(const std::string& path);

// Reads the 100 slots of the file at path into parameters. Slots past the end of a
// short file are free. When the file cannot be opened, parameters is left as it was.
[[nodiscard]] bool LoadParameterTable(const std::string& dscPath, ParameterTable& parameters);

// True when the first ten bytes of the name are all "@".
bool IsFreeSlot(const ParameterRecord& record);

struct [[nodiscard]] StoreResult {
    enum class Outcome { Stored, NameBlank, NoFreeSlot, OpenFailed, WriteFailed, Busy };
    Outcome outcome;
    int slot; // the slot written, or -1
};

// Stores record into the first free slot of the file; that slot keeps its label.
// A record whose name begins with a blank is never stored. changes hears the file
// before and after, noted under the lock (ChangeSink).
StoreResult StoreNewParameter(ChangeSink& changes, const std::string& dscPath,
                              const ParameterRecord& record);

// Turns record into a free slot, keeping its label and the last byte of its name.
void ClearParameterSlot(ParameterRecord& record);

// Writes record over slot k of an existing file (the file is neither created nor
// truncated). OpenFailed means nothing was written. With expected (the slot as the
// caller read it), the slot is written only while it still holds those bytes:
// another program may have changed the file since; otherwise the result is Changed
// and nothing is written. A slot past the end of a short file reads as free. changes
// hears the slot's bytes before and after, noted under the lock.
IoResult WriteParameterSlot(ChangeSink& changes, const std::string& dscPath, int k,
                            const ParameterRecord& record,
                            const ParameterRecord* expected = nullptr);

} // namespace quillet
