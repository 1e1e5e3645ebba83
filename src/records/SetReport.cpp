#include "SetReport.h"

#include "ExperimentRecord.h"
#include "SetJournal.h"
#include "ValueCoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <compare>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace quillet {

namespace {

using Class = Assessment;

Class ClassOf(const ExperimentRecord& record) {
    return AssessmentOf(record.cells[0].assessment);
}

// The class as an index of the counts kept per class: 0 to 2.
std::uint32_t ClassIndex(Class cls) {
    return static_cast<std::uint32_t>(cls);
}

Class Opposite(Class cls) {
    return cls == Assessment::Positive ? Assessment::Negative : Assessment::Positive;
}

constexpr std::uint32_t kEmptyWord = 0x40404040u; // "@@@@"

// What a description is known by: 128 bits made from its codes. Two different
// descriptions get the same key with a chance far below one in 10^15 even for sets of
// millions.
struct Key {
    std::uint64_t a;
    std::uint64_t b;
    auto operator<=>(const Key& other) const = default;
};

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

std::uint64_t RotateLeft(std::uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

// The two halves of the 128-bit product, folded into one.
std::uint64_t MultiplyFold(std::uint64_t x, std::uint64_t y) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(x) * y;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// ---------------------------------------------------------------------------------
// Reading the codes of a record

// Four code words at once, in the compiler's vector type (plain operations on four
// lanes; the processor's vector instructions where it has them).
using Words = std::uint32_t __attribute__((vector_size(16)));

// A code of its cell has the cell's label, a symbol byte below 0x80 (every value
// symbol is) and a zero byte: the bits that this mask keeps are those of the label,
// the top bit of the symbol byte and the zero byte.
constexpr std::uint32_t kShapeMask = 0xFF80FFFFu;
constexpr int kCellGroups = kCells / 4;                  // 25 groups of four cells
constexpr int kSymbolChunks = 7;                         // chunks of 16 cells, the last of 4
constexpr std::size_t kSymbolBytes = 16 * kSymbolChunks; // the symbol bytes of a record

// The code words of cells 4j to 4j+3. Each 16-byte load holds the codes of two cells
// 12 bytes apart, in its first and last lane.
Words LoadCodeWords(const unsigned char* record, int j) {
    Words first;
    Words second;
    std::memcpy(&first, record + 48 * j, sizeof first);
    std::memcpy(&second, record + 48 * j + 24, sizeof second);
    return __builtin_shufflevector(first, second, 0, 3, 4, 7);
}

// Where ScanCodes puts the symbol byte of cell k: cells go in groups of 16 to 16
// bytes, four groups of four cells each, cell 4j+i in byte (j mod 4) of lane i.
std::size_t SymbolByteOf(int k) {
    const int group = k / 16;
    const int lane = k % 4;
    const int shift = (k / 4) % 4;
    const int inLane = std::endian::native == std::endian::little ? shift : 3 - shift;
    return static_cast<std::size_t>(16 * group + 4 * lane + inLane);
}

// Where a cell of a slot in use is counted: one bin per value and one for an empty
// cell, kBinStride apart from one slot to the next, a stride that spreads them over
// the processor's cache; after all of them, one bin for every code that names no
// value of its parameter.
constexpr std::uint16_t kEmptyBin = 62;
constexpr std::size_t kBinStride = 72;

// What the description file makes of each cell, prepared once for every record.
struct CellPattern {
    // Per group of four cells, the word that masked with kShapeMask each cell's code
    // has: its label. A free slot's never matches, so that only "@@@@" fits there.
    std::array<Words, kCellGroups> shape{};
    // The slots in use, where each one's symbol byte lies, and per slot in use and
    // symbol byte, where among all the bins the cell is counted: at the bin of the
    // value that the code decodes to, at kEmptyBin for 0xFF (an empty cell), at
    // unfitBin for a byte that names no value of the parameter.
    std::vector<int> slots;
    std::vector<std::uint8_t> symbolByte;
    std::vector<std::uint16_t> binOf;
    std::uint16_t unfitBin = 0;
    // The index in slots of each slot in use, -1 for a free one.
    std::array<int, kCells> usedIndex{};
    // Per chunk of 16 cells and per group of four, whether a slot of it is in use.
    std::array<bool, kSymbolChunks> chunkInUse{};
    std::array<bool, kCellGroups> groupInUse{};

    explicit CellPattern(const CodeDecoder& decoder) {
        usedIndex.fill(-1);
        for (int k = 0; k < kCells; ++k) {
            std::uint32_t word = 0xFFFFFFFFu;
            if (decoder.ValueCount(k) >= 0) {
                const char* label = ParameterLabels[k];
                word = static_cast<std::uint32_t>(static_cast<unsigned char>(label[0])) |
                       static_cast<std::uint32_t>(static_cast<unsigned char>(label[1])) << 8;
                usedIndex[static_cast<std::size_t>(k)] = static_cast<int>(slots.size());
                chunkInUse[static_cast<std::size_t>(k / 16)] = true;
                groupInUse[static_cast<std::size_t>(k / 4)] = true;
                slots.push_back(k);
                symbolByte.push_back(static_cast<std::uint8_t>(SymbolByteOf(k)));
                const std::size_t at = binOf.size();
                const std::size_t first = kBinStride * (slots.size() - 1);
                binOf.resize(at + 256, kNoBin);
                // A code shaped as one of the slot is its label, the symbol byte and a
                // zero byte: decoding that code gives its value.
                for (int byte = 0; byte < 0xFF; ++byte) {
                    const ExperimentCell cell{
                        {label[0], label[1], static_cast<char>(byte), '\0'}, 0, 0};
                    const DecodedCode decoded = decoder.Decode(k, cell);
                    if (decoded.outcome == DecodedCode::Outcome::Value)
                        binOf[at + static_cast<std::size_t>(byte)] = static_cast<std::uint16_t>(
                            first + static_cast<std::size_t>(decoded.value));
                }
                // ScanCodes gives an empty cell the byte 0xFF (a shaped code's symbol
                // byte is below 0x80).
                binOf[at + 0xFF] = static_cast<std::uint16_t>(first + kEmptyBin);
            }
            shape[static_cast<std::size_t>(k / 4)][k % 4] = word;
        }
        unfitBin = static_cast<std::uint16_t>(kBinStride * slots.size());
        std::replace(binOf.begin(), binOf.end(), kNoBin, unfitBin);
    }

private:
    static constexpr std::uint16_t kNoBin = 0xFFFF;
};

// Reads the 100 code words of a record. True when every cell holds "@@@@" or a code
// shaped as one of its slot (see kShapeMask); symbols then holds each cell's symbol
// byte (0xFF for "@@@@") where SymbolByteOf says, for the cells of the groups of four
// that have a slot in use (the others are only checked to be empty, and their bytes
// are zero).
bool ScanCodes(const ExperimentRecord& record, const CellPattern& pattern,
               unsigned char (&symbols)[kSymbolBytes]) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    const Words empty = {kEmptyWord, kEmptyWord, kEmptyWord, kEmptyWord};
    const Words mask = {kShapeMask, kShapeMask, kShapeMask, kShapeMask};
    const Words low = {0xFF, 0xFF, 0xFF, 0xFF};
    Words fits = ~Words{};
    Words other = {};
    Words packed[kSymbolChunks] = {};
#pragma GCC unroll 25
    for (int j = 0; j < kCellGroups; ++j) {
        const Words words = LoadCodeWords(bytes, j);
        if (!pattern.groupInUse[static_cast<std::size_t>(j)]) {
            other |= words ^ empty;
            continue;
        }
        const Words isEmpty = (Words)(words == empty);
        const Words isShaped =
            (Words)((words & mask) == pattern.shape[static_cast<std::size_t>(j)]);
        fits &= isEmpty | isShaped;
        const Words symbol = ((words >> 16) | isEmpty) & low;
        packed[j / 4] |= symbol << (8 * (j % 4));
    }
    std::memcpy(symbols, packed, sizeof packed);
    fits &= (Words)(other == Words{});
    return (fits[0] & fits[1] & fits[2] & fits[3]) == 0xFFFFFFFFu;
}

// Constants for the key of the symbol bytes: every byte in 0x80 to 0xFE, so that
// never equal to a symbol byte (below 0x80, or 0xFF) or to a padding zero, and no
// word of the bytes turns into zero when combined with one.
constexpr std::array<std::uint64_t, 2 * kSymbolBytes / 8> MakeSecrets() {
    std::array<std::uint64_t, 2 * kSymbolBytes / 8> secrets{};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t& secret : secrets) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        for (int b = 0; b < 8; ++b) {
            std::uint64_t byte = 0x80 | ((z >> (8 * b)) & 0x7F);
            if (byte == 0xFF)
                byte = 0xFE;
            secret |= byte << (8 * b);
        }
    }
    return secrets;
}
constexpr auto kSecrets = MakeSecrets();

