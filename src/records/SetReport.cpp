#include "SetReport.h"

#include "ExperimentRecord.h"
#include "File.h"
#include "ValueCoding.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace quillet {

namespace {

// What a description is known by: a digest of its codes, and the class of its assessment.
struct Digest {
    std::uint32_t h[3];
    bool operator==(const Digest& other) const {
        return h[0] == other.h[0] && h[1] == other.h[1] && h[2] == other.h[2];
    }
    bool operator<(const Digest& other) const {
        return std::tie(h[0], h[1], h[2]) < std::tie(other.h[0], other.h[1], other.h[2]);
    }
};

enum Class : std::uint32_t { kClassPositive = 0, kClassNegative = 1, kClassNeither = 2 };

Class ClassOf(const ExperimentRecord& record) {
    const std::int32_t assessment = record.cells[0].assessment;
    return assessment == kPositive   ? kClassPositive
           : assessment == kNegative ? kClassNegative
                                     : kClassNeither;
}

constexpr std::uint32_t kEmptyWord = 0x40404040u; // "@@@@"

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

// Two independent 64-bit lanes over the 100 code words, two words at a time.
Digest DigestOf(const ExperimentRecord& record) {
    std::uint64_t a = 0x243F6A8885A308D3ull;
    std::uint64_t b = 0x13198A2E03707344ull;
    for (int k = 0; k < kCells; k += 2) {
        const std::uint64_t word = static_cast<std::uint64_t>(CodeWord(record.cells[k])) |
                                   static_cast<std::uint64_t>(CodeWord(record.cells[k + 1])) << 32;
        a = RotateLeft((a ^ word) * 0x9E3779B97F4A7C15ull, 31);
        b = RotateLeft(b + word, 27) * 0xC2B2AE3D27D4EB4Full;
    }
    a = Mix(a);
    b = Mix(b ^ RotateLeft(a, 17));
    return {{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
             static_cast<std::uint32_t>(b)}};
}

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

// Descriptions of one set by digest and class: the first line of each and how many
// lines hold it. Open addressing in one array of 20-byte entries, so that a set of a
// million different descriptions takes some 40 MB.
class DescriptionTable {
public:
    struct Entry {
        std::uint32_t h[3];
        std::uint32_t first;      // 0 for a free entry: lines count from 1
        std::uint32_t countClass; // the class in the top two bits, the count below
        Class GetClass() const { return static_cast<Class>(countClass >> 30); }
        std::uint32_t Count() const { return countClass & kCountMask; }
        void AddOne() {
            if (Count() < kCountMask)
                ++countClass;
        }
    };
    static constexpr std::uint32_t kCountMask = (1u << 30) - 1;

    DescriptionTable() : m_entries(kInitialSize) {}

    Entry* Find(const Digest& digest, Class cls) {
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t at = Home(digest, cls) & mask;; at = (at + 1) & mask) {
            Entry& entry = m_entries[at];
            if (entry.first == 0)
                return nullptr;
            if (Matches(entry, digest, cls))
                return &entry;
        }
    }

    // The entry of the description; a new one has the line as its first and a count of 0.
    Entry& Insert(const Digest& digest, Class cls, std::uint32_t line) {
        if ((m_used + 1) * 4 > m_entries.size() * 3)
            Grow();
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t at = Home(digest, cls) & mask;; at = (at + 1) & mask) {
            Entry& entry = m_entries[at];
            if (entry.first == 0) {
                entry = {{digest.h[0], digest.h[1], digest.h[2]}, line, cls << 30};
                ++m_used;
                return entry;
            }
            if (Matches(entry, digest, cls))
                return entry;
        }
    }

    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    static constexpr std::size_t kInitialSize = 1024;

    static std::size_t Home(const Digest& digest, Class cls) {
        return (static_cast<std::size_t>(digest.h[1]) << 32 | digest.h[0]) ^
               (static_cast<std::size_t>(cls) * 0x9E3779B97F4A7C15ull);
    }
    static bool Matches(const Entry& entry, const Digest& digest, Class cls) {
        return entry.h[0] == digest.h[0] && entry.h[1] == digest.h[1] &&
               entry.h[2] == digest.h[2] && entry.GetClass() == cls;
    }
    void Grow() {
        std::vector<Entry> old(m_entries.size() * 2);
        old.swap(m_entries);
        const std::size_t mask = m_entries.size() - 1;
        for (const Entry& entry : old) {
            if (entry.first == 0)
                continue;
            const Digest digest{{entry.h[0], entry.h[1], entry.h[2]}};
            std::size_t at = Home(digest, entry.GetClass()) & mask;
            while (m_entries[at].first != 0)
                at = (at + 1) & mask;
            m_entries[at] = entry;
        }
    }

    std::vector<Entry> m_entries;
    std::size_t m_used = 0;
};

static_assert(sizeof(DescriptionTable::Entry) == 20);

