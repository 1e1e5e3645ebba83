#pragma once

#include "records/FileRestore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Reads a comma-separated table row by row, as spreadsheets write it: an optional
// UTF-8 byte-order mark, lines ended by CR LF, LF or CR, fields in double quotes that
// hold separators, doubled quotes and line breaks, and a semicolon or a tab as the
// separator when the header line holds more of it than commas (and than of the
// other). The file is read in large
// blocks; one row at a time is kept, so memory does not grow with the file.
class CsvReader {
public:
    // The longest row and the longest cell read: a file without line breaks (or a
    // quote that is never closed) is refused before it fills the memory.
    static constexpr std::size_t kLongestRow = std::size_t{16} << 20;
    static constexpr std::size_t kLongestCell = std::size_t{1} << 20;

    CsvReader();
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // Opens the file and reads its header row. False when it cannot be read (the file
    // is then closed).
    bool Open(const std::string& path);
    // Goes back to the first row after the header, for another pass over the rows.
    bool Rewind();

    // Reads the next row into Fields(). False at the end of the file or when the file
    // cannot be read further (Failed()). Blank lines are passed over.
    bool Next();

    const std::vector<std::string>& Header() const { return m_header; }
    const std::vector<std::string_view>& Fields() const { return m_fields; }
    // The number of the row last read, counting the header as row 1, as a spreadsheet
    // numbers its rows; every line break outside quotes begins a row.
    std::int64_t Row() const { return m_row; }
    // True when the row last read ended inside a quoted field at the end of the file.
    bool Unclosed() const { return m_unclosed; }
    bool Failed() const { return m_failed; }
    // True when reading stopped at a row or a cell longer than the longest read; Row()
    // is then that row (the header: 1).
    bool TooLong() const { return m_tooLong; }
    char Separator() const { return m_separator; }

    // The stamp of the file when it was opened: a second pass compares it with the file
    // as it is then, to notice a file changed in between.
    const FileStamp& OpenedStamp() const { return m_stamp; }
    // The stamp of the open file now; an empty stamp when it cannot be read.
    FileStamp CurrentStamp() const { return StampOf(m_fd); }

private:
    bool Fill();
    bool ReadRow();
    char DetectSeparator();

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_begin = 0; // next unread byte in m_buffer
    std::size_t m_end = 0;   // end of the bytes in m_buffer
    bool m_eof = false;
    bool m_afterCr = false; // the last byte read ended a row with CR: a LF after it belongs to it
    bool m_failed = false;
    bool m_tooLong = false;
    bool m_unclosed = false;
    char m_separator = ',';
    std::int64_t m_row = 0;
    std::int64_t m_nextRow = 1;
    std::int64_t m_dataStart = 0; // file offset of the first row after the header
    bool m_dataAfterCr = false;
    std::int64_t m_dataRow = 2;
    std::int64_t m_consumed = 0; // file offset of m_buffer[0]
    std::vector<std::string> m_header;
    std::string m_text;                 // the bytes of the current row's fields
    std::vector<std::size_t> m_offsets; // where each field of m_text ends
    std::vector<std::string_view> m_fields;
    FileStamp m_stamp;
};

} // namespace quillet