// The key of a record whose every code fits its cell, from its symbol bytes in the
// chunks in use (the others hold only "@@@@" then): two lanes that each multiply the
// bytes eight by eight against constants of their own.
Key KeyOfSymbols(const unsigned char (&symbols)[kSymbolBytes], const CellPattern& pattern) {
    constexpr std::size_t half = kSymbolBytes / 8;
    std::uint64_t a = 0x243F6A8885A308D3ull;
    std::uint64_t b = 0x13198A2E03707344ull;
    for (std::size_t chunk = 0; chunk < kSymbolChunks; ++chunk) {
        if (!pattern.chunkInUse[chunk])
            continue;
        const std::size_t i = 2 * chunk;
        std::uint64_t words[2];
        std::memcpy(words, symbols + 16 * chunk, sizeof words);
        a += MultiplyFold(words[0] ^ kSecrets[i], words[1] ^ kSecrets[i + 1]);
        b += MultiplyFold(words[0] ^ kSecrets[half + i], words[1] ^ kSecrets[half + i + 1]);
    }
    return {Mix(a), Mix(b ^ RotateLeft(a, 29))};
}

// The four bytes of a code as a word, with every byte after its first zero byte made
// zero: two cells that read as the same code give the same word.
std::uint32_t CodeWord(const ExperimentCell& cell) {
    std::uint32_t word;
    std::memcpy(&word, cell.code, sizeof word);
    if (word == kEmptyWord)
        return word;
    std::uint32_t kept = 0;
    for (int b = 0; b < 4; ++b) {
        const std::uint32_t byte = (word >> (8 * b)) & 0xFFu;
        if (byte == 0)
            break;
        kept |= byte << (8 * b);
    }
    return kept;
}

