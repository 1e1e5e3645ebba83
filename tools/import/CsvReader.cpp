/*
 * Splits a table file into rows of fields with a state machine fed by blocks of 1 MiB. Open skips
 * a byte-order mark, picks the separator from the first block, reads the header and notes where
 * the data begins, so that Rewind can return there for another pass. Next calls ReadRow until a
 * row has fields. Those fields are views into one text buffer that the next row overwrites, so a
 * caller must copy what it wants to keep.
 */
#include "CsvReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {
constexpr std::size_t kBlockSize = 1 << 20;
} // namespace

CsvReader::CsvReader() : m_buffer(new char[kBlockSize]) {}

CsvReader::~CsvReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CsvReader::Open(const std::string& path) {
    // O_NONBLOCK keeps a pipe from holding the open up; only a file is read.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0)
        return false;
    struct stat info;
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_stamp = CurrentStamp();
    // An empty file also makes Fill return false, but without m_failed: Open then succeeds with an
    // empty header.
    if (!Fill() && m_failed)
        return false;
    // A byte-order mark says only that the text is UTF-8.
    if (m_end - m_begin >= 3 && std::memcmp(m_buffer.get() + m_begin, "\xEF\xBB\xBF", 3) == 0)
        m_begin += 3;
    m_separator = DetectSeparator();
    while (ReadRow()) {
        if (!m_fields.empty()) {
            m_header.assign(m_fields.begin(), m_fields.end());
            break;
        }
    }
    if (m_failed || m_tooLong)
        return false;
    m_dataStart = m_consumed + static_cast<std::int64_t>(m_begin);
    // When the header ends in CR LF, m_dataStart lies between the two bytes. Without this flag a
    // rewound pass would take the LF for a blank line and number the rows one too high.
    m_dataAfterCr = m_afterCr;
    m_dataRow = m_nextRow;
    return true;
}

bool CsvReader::Rewind() {
    if (m_fd < 0 || ::lseek(m_fd, m_dataStart, SEEK_SET) != m_dataStart) {
        m_failed = true;
        return false;
    }
    m_consumed = m_dataStart;
    m_begin = m_end = 0;
    m_eof = false;
    m_failed = false;
    m_tooLong = false;
    m_afterCr = m_dataAfterCr;
    m_nextRow = m_dataRow;
    return true;
}

bool CsvReader::Fill() {
    // m_consumed moves past the old block before m_end is cleared, so it stays the file offset of
    // m_buffer[0]. Fill may be called only when m_begin equals m_end, or unread bytes are lost.
    m_consumed += static_cast<std::int64_t>(m_end);
    m_begin = m_end = 0;
    if (m_eof || m_failed)
        return false;
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.get(), kBlockSize);
        if (got > 0) {
            m_end = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            m_eof = true;
            return false;
        }
        if (errno != EINTR) {
            m_failed = true;
            return false;
        }
    }
}

// Looks ahead without moving m_begin. A doubled quote flips quoted twice and so changes nothing.
// The header a;b;c,d has two semicolons and one comma, which gives the semicolon; a tie with
// commas keeps the comma.
char CsvReader::DetectSeparator() {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    std::size_t tabs = 0;
    bool quoted = false;
    for (std::size_t at = m_begin; at < m_end; ++at) {
        const char c = m_buffer[at];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == ',')
            ++commas;
        else if (c == ';')
            ++semicolons;
        else if (c == '\t')
            ++tabs;
        else if (c == '\n' || c == '\r')
            break;
    }
    if (tabs > commas && tabs > semicolons)
        return '\t';
    return semicolons > commas ? ';' : ',';
}

bool CsvReader::Next() {
    while (!m_tooLong && ReadRow())
        if (!m_fields.empty())
            return true;
    return false;
}

// Reads one row: its fields, or none for a blank line. False at the end of the file.
bool CsvReader::ReadRow() {
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    m_text.clear();
    m_offsets.clear();
    m_fields.clear();
    m_unclosed = false;
    State state = State::FieldStart;
    bool any = false;
    const char separator = m_separator;
    auto special = [separator](char c) { return c == separator || c == '\n' || c == '\r'; };

    for (;;) {
        if (m_begin == m_end && !Fill()) {
            if (!any)
                return false;
            m_unclosed = state == State::Quoted;
            break;
        }
        const char* data = m_buffer.get();
        char c = data[m_begin++];
        // The flag is a member, so a CR LF pair split between two blocks still ends one row. The
        // LF is skipped before any is set, so a file ending in CR LF gives no extra row.
        if (m_afterCr) {
            m_afterCr = false;
            if (c == '\n')
                continue;
        }
        any = true;
        bool rowEnds = false;
        switch (state) {
        case State::FieldStart:
        case State::Unquoted:
            if (c == '"' && state == State::FieldStart) {
                state = State::Quoted;
            } else if (c == separator) {
                m_offsets.push_back(m_text.size());
                state = State::FieldStart;
            } else if (c == '\n' || c == '\r') {
                m_afterCr = c == '\r';
                rowEnds = true;
            } else {
                // The rest of an unquoted field up to its end or the end of the block.
                std::size_t stop = m_begin;
                while (stop < m_end && !special(data[stop]))
                    ++stop;
                m_text += c;
                m_text.append(data + m_begin, stop - m_begin);
                m_begin = stop;
                state = State::Unquoted;
            }
            break;
        case State::Quoted:
            if (c == '"') {
                state = State::AfterQuote;
            } else {
                const void* quote = std::memchr(data + m_begin, '"', m_end - m_begin);
                const std::size_t stop =
                    quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - data)
                          : m_end;
                m_text += c;
                m_text.append(data + m_begin, stop - m_begin);
                m_begin = stop;
            }
            break;
        case State::AfterQuote:
            if (c == '"') {
                m_text += '"';
                state = State::Quoted;
            } else if (c == separator) {
                m_offsets.push_back(m_text.size());
                state = State::FieldStart;
            } else if (c == '\n' || c == '\r') {
                m_afterCr = c == '\r';
                rowEnds = true;
            } else {
                // Text after a closing quote belongs to the same field.
                m_text += c;
                // From here a quote is plain text: "a"b"c" is read as ab"c".
                state = State::Unquoted;
            }
            break;
        }
        if (rowEnds)
            break;
        const std::size_t cellStart = m_offsets.empty() ? 0 : m_offsets.back();
        // One step adds at most a block, so m_text passes a limit by no more than about 1 MiB
        // before this stops it. m_tooLong then holds Next back until Rewind, since the reader
        // stands in the middle of a row.
        if (m_text.size() > kLongestRow || m_text.size() - cellStart > kLongestCell) {
            m_tooLong = true;
            m_row = m_nextRow;
            m_text.clear();
            return false;
        }
    }

    m_row = m_nextRow++;
    // A line with nothing on it is blank: it has no fields at all.
    if (m_offsets.empty() && m_text.empty() && state == State::FieldStart)
        return true;
    // The last field has no separator after it, so its end is added here: the row "x," has the
    // ends 1 and 1, giving x and an empty field. The views are made only now, because m_text may
    // move in memory while it grows.
    m_offsets.push_back(m_text.size());
    std::size_t start = 0;
    for (std::size_t end : m_offsets) {
        m_fields.emplace_back(m_text.data() + start, end - start);
        start = end;
    }
    return true;
}

} // namespace quillet