// The training descriptions by digest alone, with the first line of each, once the
// training set has been read.
struct KnownDescription {
    Digest digest;
    std::uint32_t first;
    bool operator<(const KnownDescription& other) const {
        return std::tie(digest, first) < std::tie(other.digest, other.first);
    }
};

std::uint64_t GroupKey(const Digest& digest, Class cls) {
    return (static_cast<std::uint64_t>(digest.h[0]) << 32 | digest.h[1]) ^ cls;
}

// Reads one set and adds what it holds to the report.
class SetReader {
public:
    SetReader(SetReport& report, const CodeDecoder& decoder, std::size_t limit,
              const std::array<int, kParameterSlots>& parameterOf)
        : m_report(report), m_decoder(decoder), m_limit(limit), m_parameterOf(parameterOf) {}

    // False when the file exists and cannot be read to its end.
    bool Read(const std::string& path, StoredSet set,
              const std::vector<KnownDescription>* training);
    // The training descriptions by digest, for the recognition set; the table is let go.
    std::vector<KnownDescription> TakeKnown();

private:
    void AddRecord(const ExperimentRecord& record, std::uint32_t line,
                   const std::vector<KnownDescription>* training);
    void AddLine(SetReport::Lines& lines, std::int64_t line) const {
        ++lines.total;
        if (lines.items.size() < m_limit)
            lines.items.push_back(line);
    }
    // The lines of a description known so far: those of its tracked group, or its first.
    SetReport::Lines LinesOf(const DescriptionTable::Entry& entry, Class cls) const;

    SetReport& m_report;
    const CodeDecoder& m_decoder;
    std::size_t m_limit;
    const std::array<int, kParameterSlots>& m_parameterOf;
    StoredSet m_set = StoredSet::Training;
    DescriptionTable m_table;
    // The groups and conflicts the report lists, by description.
    std::map<std::uint64_t, std::vector<std::size_t>> m_groupOf;
    std::map<std::uint64_t, std::vector<std::size_t>> m_conflictOf;
    std::vector<Digest> m_groupDigest;
    std::vector<Class> m_groupClass;
    std::vector<Digest> m_conflictDigest;
};

SetReport::Lines SetReader::LinesOf(const DescriptionTable::Entry& entry, Class cls) const {
    const Digest digest{{entry.h[0], entry.h[1], entry.h[2]}};
    const auto found = m_groupOf.find(GroupKey(digest, cls));
    if (found != m_groupOf.end())
        for (std::size_t g : found->second)
            if (m_groupDigest[g] == digest && m_groupClass[g] == cls)
                return m_report.duplicates.items[g].lines;
    SetReport::Lines lines;
    lines.items.push_back(entry.first);
    lines.total = entry.Count();
    return lines;
}

void SetReader::AddRecord(const ExperimentRecord& record, std::uint32_t line,
                          const std::vector<KnownDescription>* training) {
    const bool isTraining = m_set == StoredSet::Training;
    const Class cls = ClassOf(record);
    if (isTraining) {
        if (cls == kClassPositive) {
            ++m_report.positive;
        } else if (cls == kClassNegative) {
            ++m_report.negative;
        } else {
            ++m_report.neither;
            AddLine(m_report.damaged, line);
        }
    }

    for (int k = 0; k < kCells; ++k) {
        const DecodedCode decoded = m_decoder.Decode(k, record.cells[k]);
        if (decoded.outcome == DecodedCode::Outcome::Empty)
            continue;
        if (decoded.outcome == DecodedCode::Outcome::Value) {
            SetReport::ParameterCounts& parameter = m_report.parameters[static_cast<std::size_t>(
                m_parameterOf[static_cast<std::size_t>(k)])];
            SetReport::ValueCount& value =
                parameter.values[static_cast<std::size_t>(decoded.value)];
            if (isTraining) {
                ++parameter.training;
                ++value.training;
            } else {
                ++parameter.recognition;
                ++value.recognition;
            }
            continue;
        }
        if (static_cast<std::size_t>(m_report.staleCodes.total++) < m_limit)
            m_report.staleCodes.items.push_back(
                {m_set, line, k, CodeText(record.cells[k]), decoded.outcome});
    }

    const Digest digest = DigestOf(record);
    DescriptionTable::Entry& entry = m_table.Insert(digest, cls, line);
    entry.AddOne();
    const std::uint32_t count = entry.Count();
    if (count == 2) {
        if (static_cast<std::size_t>(m_report.duplicates.total++) < m_limit) {
            SetReport::Duplicate group{m_set, CodesText(record), record.cells[0].assessment, {}};
            AddLine(group.lines, entry.first);
            AddLine(group.lines, line);
            m_groupOf[GroupKey(digest, cls)].push_back(m_report.duplicates.items.size());
            m_groupDigest.push_back(digest);
            m_groupClass.push_back(cls);
            m_report.duplicates.items.push_back(std::move(group));
        }
    } else if (count > 2) {
        const auto found = m_groupOf.find(GroupKey(digest, cls));
        if (found != m_groupOf.end())
            for (std::size_t g : found->second)
                if (m_groupDigest[g] == digest && m_groupClass[g] == cls)
                    AddLine(m_report.duplicates.items[g].lines, line);
    }

    if (isTraining && cls != kClassNeither) {
        const Class other = cls == kClassPositive ? kClassNegative : kClassPositive;
        const std::uint64_t key = GroupKey(digest, kClassPositive);
        if (count == 1) {
            const DescriptionTable::Entry* opposite = m_table.Find(digest, other);
            if (opposite != nullptr &&
                static_cast<std::size_t>(m_report.conflicts.total++) < m_limit) {
                SetReport::Conflict conflict{CodesText(record), {}, {}};
                SetReport::Lines& mine =
                    cls == kClassPositive ? conflict.positive : conflict.negative;
                SetReport::Lines& theirs =
                    cls == kClassPositive ? conflict.negative : conflict.positive;
                AddLine(mine, line);
                theirs = LinesOf(*opposite, other);
                m_conflictOf[key].push_back(m_report.conflicts.items.size());
                m_conflictDigest.push_back(digest);
                m_report.conflicts.items.push_back(std::move(conflict));
            }
        } else {
            const auto found = m_conflictOf.find(key);
            if (found != m_conflictOf.end())
                for (std::size_t c : found->second)
                    if (m_conflictDigest[c] == digest) {
                        SetReport::Conflict& conflict = m_report.conflicts.items[c];
                        AddLine(cls == kClassPositive ? conflict.positive : conflict.negative,
                                line);
                    }
        }
    }

    if (training != nullptr) {
        const auto found =
            std::lower_bound(training->begin(), training->end(), KnownDescription{digest, 0});
        if (found != training->end() && found->digest == digest &&
            static_cast<std::size_t>(m_report.known.total++) < m_limit)
            m_report.known.items.push_back({line, found->first, CodesText(record)});
    }
}