// The key of any other record, from its code words: two chained 64-bit lanes. Such a
// record holds a code that does not fit its cell, so it never equals one keyed by
// KeyOfSymbols.
Key KeyOfCodeWords(const ExperimentRecord& record) {
    std::uint64_t a = 0x452821E638D01377ull;
    std::uint64_t b = 0xBE5466CF34E90C6Cull;
    for (int k = 0; k < kCells; k += 2) {
        const std::uint64_t word = static_cast<std::uint64_t>(CodeWord(record.cells[k])) |
                                   static_cast<std::uint64_t>(CodeWord(record.cells[k + 1])) << 32;
        a = RotateLeft((a ^ word) * 0x9E3779B97F4A7C15ull, 31);
        b = RotateLeft(b + word, 27) * 0xC2B2AE3D27D4EB4Full;
    }
    a = Mix(a);
    return {a, Mix(b ^ RotateLeft(a, 17))};
}

// The key of any record: ReadCodes's key without its counting.
Key KeyOf(const ExperimentRecord& record, const CellPattern& pattern) {
    alignas(16) unsigned char symbols[kSymbolBytes];
    bool fits = ScanCodes(record, pattern, symbols);
    for (std::size_t u = 0; fits && u < pattern.symbolByte.size(); ++u)
        fits = pattern.binOf[256 * u + symbols[pattern.symbolByte[u]]] != pattern.unfitBin;
    return fits ? KeyOfSymbols(symbols, pattern) : KeyOfCodeWords(record);
}

// ---------------------------------------------------------------------------------
// The descriptions of a set

// Descriptions by key, set and class, each with a number: open addressing in 8
// segments of 16-byte entries, each segment growing on its own, so that growing never
// holds two copies of the whole table. An entry keeps 96 bits of the key: the
// segment stands for 3, and the entry holds the second half and 29 bits of the first
// beside the set and the class. A large segment lies in memory of its own, in the
// operating system's large pages where it has them: the table is read at random, and
// small pages would make nearly every look-up a miss of the processor's page cache.
class DescriptionTable {
public:
    // A set and a class, in the three bits of an entry that hold them.
    static std::uint32_t Kind(SetKind set, Class cls) {
        return (set == SetKind::Training ? 0u : 4u) | ClassIndex(cls);
    }
    static constexpr std::uint32_t kNoKind = 7;

    DescriptionTable() {
        for (Segment& segment : m_segments)
            segment.Resize(kInitialSlots);
    }

    // Descriptions held.
    std::size_t Size() const {
        std::size_t size = 0;
        for (const Segment& segment : m_segments)
            size += segment.used;
        return size;
    }

    // Makes room for that many descriptions in all, so that the table need not grow
    // step by step while they come: every step copies a segment.
    // They fill seven tenths of it then.
    void Reserve(std::size_t descriptions) {
        const std::size_t size = (descriptions / m_segments.size() + 1) * 10 / 7 + 1;
        for (Segment& segment : m_segments)
            if (size > segment.size)
                segment.Resize(size);
    }

    void Prefetch(const Key& key) const {
        const Segment& segment = m_segments[SegmentOf(key)];
        __builtin_prefetch(&segment.slots[segment.Home(key.b)]);
    }

    struct Placed {
        std::uint32_t* number;  // the description's number, kept until the next Place
        bool made;              // true when the entry was new, with the number given
        std::uint32_t opposite; // the number of the same codes of the kind opposite, or 0
        std::uint32_t training; // with withTraining, the least number of the same codes
                                // in the training set, or 0
    };
    // The entry of the description of that kind, made with number (never 0) when
    // missing. When opposite is a kind, the number of the same codes of that kind
    // comes too.
    Placed Place(const Key& key, std::uint32_t kind, std::uint32_t number, std::uint32_t opposite,
                 bool withTraining) {
        Segment& segment = m_segments[SegmentOf(key)];
        if ((segment.used + 1) * 5 > segment.size * 4)
            segment.Resize(segment.size * 3 / 2);
        const std::uint32_t codes = Codes(key);
        Placed placed{nullptr, false, 0, 0};
        for (std::size_t at = segment.Home(key.b);; at = segment.Next(at)) {
            Entry& entry = segment.slots[at];
            if (entry.number == 0) {
                if (placed.number == nullptr) {
                    entry = {key.b, codes | kind, number};
                    ++segment.used;
                    placed.number = &entry.number;
                    placed.made = true;
                }
                return placed;
            }
            if (entry.high != key.b || (entry.low & ~7u) != codes)
                continue;
            const std::uint32_t entryKind = entry.low & 7u;
            if (entryKind == kind) {
                placed.number = &entry.number;
                if (!withTraining)
                    return placed;
            } else if (entryKind == opposite) {
                placed.opposite = entry.number;
            } else if (withTraining && entryKind < 4 &&
                       (placed.training == 0 || entry.number < placed.training)) {
                placed.training = entry.number;
            }
        }
    }

