/*
 * Builds the report on a description file and its two set files in one pass over the records, held
 * in memory. Each record's cells are decoded and counted per parameter and value, and its codes
 * become a key under which its line is filed. Repeats and contradictions are noted as they appear,
 * but written to the report after the pass, when their line lists are complete. The limit shortens
 * the lists of items, not their totals.
 */
#include "PlainSetReport.h"

#include "ExperimentRecord.h"
#include "File.h"
#include "SetJournal.h"
#include "ValueCoding.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

// The records of a set file, as far as it is finished; false when it cannot be read.
bool ReadSet(const std::string& path, SetReport::FileCounts& counts,
             std::vector<ExperimentRecord>& records) {
    struct stat info {};
    // A set file that does not exist is an empty set, not a failure: the result is true and
    // counts.exists keeps its value.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. The type is then
    // checked on the open descriptor, since the path may have come to name something else after
    // the stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (read) {
        counts.exists = true;
        const FinishedPart finished = FinishedPartOf(path, fd);
        counts.importUnfinished = finished.interrupted;
        counts.unfinishedBytes = finished.unfinishedBytes;
        counts.journalUnreadable = finished.unreadable;
        counts.records = finished.size / kRecordSize;
        counts.strayBytes = finished.size % kRecordSize;
        records.resize(static_cast<std::size_t>(counts.records));
        const auto bytes = static_cast<ssize_t>(counts.records * kRecordSize);
        // The bytes go straight into the structs, and a read that delivers fewer than asked counts
        // as a failure.
        read =
            bytes == 0 || ::pread(fd, records.data(), static_cast<std::size_t>(bytes), 0) == bytes;
    }
    ::close(fd);
    return read;
}

// The lines of one description, one class, one set.
struct Seen {
    std::vector<std::int64_t> lines;
    ExperimentRecord second{}; // the record of its second line
};

SetReport::Lines Cut(const std::vector<std::int64_t>& lines, std::size_t limit) {
    SetReport::Lines cut;
    cut.total = static_cast<std::int64_t>(lines.size());
    cut.items.assign(lines.begin(),
                     lines.begin() + static_cast<std::ptrdiff_t>(std::min(limit, lines.size())));
    return cut;
}

template <class T> void Add(CutList<T>& list, T item, std::size_t limit) {
    // The total rises for dropped items too. With a limit of 2, a third item makes it 3 and is not
    // kept.
    if (static_cast<std::size_t>(list.total++) < limit)
        list.items.push_back(std::move(item));
}

std::string CodesOf(const ExperimentRecord& record) {
    std::string codes;
    for (const ExperimentCell& cell : record.cells)
        if (!IsEmptyCode(cell))
            codes += (codes.empty() ? "" : ",") + CodeText(cell);
    return codes;
}

} // namespace