bool SetReader::Read(const std::string& path, StoredSet set,
                     const std::vector<KnownDescription>* training) {
    m_set = set;
    SetReport::FileCounts& counts =
        set == StoredSet::Training ? m_report.training : m_report.recognition;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT; // a missing file: nothing stored yet
    File file;
    if (S_ISDIR(info.st_mode) || !file.Open(path, OpenMode::Read))
        return false;
    counts.exists = true;
    const std::int64_t size = file.Size();
    if (size < 0)
        return false;
    counts.records = size / kRecordSize;
    counts.strayBytes = size - counts.records * kRecordSize;
    if (!file.Seek(0))
        return false;

    constexpr std::size_t kBlockRecords = 1024;
    std::unique_ptr<ExperimentRecord[]> block(new ExperimentRecord[kBlockRecords]);
    std::int64_t line = 0;
    while (line < counts.records) {
        const auto n =
            static_cast<std::size_t>(std::min<std::int64_t>(kBlockRecords, counts.records - line));
        if (file.Read(block.get(), n * sizeof(ExperimentRecord)) != n * sizeof(ExperimentRecord))
            return false;
        for (std::size_t r = 0; r < n; ++r)
            AddRecord(block[r], static_cast<std::uint32_t>(++line), training);
    }
    return true;
}

std::vector<KnownDescription> SetReader::TakeKnown() {
    std::vector<KnownDescription> known;
    std::size_t used = 0;
    for (const DescriptionTable::Entry& entry : m_table.Entries())
        used += entry.first != 0 ? 1 : 0;
    known.reserve(used);
    for (const DescriptionTable::Entry& entry : m_table.Entries())
        if (entry.first != 0)
            known.push_back({{{entry.h[0], entry.h[1], entry.h[2]}}, entry.first});
    m_table = DescriptionTable();
    std::sort(known.begin(), known.end());
    return known;
}

} // namespace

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
    dsc.Close();

    const CodeDecoder decoder(parameters);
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
            counts.values.push_back({names[v], ValueCode(k, static_cast<int>(v)), 0, 0});
        report.parameters.push_back(std::move(counts));
    }

    std::vector<KnownDescription> known;
    {
        SetReader training(report, decoder, limit, parameterOf);
        if (!training.Read(trnPath, StoredSet::Training, nullptr)) {
            result.outcome = SetReportResult::Outcome::TrainingUnreadable;
            return result;
        }
        known = training.TakeKnown();
    }
    SetReader recognition(report, decoder, limit, parameterOf);
    if (!recognition.Read(expPath, StoredSet::Recognition, &known)) {
        result.outcome = SetReportResult::Outcome::RecognitionUnreadable;
        return result;
    }

    // Groups in the order of their first lines, training first.
    std::stable_sort(report.duplicates.items.begin(), report.duplicates.items.end(),
                     [](const SetReport::Duplicate& a, const SetReport::Duplicate& b) {
                         return std::make_tuple(a.set, a.lines.items.front()) <
                                std::make_tuple(b.set, b.lines.items.front());
                     });
    return result;
}

} // namespace quillet