    // The number of the description of that kind, 0 when it has none.
    std::uint32_t Find(const Key& key, std::uint32_t kind) const {
        const Segment& segment = m_segments[SegmentOf(key)];
        const std::uint32_t low = Codes(key) | kind;
        for (std::size_t at = segment.Home(key.b);; at = segment.Next(at)) {
            const Entry& entry = segment.slots[at];
            if (entry.number == 0 || (entry.high == key.b && entry.low == low))
                return entry.number;
        }
    }

private:
    struct Entry {
        std::uint64_t high;   // the key's second half
        std::uint32_t low;    // 29 bits of the key's first half, the set and the class
        std::uint32_t number; // 0 for a free entry
    };
    static_assert(sizeof(Entry) == 16);

    // Zeroed entries; from the large page size on, mapped on their own and aligned to it.
    class Slots {
    public:
        static constexpr std::size_t kLargePage = std::size_t{2} << 20;

        Slots() = default;
        explicit Slots(std::size_t count) : m_bytes(count * sizeof(Entry)) {
            if (m_bytes < kLargePage) {
                m_small.reset(new Entry[count]());
                m_entries = m_small.get();
                return;
            }
            void* mapped = ::mmap(nullptr, m_bytes + kLargePage, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                throw std::bad_alloc();
            // Keep the aligned part alone.
            const auto start = reinterpret_cast<std::uintptr_t>(mapped);
            const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
            if (aligned > start)
                ::munmap(mapped, aligned - start);
            ::munmap(reinterpret_cast<void*>(aligned + m_bytes), start + kLargePage - aligned);
            m_entries = reinterpret_cast<Entry*>(aligned);
#ifdef MADV_HUGEPAGE
            ::madvise(m_entries, m_bytes, MADV_HUGEPAGE);
#endif
        }
        ~Slots() {
            Release();
        }
        Slots(const Slots&) = delete;
        Slots(Slots&& other) noexcept {
            *this = std::move(other);
        }
        Slots& operator=(Slots&& other) noexcept {
            Release();
            m_small = std::move(other.m_small);
            m_entries = std::exchange(other.m_entries, nullptr);
            m_bytes = std::exchange(other.m_bytes, 0);
            return *this;
        }
        Entry& operator[](std::size_t i) {
            return m_entries[i];
        }
        const Entry& operator[](std::size_t i) const {
            return m_entries[i];
        }

    private:
        void Release() {
            if (m_entries != nullptr && !m_small)
                ::munmap(m_entries, m_bytes);
            m_small.reset();
            m_entries = nullptr;
        }
        std::unique_ptr<Entry[]> m_small;
        Entry* m_entries = nullptr;
        std::size_t m_bytes = 0;
    };

    struct Segment {
        Slots slots;
        std::size_t size = 0;
        std::size_t used = 0;

        // The first entry to look at for a key's second half: its top 32 bits scaled
        // to the segment's size.
        std::size_t Home(std::uint64_t high) const {
            return static_cast<std::size_t>(((high >> 32) * size) >> 32);
        }
        std::size_t Next(std::size_t at) const { return at + 1 == size ? 0 : at + 1; }

        // A size of a large segment is rounded up to whole large pages, so that none
        // of it lies in small pages.
        void Resize(std::size_t newSize) {
            constexpr std::size_t kPerPage = Slots::kLargePage / sizeof(Entry);
            if (newSize >= kPerPage)
                newSize = (newSize + kPerPage - 1) / kPerPage * kPerPage;
            Slots old = std::exchange(slots, Slots(newSize));
            const std::size_t oldSize = std::exchange(size, newSize);
            for (std::size_t i = 0; i < oldSize && used > 0; ++i) {
                if (old[i].number == 0)
                    continue;
                std::size_t at = Home(old[i].high);
                while (slots[at].number != 0)
                    at = Next(at);
                slots[at] = old[i];
            }
        }
    };

    static constexpr int kSegmentBits = 3;
    static constexpr std::size_t kInitialSlots = 64;

    static std::size_t SegmentOf(const Key& key) {
        return static_cast<std::size_t>(key.a >> (64 - kSegmentBits));
    }
    static std::uint32_t Codes(const Key& key) {
        return static_cast<std::uint32_t>(key.a) & ~7u;
    }

    std::array<Segment, std::size_t{1} << kSegmentBits> m_segments;
};

// The codes of a description as the listing shows them, without the last comma.
std::string CodesText(const ExperimentRecord& record) {
    std::string text;
    for (const ExperimentCell& cell : record.cells) {
        if (IsEmptyCode(cell))
            continue;
        if (!text.empty())
            text += ',';
        text += CodeText(cell);
    }
    return text;
}

// Reads one set and adds what it holds to the report.
class SetReader {
public:
    // Training descriptions go into table first; the recognition set's join them and
    // are looked up among them.
    SetReader(SetReport& report, const CellPattern& pattern, const CodeDecoder& decoder,
              std::size_t limit, SetKind set, DescriptionTable& table)
        : m_report(report), m_pattern(pattern), m_decoder(decoder), m_limit(limit), m_set(set),
          m_table(table), m_binCount(pattern.unfitBin + 1u),
          m_counts(set == SetKind::Training ? 3 * m_binCount : m_binCount, 0) {}

    // False when the file exists and cannot be read to its end. laterRecords: how
    // many records the sets read after this one hold.
    bool Read(const std::string& path, std::int64_t laterRecords);
    // Gives each conflict the first lines of the class that came first, where the
    // description's group of duplicates was past the limit when the conflict was met
    // and its lines were not known: the set is read again up to the conflict's line.
    // False when it cannot be read.
    bool FillConflictLines(const std::string& path);
    // Adds the values counted to the report's parameters; parameterOf gives each
    // slot's place among them.
    void AddValueCounts(const std::array<int, kParameterSlots>& parameterOf) const;

private:
    static constexpr std::size_t kBlockRecords = 256;

