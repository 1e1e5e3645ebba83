#pragma once

// Files and records as the program stores them, for tests and fuzz targets: whole files
// read and written, the bytes of a record, experiment records built from their codes,
// used parameter slots and description files.

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace quillet::test {

// The bytes of the file at path; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file at path with bytes.
inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same as unsigned bytes, for tests that compare fields with lists of byte values.
using Bytes = std::vector<unsigned char>;

inline Bytes ReadBytes(const std::filesystem::path& path) {
    const std::string bytes = FileBytes(path);
    return Bytes(bytes.begin(), bytes.end());
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

// size bytes from offset on, fewer where bytes ends first.
inline Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t size) {
    if (offset > bytes.size())
        return {};
    const std::size_t end = std::min(bytes.size(), offset + size);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// The bytes of a record as they stand in memory, which is how the files hold them.
template <class T> std::string BytesOf(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// --- Experiment files ---

// A record as the program stores it: each code ("011") in the cell its first two
// digits name, followed by a zero byte; cell 0's assessment; everything else reset.
inline ExperimentRecord MakeRecord(std::initializer_list<const char*> codes,
                                   std::int32_t assessment = UNSET) {
    ExperimentRecord record;
    ResetExperimentRecord(record);
    for (const char* code : codes) {
        const int k = (code[0] - '0') * 10 + (code[1] - '0');
        std::memset(record.cells[k].code, 0, sizeof record.cells[k].code);
        std::memcpy(record.cells[k].code, code, 3);
    }
    record.cells[0].assessment = assessment;
    return record;
}

inline std::string RecordsBytes(const std::vector<ExperimentRecord>& records) {
    std::string bytes;
    for (const auto& record : records)
        bytes += BytesOf(record);
    return bytes;
}

// --- Description files ---

// A used slot as the new-parameter dialog stores it: the name, blanks to byte 254.
inline ParameterRecord StoredParameter(int slot, const char* name, std::int32_t yesNo,
                                       std::int32_t count, double low, double upper) {
    ParameterRecord record = FreeSlot(slot);
    std::memset(record.name, ' ', kMaxNameLength);
    std::memcpy(record.name, name, std::strlen(name) + 1);
    record.yesNo = yesNo;
    record.subrangeCount = count;
    record.lowBoundary = low;
    record.upperBoundary = upper;
    return record;
}

// Parameters as a table entry holds them, for slot 0 (a test puts them in their slot):
// the name zero-padded, Yes/No or a range cut into count subranges.
inline ParameterRecord YesNoParameter(const char* name) {
    ParameterRecord record = FreeSlot(0);
    std::memset(record.name, 0, sizeof record.name);
    std::strncpy(record.name, name, kMaxNameLength);
    record.yesNo = 1;
    return record;
}

inline ParameterRecord RangeParameter(const char* name, double low, double upper, int count) {
    ParameterRecord record = FreeSlot(0);
    std::memset(record.name, 0, sizeof record.name);
    std::strncpy(record.name, name, kMaxNameLength);
    record.subrangeCount = count;
    record.lowBoundary = low;
    record.upperBoundary = upper;
    return record;
}

// A description file of 100 free slots.
inline std::string EmptyDescriptionBytes() {
    std::string bytes;
    for (int k = 0; k < kParameterSlots; ++k)
        bytes += BytesOf(FreeSlot(k));
    return bytes;
}

// A description file whose first slots hold slots, in their order and whatever their
// labels say; the slots after them are free.
inline std::string DescriptionFileBytes(const std::vector<ParameterRecord>& slots) {
    std::string bytes = EmptyDescriptionBytes();
    for (std::size_t k = 0; k < slots.size(); ++k)
        bytes.replace(k * sizeof(ParameterRecord), sizeof(ParameterRecord), BytesOf(slots[k]));
    return bytes;
}

} // namespace quillet::test