SetReportResult MakePlainSetReport(const std::string& dscPath, const std::string& trnPath,
                                   const std::string& expPath, std::size_t limit,
                                   SetReport& report) {
    using Outcome = SetReportResult::Outcome;
    // A return on a file that cannot be read leaves the report partly filled.
    report = SetReport();
    File dsc;
    ParameterTable parameters{};
    if (!dsc.Open(dscPath, OpenMode::Read) || !LoadParameterTable(dscPath, parameters))
        return {Outcome::DescriptionUnreadable};
    // A file of the wrong size is still reported on; slots past its end are read as free.
    if (dsc.Size() != kDescriptionFileSize)
        report.descriptionFileSize = dsc.Size();
    const CodeDecoder decoder(parameters);
    std::map<int, std::size_t> parameterOf;
    for (int k = 0; k < kParameterSlots; ++k) {
        const ParameterRecord& record = parameters[static_cast<std::size_t>(k)];
        if (IsFreeSlot(record))
            continue;
        // Free slots are skipped, so a slot's number is not its place in the report: with only
        // slots 0 and 3 in use, slot 3 is at index 1.
        parameterOf[k] = report.parameters.size();
        report.parameters.push_back({k, NameText(record), 0, 0, 0, 0, {}});
        const std::vector<std::string> names = ValueNames(record);
        for (std::size_t v = 0; v < names.size(); ++v)
            report.parameters.back().values.push_back(
                {names[v], ValueCode(k, static_cast<int>(v))});
    }

    // A description is its set, its class and its codes: each cell's text padded to
    // four bytes. The groups and conflicts come in the order of the line that made them.
    using Codes = std::string;
    std::map<std::tuple<SetKind, int, Codes>, Seen> seen;
    std::vector<std::tuple<SetKind, int, Codes>> groups;
    std::vector<std::pair<Codes, ExperimentRecord>> conflicts;
    std::map<Codes, std::int64_t> firstTrainingLine;
    // Training has to come first: recognition records are looked up in firstTrainingLine, which
    // must be complete by then.
    for (const SetKind set : {SetKind::Training, SetKind::Recognition}) {
        const bool training = set == SetKind::Training;
        std::vector<ExperimentRecord> records;
        if (!ReadSet(training ? trnPath : expPath, training ? report.training : report.recognition,
                     records))
            return {training ? Outcome::TrainingUnreadable : Outcome::RecognitionUnreadable};
        for (std::size_t r = 0; r < records.size(); ++r) {
            const ExperimentRecord& record = records[r];
            const auto line = static_cast<std::int64_t>(r + 1);
            const std::int32_t assessment = record.cells[0].assessment;
            // The class is taken from the first cell alone. The code below relies on its numbers:
            // 0 is positive, 1 negative and 2 neither, and 1 - cls is the opposite class.
            const int cls = static_cast<int>(AssessmentOf(assessment));
            if (training) {
                ++(cls == 0 ? report.positive : cls == 1 ? report.negative : report.neither);
                if (cls == 2)
                    Add(report.damaged, line, limit);
            }
            Codes codes;
            for (int k = 0; k < kCells; ++k) {
                const ExperimentCell& cell = record.cells[k];
                const std::string text = CodeText(cell);
                // The fixed width keeps the texts of neighbouring cells from running together into
                // the key of another description.
                codes += text + std::string(4 - text.size(), '\0');
                const DecodedCode decoded = decoder.Decode(k, cell);
                if (decoded.outcome == DecodedCode::Outcome::Value) {
                    // Both look-ups hold for a Value: its slot is not free, so it is in
                    // parameterOf, and its index is below the number of names, which come from the
                    // same Stored list as the decoder's counts.
                    SetReport::ParameterCounts& parameter = report.parameters[parameterOf.at(k)];
                    SetReport::ValueCount& value =
                        parameter.values[static_cast<std::size_t>(decoded.value)];
                    ++(training ? parameter.training : parameter.recognition);
                    ++(training ? value.training : value.recognition);
                    if (training && cls < 2) {
                        ++(cls == 0 ? parameter.positive : parameter.negative);
                        ++(cls == 0 ? value.positive : value.negative);
                    }
                } else if (decoded.outcome != DecodedCode::Outcome::Empty) {
                    Add(report.staleCodes, {set, line, k, text, decoded.outcome}, limit);
                }
            }
            Seen& mine = seen[{set, cls, codes}];
            mine.lines.push_back(line);
            // Testing for exactly two enters a group once, however many lines follow.
            if (mine.lines.size() == 2) {
                mine.second = record;
                groups.emplace_back(set, cls, codes);
            }
            if (training && cls < 2 && mine.lines.size() == 1 &&
                seen.count({set, 1 - cls, codes}) != 0)
                conflicts.emplace_back(codes, record);
            if (training && !firstTrainingLine.count(codes))
                firstTrainingLine[codes] = line;
            if (!training && firstTrainingLine.count(codes))
                Add(report.known, {line, firstTrainingLine[codes], CodesOf(record)}, limit);
        }
    }
    for (const auto& group : groups) {
        const Seen& lines = seen[group];
        Add(report.duplicates,
            {std::get<0>(group), CodesOf(lines.second),
             AssessmentOf(lines.second.cells[0].assessment), Cut(lines.lines, limit)},
            limit);
    }
    // The limit has already kept the groups whose second line came earliest; only these are put in
    // order of set and first line. front() is valid because a group is kept only when the limit is
    // at least 1, and then its line list is not empty.
    std::stable_sort(report.duplicates.items.begin(), report.duplicates.items.end(),
                     [](const SetReport::Duplicate& a, const SetReport::Duplicate& b) {
                         return std::make_tuple(a.set, a.lines.items.front()) <
                                std::make_tuple(b.set, b.lines.items.front());
                     });
    // Both classes were seen for these codes, so both look-ups find their lines, including those
    // read after the conflict was noted.
    for (const auto& [codes, record] : conflicts)
        Add(report.conflicts,
            {CodesOf(record), Cut(seen[{SetKind::Training, 0, codes}].lines, limit),
             Cut(seen[{SetKind::Training, 1, codes}].lines, limit)},
            limit);
    return {};
}

} // namespace quillet