    void ReadBlock(const ExperimentRecord* records, std::size_t count, std::uint32_t firstLine);
    Key ReadCodes(const ExperimentRecord& record, std::uint32_t line, Class cls);
    void ReportStaleCodes(const ExperimentRecord& record, std::uint32_t line,
                          std::uint64_t* counts);
    // The bins a record of class cls is counted in.
    std::uint64_t* CountsOf(Class cls) {
        return m_counts.data() + (m_set == SetKind::Training ? ClassIndex(cls) * m_binCount : 0);
    }
    // Puts the description into the table; the rest of what it means to the report
    // only when it is not new or its codes are known in another class or set.
    void AddDescription(const ExperimentRecord& record, const Key& key, Class cls,
                        std::uint32_t line) {
        const bool isTraining = m_set == SetKind::Training;
        const bool assessed = isTraining && cls != Assessment::Missing;
        const DescriptionTable::Placed placed = m_table.Place(
            key, DescriptionTable::Kind(m_set, cls), line,
            assessed ? DescriptionTable::Kind(m_set, Opposite(cls)) : DescriptionTable::kNoKind,
            !isTraining);
        if (!placed.made || placed.opposite != 0 || placed.training != 0)
            AddMet(record, key, cls, line, placed);
    }
    void AddMet(const ExperimentRecord& record, const Key& key, Class cls, std::uint32_t line,
                const DescriptionTable::Placed& placed);
    void AddLine(SetReport::Lines& lines, std::int64_t line) const {
        ++lines.total;
        if (lines.items.size() < m_limit)
            lines.items.push_back(line);
    }
    // How many lines hold the description so far.
    std::uint32_t CountOf(const Key& key, Class cls) const {
        const std::uint32_t repeated = m_repeats.Find(key, DescriptionTable::Kind(m_set, cls));
        return repeated != 0 ? repeated : 1;
    }
    // The lines of a description known so far: those of its listed group, or its first.
    SetReport::Lines LinesOf(const Key& key, Class cls, std::uint32_t first);
    SetReport::Duplicate* ListedGroup(const Key& key, Class cls);

