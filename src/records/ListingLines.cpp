#include "records/ListingLines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>

namespace quillet {

namespace {

// A file changed this little before its lines were read may have changed again within
// the same tick of its time of change: such lines are read again at the next look.
constexpr std::int64_t kUnsureNs = 2'000'000'000;

std::int64_t NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int RecordsOf(const FileStamp& stamp) {
    if (!stamp.exists)
        return 0;
    // The last line's number stays an int, as every line number does.
    return static_cast<int>(std::min<std::int64_t>(stamp.size / kRecordSize, INT_MAX - 1));
}

// Closes a descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::string ListingLineText(std::int64_t number, const ExperimentRecord& record) {
    std::string text = std::to_string(number);
    text += ")   ";
    for (const ExperimentCell& cell : record.cells) {
        if (IsEmptyCode(cell))
            continue;
        text += CodeText(cell);
        text += ',';
    }
    if (const Assessment assessment = AssessmentOf(record.cells[0].assessment);
        assessment != Assessment::Missing) {
        text += "  ";
        text += AssessmentListingWord(assessment);
    }
    return text;
}

std::int64_t CharacterOf(ListingLines& lines, LinePlace place) {
    const int last = lines.Count() - 1;
    const int line = std::clamp(place.line, 0, last);
    std::int64_t pos = 0;
    for (int k = 0; k < line; ++k)
        pos += static_cast<std::int64_t>(lines.Line(k).size()) + 2;
    const auto length = static_cast<int>(lines.Line(line).size());
    return pos + std::clamp(place.column, 0, length);
}

LinePlace PlaceOfCharacter(ListingLines& lines, std::int64_t pos) {
    const int count = lines.Count();
    std::int64_t start = 0;
    for (int k = 0; k < count; ++k) {
        const auto length = static_cast<std::int64_t>(lines.Line(k).size());
        if (pos < start + length + 2 || k + 1 == count)
            return {k, static_cast<int>(std::clamp<std::int64_t>(pos - start, 0, length))};
        start += length + 2;
    }
    return {};
}

std::string JoinedText(ListingLines& lines) {
    std::string text;
    for (int k = 0, count = lines.Count(); k < count; ++k) {
        if (k > 0)
            text += "\r\n";
        text += lines.Line(k);
    }
    return text;
}

TextLines::TextLines(const std::string& text) {
    std::size_t from = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", from)) {
        m_lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    m_lines.push_back(text.substr(from));
}

std::string TextLines::Line(int line) {
    if (line < 0 || line >= Count())
        return {};
    return m_lines[static_cast<std::size_t>(line)];
}

ExperimentLines::ExperimentLines(std::string path) : m_path(std::move(path)) {
    Reload();
}

void ExperimentLines::Reload() {
    Forget();
    m_stamp = StampOf(m_path);
    m_records = RecordsOf(m_stamp);
}

bool ExperimentLines::Check() {
    const FileStamp stamp = StampOf(m_path);
    if (stamp != m_stamp) {
        Forget();
        m_stamp = stamp;
        m_records = RecordsOf(stamp);
        return true;
    }
    // Lines read while the file was still changing may be older than the file: they
    // are read again, and the text shown is no different unless the file was.
    std::erase_if(m_blocks, [&](const Block& block) {
        return block.readAtNs <= stamp.modifiedNs + kUnsureNs;
    });
    return false;
}

std::string ExperimentLines::Line(int line) {
    if (line < 0 || line >= m_records)
        return {};
    const Block* block = BlockOf(line);
    if (block == nullptr)
        return {};
    const auto index = static_cast<std::size_t>(line - block->first);
    // Records the file no longer holds show as empty lines until the next look.
    return index < block->lines.size() ? block->lines[index] : std::string();
}

const ExperimentLines::Block* ExperimentLines::BlockOf(int record) {
    const int first = record - record % kBlockRecords;
    for (Block& block : m_blocks) {
        if (block.first == first) {
            block.lastUse = ++m_uses;
            return &block;
        }
    }

    Block block;
    block.first = first;
    block.readAtNs = NowNs();
    block.lastUse = ++m_uses;
    const Descriptor file{::open(m_path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return nullptr;
    const int wanted = std::min(kBlockRecords, m_records - first);
    std::vector<ExperimentRecord> records(static_cast<std::size_t>(wanted));
    const auto bytes = static_cast<std::size_t>(wanted) * sizeof(ExperimentRecord);
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n =
            ::pread(file.fd, reinterpret_cast<char*>(records.data()) + got, bytes - got,
                    static_cast<off_t>(first) * kRecordSize + static_cast<off_t>(got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ++m_blocksRead;
    const std::size_t whole = got / sizeof(ExperimentRecord);
    block.lines.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i)
        block.lines.push_back(
            ListingLineText(first + static_cast<std::int64_t>(i) + 1, records[i]));

    // A file that is no longer the one looked at is shown, but its lines are not kept.
    const FileStamp now = StampOf(file.fd);
    if (now.device != m_stamp.device || now.inode != m_stamp.inode) {
        m_scratch = std::move(block);
        return &m_scratch;
    }
    if (m_blocks.size() >= kKeptBlocks) {
        const auto oldest =
            std::min_element(m_blocks.begin(), m_blocks.end(),
                             [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
        *oldest = std::move(block);
        return &*oldest;
    }
    m_blocks.push_back(std::move(block));
    return &m_blocks.back();
}

} // namespace quillet
