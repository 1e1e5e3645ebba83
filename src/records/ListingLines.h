#pragma once

#include "records/ExperimentRecord.h"
#include "records/FileRestore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// The listing line of a record, without its line break: its number, its codes each
// followed by a comma, and its assessment word.
std::string ListingLineText(std::int64_t number, const ExperimentRecord& record);

// A read-only text kept as lines and asked for one line at a time. Lines count from 0;
// every line but the last ends in a "\r\n" break, which counts as two characters where
// character positions are used. A line's text holds no break of its own.
class ListingLines {
public:
    virtual ~ListingLines() = default;
    // At least 1: an empty text is one empty line.
    virtual int Count() const = 0;
    // The text of line (without its break); empty for a line past the last.
    virtual std::string Line(int line) = 0;
    // Looks again at what the lines come from. True when they may have changed since
    // the last look: Count and every line are then as they are now.
    virtual bool Check() { return false; }
    // The file the lines come from, for a platform to watch; empty for none.
    virtual std::string Path() const { return {}; }
};

// A place in the lines: the line and the byte offset within its text.
struct LinePlace {
    int line = 0;
    int column = 0;
    auto operator<=>(const LinePlace&) const = default;
};

// Character positions of the text the lines make, counted from the lengths of the lines
// before: the cost grows with the line, so only what asks for positions uses them.
std::int64_t CharacterOf(ListingLines& lines, LinePlace place);
// The place of character pos; a position inside a break, or past the end, goes to the
// end of its line. A negative position is the start.
LinePlace PlaceOfCharacter(ListingLines& lines, std::int64_t pos);
// The whole text, breaks included.
std::string JoinedText(ListingLines& lines);

// A text given whole, split at its "\r\n" breaks.
class TextLines : public ListingLines {
public:
    explicit TextLines(const std::string& text = {});
    int Count() const override { return static_cast<int>(m_lines.size()); }
    std::string Line(int line) override;

private:
    std::vector<std::string> m_lines;
};

// The listing of an experiment file: line k shows record k as ListingLineText does,
// and one empty line follows the last record. A line is read and formatted when it is
// asked for, a block of records at a time; the last blocks read are kept. The file is
// known by its identity, size and time of change: Check tells when any of them moved
// and then forgets every line it kept. No file stays open between calls.
class ExperimentLines : public ListingLines {
public:
    explicit ExperimentLines(std::string path);
    int Count() const override { return m_records + 1; }
    std::string Line(int line) override;
    bool Check() override;
    std::string Path() const override { return m_path; }
    // Whole records of the file at the last look.
    int Records() const { return m_records; }
    // Forgets every line kept and looks at the file again: the program changed it.
    void Reload();
    // How many blocks of records were read from the file so far.
    std::int64_t BlocksRead() const { return m_blocksRead; }

    static constexpr int kBlockRecords = 64;
    static constexpr std::size_t kKeptBlocks = 32;

private:
    struct Block {
        int first = 0; // the block's first record
        std::vector<std::string> lines;
        std::int64_t readAtNs = 0; // when its bytes were read (the clock of file times)
        std::uint64_t lastUse = 0;
    };
    const Block* BlockOf(int record);
    void Forget() { m_blocks.clear(); }

    std::string m_path;
    FileStamp m_stamp;
    int m_records = 0;
    std::vector<Block> m_blocks;
    Block m_scratch; // the last block read from a file that replaced the one looked at
    std::uint64_t m_uses = 0;
    std::int64_t m_blocksRead = 0;
};

} // namespace quillet