    SetReport& m_report;
    const CellPattern& m_pattern;
    const CodeDecoder& m_decoder;
    std::size_t m_limit;
    SetKind m_set;
    // The first line of each description, and the number of lines of those that repeat.
    DescriptionTable& m_table;
    // Per slot in use and bin, the cells counted there (see CellPattern); for the
    // training set once per class, positive, negative and neither, m_binCount apart.
    std::size_t m_binCount;
    std::vector<std::uint64_t> m_counts;
    DescriptionTable m_repeats;
    // The places of the groups and conflicts the report lists, by description.
    std::map<std::pair<Key, Class>, std::size_t> m_groupOf;
    std::map<Key, std::size_t> m_conflictOf;
    // Conflicts whose lines of the earlier class are known only in part: the lines of
    // that class before line are to be read again.
    struct UnknownLines {
        std::size_t conflict;
        Key key;
        Class cls;
        std::uint32_t line;
    };
    std::vector<UnknownLines> m_unknownLines;
};

SetReport::Duplicate* SetReader::ListedGroup(const Key& key, Class cls) {
    const auto found = m_groupOf.find({key, cls});
    return found != m_groupOf.end() ? &m_report.duplicates.items[found->second] : nullptr;
}

SetReport::Lines SetReader::LinesOf(const Key& key, Class cls, std::uint32_t first) {
    if (const SetReport::Duplicate* group = ListedGroup(key, cls))
        return group->lines;
    SetReport::Lines lines;
    lines.items.push_back(first);
    lines.total = CountOf(key, cls);
    return lines;
}

// Counts the values into counts unless it is null.
void SetReader::ReportStaleCodes(const ExperimentRecord& record, std::uint32_t line,
                                 std::uint64_t* counts) {
    for (int k = 0; k < kCells; ++k) {
        const DecodedCode decoded = m_decoder.Decode(k, record.cells[k]);
        if (decoded.outcome == DecodedCode::Outcome::Empty)
            continue;
        if (decoded.outcome == DecodedCode::Outcome::Value) {
            if (counts != nullptr) {
                const auto used =
                    static_cast<std::size_t>(m_pattern.usedIndex[static_cast<std::size_t>(k)]);
                ++counts[kBinStride * used + static_cast<std::size_t>(decoded.value)];
            }
            continue;
        }
        if (static_cast<std::size_t>(m_report.staleCodes.total++) < m_limit)
            m_report.staleCodes.items.push_back(
                {m_set, line, k, CodeText(record.cells[k]), decoded.outcome});
    }
}

// Counts the values of the record's codes, reports those that do not fit, and
// returns the record's key.
Key SetReader::ReadCodes(const ExperimentRecord& record, std::uint32_t line, Class cls) {
    std::uint64_t* counts = CountsOf(cls);
    alignas(16) unsigned char symbols[kSymbolBytes];
    if (!ScanCodes(record, m_pattern, symbols)) {
        ReportStaleCodes(record, line, counts);
        return KeyOfCodeWords(record);
    }
    // Every cell is empty or shaped as a code of its slot: counted by its symbol byte.
    const std::uint16_t* binOf = m_pattern.binOf.data();
    const std::uint64_t unfit = counts[m_pattern.unfitBin];
#pragma GCC unroll 4
    for (const std::uint8_t at : m_pattern.symbolByte) {
        ++counts[binOf[symbols[at]]];
        binOf += 256;
    }
    if (counts[m_pattern.unfitBin] == unfit)
        return KeyOfSymbols(symbols, m_pattern);
    ReportStaleCodes(record, line, nullptr);
    return KeyOfCodeWords(record);
}

void SetReader::AddMet(const ExperimentRecord& record, const Key& key, Class cls,
                       std::uint32_t line, const DescriptionTable::Placed& placed) {
    const bool isTraining = m_set == SetKind::Training;
    const bool assessed = isTraining && cls != Assessment::Missing;
    const std::uint32_t first = *placed.number;
    std::uint32_t count = 1;
    if (!placed.made) {
        const DescriptionTable::Placed repeat = m_repeats.Place(
            key, DescriptionTable::Kind(m_set, cls), 2, DescriptionTable::kNoKind, false);
        if (!repeat.made && *repeat.number != 0xFFFFFFFFu)
            ++*repeat.number;
        count = *repeat.number;
    }

    if (count == 2) {
        if (static_cast<std::size_t>(m_report.duplicates.total++) < m_limit) {
            SetReport::Duplicate group{m_set, CodesText(record), cls, {}};
            AddLine(group.lines, first);
            AddLine(group.lines, line);
            m_groupOf[{key, cls}] = m_report.duplicates.items.size();
            m_report.duplicates.items.push_back(std::move(group));
        }
    } else if (count > 2) {
        if (SetReport::Duplicate* group = ListedGroup(key, cls))
            AddLine(group->lines, line);
    }

    if (assessed) {
        if (count == 1) {
            if (placed.opposite != 0 &&
                static_cast<std::size_t>(m_report.conflicts.total++) < m_limit) {
                SetReport::Conflict conflict{CodesText(record), {}, {}};
                SetReport::Lines& mine =
                    cls == Assessment::Positive ? conflict.positive : conflict.negative;
                SetReport::Lines& theirs =
                    cls == Assessment::Positive ? conflict.negative : conflict.positive;
                AddLine(mine, line);
                theirs = LinesOf(key, Opposite(cls), placed.opposite);
                if (theirs.items.size() < std::min<std::size_t>(m_limit, theirs.total))
                    m_unknownLines.push_back(
                        {m_report.conflicts.items.size(), key, Opposite(cls), line});
                m_conflictOf[key] = m_report.conflicts.items.size();
                m_report.conflicts.items.push_back(std::move(conflict));
            }
        } else {
            if (const auto found = m_conflictOf.find(key); found != m_conflictOf.end()) {
                SetReport::Conflict& conflict = m_report.conflicts.items[found->second];
                AddLine(cls == Assessment::Positive ? conflict.positive : conflict.negative, line);
            }
        }
    }

    if (!isTraining) {
        const std::uint32_t trainingLine = placed.training;
        if (trainingLine != 0 && static_cast<std::size_t>(m_report.known.total++) < m_limit)
            m_report.known.items.push_back({line, trainingLine, CodesText(record)});
    }
}

void SetReader::ReadBlock(const ExperimentRecord* records, std::size_t count,
                          std::uint32_t firstLine) {
    struct Read {
        Key key;
        Class cls;
    };
    std::array<Read, kBlockRecords> read;
    const bool isTraining = m_set == SetKind::Training;
    // First every record's codes; then the descriptions in the order of their lines,
    // each one's entry fetched a few records ahead (the table is far larger than the
    // processor's cache).
    for (std::size_t r = 0; r < count; ++r) {
        const ExperimentRecord& record = records[r];
        const auto line = static_cast<std::uint32_t>(firstLine + r);
        const Class cls = ClassOf(record);
        if (isTraining) {
            if (cls == Assessment::Positive) {
                ++m_report.positive;
            } else if (cls == Assessment::Negative) {
                ++m_report.negative;
            } else {
                ++m_report.neither;
                AddLine(m_report.damaged, line);
            }
        }
        read[r] = {ReadCodes(record, line, cls), cls};
    }
    constexpr std::size_t kAhead = 8;
    for (std::size_t r = 0; r < std::min(kAhead, count); ++r)
        m_table.Prefetch(read[r].key);
    for (std::size_t r = 0; r < count; ++r) {
        if (r + kAhead < count)
            m_table.Prefetch(read[r + kAhead].key);
        AddDescription(records[r], read[r].key, read[r].cls,
                       static_cast<std::uint32_t>(firstLine + r));
    }
}

// Reads size bytes, however many calls that takes; false when the file ends first or
// cannot be read.
bool ReadFully(int fd, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Closes the descriptor when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool SetReader::Read(const std::string& path, std::int64_t laterRecords) {
    SetReport::FileCounts& counts =
        m_set == SetKind::Training ? m_report.training : m_report.recognition;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT; // a missing file: nothing stored yet
    if (S_ISDIR(info.st_mode))
        return false;
    // O_NONBLOCK keeps a pipe from holding the open up; only a file is read.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    counts.exists = true;
    // What an import under way or interrupted added is no part of the set yet.
    const FinishedPart finished = FinishedPartOf(path, file.fd);
    counts.importUnfinished = finished.interrupted;
    counts.unfinishedBytes = finished.unfinishedBytes;
    counts.journalUnreadable = finished.unreadable;
    const std::int64_t size = finished.size;
    counts.records = size / kRecordSize;
    counts.strayBytes = size - counts.records * kRecordSize;
    ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // Blocks of a few hundred kilobytes: large enough that reading costs few calls,
    // small enough that the records are still in the processor's cache when read.
    std::unique_ptr<ExperimentRecord[]> block(new ExperimentRecord[kBlockRecords]);
    std::int64_t line = 0;
    while (line < counts.records) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(kBlockRecords, counts.records - line));
        if (!ReadFully(file.fd, block.get(), n * sizeof(ExperimentRecord)))
            return false;
        const std::size_t before = m_table.Size();
        ReadBlock(block.get(), n, static_cast<std::uint32_t>(line + 1));
        if (line == 0 && n < static_cast<std::size_t>(counts.records)) {
            // The share of distinct descriptions in the first block tells how many
            // there will be, in this set and the ones after it.
            const double share =
                static_cast<double>(m_table.Size() - before) / static_cast<double>(n);
            m_table.Reserve(before +
                            static_cast<std::size_t>(
                                share * static_cast<double>(counts.records + laterRecords)));
        }
        line += static_cast<std::int64_t>(n);
    }
    return true;
}

