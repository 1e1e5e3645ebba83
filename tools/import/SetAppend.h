#pragma once

#include "records/ExperimentRecord.h"

#include <cstdint>
#include <string>

namespace quillet {

// Appends whole records to an experiment file while holding the file's lock, so that a
// window working on the same set neither loses a record nor sees half of one. What
// was appended can be taken back until Finish, for an import that fails half-way.
class SetAppend {
public:
    enum class Outcome {
        Ok,
        OpenFailed, // the file could not be opened or made
        Busy,       // another program held its lock too long
        StrayBytes, // the file ends in bytes that make no whole record
    };

    SetAppend() = default;
    ~SetAppend();
    SetAppend(const SetAppend&) = delete;
    SetAppend& operator=(const SetAppend&) = delete;

    // Opens the file at path (created when missing) and takes its lock.
    Outcome Begin(const std::string& path);
    // Writes count records after the end of the file; false when they could not all be
    // stored.
    bool Write(const ExperimentRecord* records, std::size_t count);
    // Asks the disk to keep what was written and lets the lock go; false when it could
    // not be stored.
    bool Finish();
    // Takes back everything written since Begin and lets the lock go.
    void Abandon();

    // The number of records the file held at Begin.
    std::int64_t RecordsBefore() const { return m_sizeBefore / kRecordSize; }
    std::int64_t StrayByteCount() const { return m_sizeBefore % kRecordSize; }

private:
    int m_fd = -1;
    std::int64_t m_sizeBefore = 0;
};

} // namespace quillet