bool SetReader::FillConflictLines(const std::string& path) {
    if (m_unknownLines.empty())
        return true;
    std::uint32_t end = 0;
    std::map<std::pair<Key, Class>, std::vector<std::size_t>> wanted;
    for (std::size_t u = 0; u < m_unknownLines.size(); ++u) {
        end = std::max(end, m_unknownLines[u].line);
        wanted[{m_unknownLines[u].key, m_unknownLines[u].cls}].push_back(u);
    }
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0)
        return false;
    std::vector<std::vector<std::int64_t>> earlier(m_unknownLines.size());
    std::unique_ptr<ExperimentRecord[]> block(new ExperimentRecord[kBlockRecords]);
    for (std::uint32_t line = 1; line < end;) {
        const std::size_t n = std::min<std::size_t>(kBlockRecords, end - line);
        if (!ReadFully(file.fd, block.get(), n * sizeof(ExperimentRecord)))
            return false;
        for (std::size_t r = 0; r < n; ++r, ++line) {
            const auto found = wanted.find({KeyOf(block[r], m_pattern), ClassOf(block[r])});
            if (found == wanted.end())
                continue;
            for (const std::size_t u : found->second)
                if (line < m_unknownLines[u].line && earlier[u].size() < m_limit)
                    earlier[u].push_back(line);
        }
    }
    // The lines known so far are the first one, then those after the conflict's line.
    for (std::size_t u = 0; u < m_unknownLines.size(); ++u) {
        SetReport::Conflict& conflict = m_report.conflicts.items[m_unknownLines[u].conflict];
        std::vector<std::int64_t>& items = m_unknownLines[u].cls == Assessment::Positive
                                               ? conflict.positive.items
                                               : conflict.negative.items;
        earlier[u].insert(earlier[u].end(), items.begin() + 1, items.end());
        earlier[u].resize(std::min(earlier[u].size(), m_limit));
        items = std::move(earlier[u]);
    }
    return true;
}

void SetReader::AddValueCounts(const std::array<int, kParameterSlots>& parameterOf) const {
    for (std::size_t u = 0; u < m_pattern.slots.size(); ++u) {
        const int k = m_pattern.slots[u];
        SetReport::ParameterCounts& parameter =
            m_report.parameters[static_cast<std::size_t>(parameterOf[static_cast<std::size_t>(k)])];
        for (std::size_t v = 0; v < parameter.values.size(); ++v) {
            const std::size_t bin = kBinStride * u + v;
            auto counted = [&](Class cls) {
                return static_cast<std::int64_t>(m_counts[ClassIndex(cls) * m_binCount + bin]);
            };
            SetReport::ValueCount& value = parameter.values[v];
            if (m_set == SetKind::Training) {
                const std::int64_t positive = counted(Assessment::Positive);
                const std::int64_t negative = counted(Assessment::Negative);
                const std::int64_t n = positive + negative + counted(Assessment::Missing);
                parameter.positive += positive;
                value.positive += positive;
                parameter.negative += negative;
                value.negative += negative;
                parameter.training += n;
                value.training += n;
            } else {
                // The recognition set is counted as one class.
                const auto n = static_cast<std::int64_t>(m_counts[bin]);
                parameter.recognition += n;
                value.recognition += n;
            }
        }
    }
}

} // namespace

std::vector<std::array<std::uint64_t, 2>>
SetReportKeysForTesting(const ParameterTable& parameters,
                        const std::vector<ExperimentRecord>& records) {
    const CodeDecoder decoder(parameters);
    const CellPattern pattern(decoder);
    std::vector<std::array<std::uint64_t, 2>> keys;
    for (const ExperimentRecord& record : records) {
        const Key key = KeyOf(record, pattern);
        keys.push_back({key.a, key.b});
    }
    return keys;
}

SetReportResult MakeSetReport(const std::string& dscPath, const std::string& trnPath,
                              const std::string& expPath, std::size_t limit, SetReport& report) {
    report = SetReport();
    SetReportResult result;

    File dsc;
    ParameterTable parameters{};
    if (!dsc.Open(dscPath, OpenMode::Read) || !LoadParameterTable(dscPath, parameters)) {
        result.outcome = SetReportResult::Outcome::DescriptionUnreadable;
        return result;
    }
    const std::int64_t dscSize = dsc.Size();
    if (dscSize != kDescriptionFileSize)
        report.descriptionFileSize = dscSize;
    dsc.CloseAfterReading();

    const CodeDecoder decoder(parameters);
    const CellPattern pattern(decoder);
    std::array<int, kParameterSlots> parameterOf;
    parameterOf.fill(-1);
    for (int k = 0; k < kParameterSlots; ++k) {
        const ParameterRecord& record = parameters[static_cast<std::size_t>(k)];
        if (IsFreeSlot(record))
            continue;
        parameterOf[static_cast<std::size_t>(k)] = static_cast<int>(report.parameters.size());
        SetReport::ParameterCounts counts;
        counts.slot = k;
        counts.name = NameText(record);
        const std::vector<std::string> names = ValueNames(record);
        for (std::size_t v = 0; v < names.size(); ++v)
            counts.values.push_back({names[v], ValueCode(k, static_cast<int>(v))});
        report.parameters.push_back(std::move(counts));
    }

    DescriptionTable descriptions;
    SetReader training(report, pattern, decoder, limit, SetKind::Training, descriptions);
    // The recognition set's size, for the room that the training set's descriptions
    // leave for its own.
    struct stat expInfo {};
    const std::int64_t expRecords =
        ::stat(expPath.c_str(), &expInfo) == 0 && S_ISREG(expInfo.st_mode)
            ? static_cast<std::int64_t>(expInfo.st_size) / kRecordSize
            : 0;
    if (!training.Read(trnPath, expRecords) || !training.FillConflictLines(trnPath)) {
        result.outcome = SetReportResult::Outcome::TrainingUnreadable;
        return result;
    }
    training.AddValueCounts(parameterOf);
    SetReader recognition(report, pattern, decoder, limit, SetKind::Recognition, descriptions);
    if (!recognition.Read(expPath, 0)) {
        result.outcome = SetReportResult::Outcome::RecognitionUnreadable;
        return result;
    }
    recognition.AddValueCounts(parameterOf);

    // Groups in the order of their first lines, training first.
    std::stable_sort(report.duplicates.items.begin(), report.duplicates.items.end(),
                     [](const SetReport::Duplicate& a, const SetReport::Duplicate& b) {
                         return std::make_tuple(a.set, a.lines.items.front()) <
                                std::make_tuple(b.set, b.lines.items.front());
                     });
    return result;
}

void AddToSetReport(SetReport& report, const ParameterTable& parameters, SetKind set,
                    const ExperimentRecord& record, std::size_t limit) {
    const bool isTraining = set == SetKind::Training;
    SetReport::FileCounts& counts = isTraining ? report.training : report.recognition;
    counts.exists = true;
    const std::int64_t line = ++counts.records;
    const Class cls = ClassOf(record);
    if (isTraining) {
        if (cls == Assessment::Positive) {
            ++report.positive;
        } else if (cls == Assessment::Negative) {
            ++report.negative;
        } else {
            ++report.neither;
            ++report.damaged.total;
            if (report.damaged.items.size() < limit)
                report.damaged.items.push_back(line);
        }
    }

    // The stale codes of the training set come before those of the recognition set:
    // a training line goes after the training lines listed, and may push the last
    // recognition line out of the list.
    std::vector<SetReport::StaleCode>& stale = report.staleCodes.items;
    std::size_t at = stale.size();
    if (isTraining)
        at = static_cast<std::size_t>(std::find_if(stale.begin(), stale.end(),
                                                   [](const SetReport::StaleCode& code) {
                                                       return code.set == SetKind::Recognition;
                                                   }) -
                                      stale.begin());
    const CodeDecoder decoder(parameters);
    for (int k = 0; k < kCells; ++k) {
        const DecodedCode decoded = decoder.Decode(k, record.cells[k]);
        if (decoded.outcome == DecodedCode::Outcome::Empty)
            continue;
        if (decoded.outcome == DecodedCode::Outcome::Value) {
            for (SetReport::ParameterCounts& parameter : report.parameters) {
                if (parameter.slot != k)
                    continue;
                const auto v = static_cast<std::size_t>(decoded.value);
                if (v >= parameter.values.size())
                    break;
                SetReport::ValueCount& value = parameter.values[v];
                if (!isTraining) {
                    ++parameter.recognition;
                    ++value.recognition;
                    break;
                }
                ++parameter.training;
                ++value.training;
                if (cls == Assessment::Positive) {
                    ++parameter.positive;
                    ++value.positive;
                } else if (cls == Assessment::Negative) {
                    ++parameter.negative;
                    ++value.negative;
                }
                break;
            }
            continue;
        }
        ++report.staleCodes.total;
        if (at >= limit)
            continue;
        stale.insert(stale.begin() + static_cast<std::ptrdiff_t>(at++),
                     {set, line, k, CodeText(record.cells[k]), decoded.outcome});
        if (stale.size() > limit)
            stale.pop_back();
    }
}

} // namespace quillet
