#pragma once

#include "ExperimentRecord.h"
#include "ParameterValues.h"
#include "SetPaths.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet {

// A list cut at a limit: its first items and how many there are in all.
template <class T> struct CutList {
    std::vector<T> items;
    std::int64_t total = 0;
    std::int64_t More() const { return total - static_cast<std::int64_t>(items.size()); }
};

// What a description set holds, read from its three files. Line numbers count the
// records of a file from 1, as the listing shows them.
struct SetReport {
    struct FileCounts {
        bool exists = false;         // a missing file counts as one without records
        std::int64_t records = 0;    // whole records
        std::int64_t strayBytes = 0; // bytes after the last whole record
        // A journal beside the file says an import is under way or was interrupted:
        // the unfinishedBytes it added are not read (SetJournal.h, FinishedPartOf).
        bool importUnfinished = false;
        std::int64_t unfinishedBytes = 0;
        bool journalUnreadable = false; // a journal beside it that cannot be read
    };
    FileCounts training;
    FileCounts recognition;
    std::int64_t positive = 0;
    std::int64_t negative = 0;
    std::int64_t neither = 0; // training records with no positive or negative assessment
    // The description file's size when it is not that of 100 slots (-1 when it is).
    std::int64_t descriptionFileSize = -1;

    struct ValueCount {
        std::string name; // as the value is named for a person: YES, NO, [low, high)
        std::string code; // the value's code
        std::int64_t training = 0;
        std::int64_t recognition = 0;
        // The training descriptions among them assessed positive and negative.
        std::int64_t positive = 0;
        std::int64_t negative = 0;
        bool Used() const { return training != 0 || recognition != 0; }
    };
    // One used slot: how many descriptions of each set give it a value, and how many
    // give it each value; of the training set, how many of each class.
    struct ParameterCounts {
        int slot = 0;
        std::string name;
        std::int64_t training = 0;
        std::int64_t recognition = 0;
        std::int64_t positive = 0;
        std::int64_t negative = 0;
        std::vector<ValueCount> values;
    };
    std::vector<ParameterCounts> parameters;
    // The counts of the parameter in slot, or nullptr for a free slot.
    const ParameterCounts* ParameterOf(int slot) const {
        for (const ParameterCounts& parameter : parameters)
            if (parameter.slot == slot)
                return &parameter;
        return nullptr;
    }

    // Line numbers of one file, cut at the report's limit.
    using Lines = CutList<std::int64_t>;

    // Identical descriptions (the same codes and the same assessment) within one set.
    struct Duplicate {
        SetKind set = SetKind::Training;
        std::string codes; // the codes as the listing shows them, without the last comma
        Assessment assessment = Assessment::Missing;
        Lines lines;
    };
    CutList<Duplicate> duplicates;

    // The same codes stored as positive and as negative in the training set.
    struct Conflict {
        std::string codes;
        Lines positive;
        Lines negative;
    };
    CutList<Conflict> conflicts;

    // A recognition description whose codes are also those of a training description.
    struct Known {
        std::int64_t recognitionLine = 0;
        std::int64_t trainingLine = 0; // the first training line with those codes
        std::string codes;
    };
    CutList<Known> known;

    // A cell whose code names no slot in use or no value of its parameter.
    struct StaleCode {
        SetKind set = SetKind::Training;
        std::int64_t line = 0;
        int cell = 0;
        std::string code; // as stored, up to its zero byte
        DecodedCode::Outcome why = DecodedCode::Outcome::NoSuchValue;
    };
    CutList<StaleCode> staleCodes;

    // Training lines with neither assessment.
    Lines damaged;

    // No conflicts, no damaged records (nor cut-off ones), no stale codes, and no import
    // half done.
    bool Clean() const {
        return conflicts.total == 0 && neither == 0 && training.strayBytes == 0 &&
               recognition.strayBytes == 0 && staleCodes.total == 0 && !training.importUnfinished &&
               !recognition.importUnfinished;
    }
};

struct [[nodiscard]] SetReportResult {
    enum class Outcome {
        Done,
        DescriptionUnreadable, // the description file cannot be read
        TrainingUnreadable,    // the training set exists but cannot be read to its end
        RecognitionUnreadable, // the same for the recognition set
    };
    Outcome outcome = Outcome::Done;
    bool Done() const { return outcome == Outcome::Done; }
};

// Reads the description file and both sets, each once from start to end, and reports
// what they hold. Every list keeps its first limit items (groups their first limit
// lines) and counts the rest. Memory grows with the number of distinct descriptions,
// not with the size of the files: a description is known by 96 bits of a 128-bit key
// made from its codes (16 bytes with its first line), so two different descriptions
// pass for one with a chance far below one in 10^15 even for sets of millions.
SetReportResult MakeSetReport(const std::string& dscPath, const std::string& trnPath,
                              const std::string& expPath, std::size_t limit, SetReport& report);

// Brings a report that MakeSetReport made up to date with one record appended to one of
// the sets since, the description file unchanged: the files' counts, the classes, the
// values counted, the damaged records and the stale codes become what MakeSetReport
// would now give. The lists that compare descriptions with each other (duplicates,
// conflicts, descriptions also in the training set) stay as they were: they need the
// whole of both sets. parameters are those of the description file the report read.
void AddToSetReport(SetReport& report, const ParameterTable& parameters, SetKind set,
                    const ExperimentRecord& record, std::size_t limit);

// The 128-bit keys that MakeSetReport knows the records' descriptions by, against the
// description file's parameters: for tests that build sets whose keys crowd together
// in the report's table.
std::vector<std::array<std::uint64_t, 2>>
SetReportKeysForTesting(const ParameterTable& parameters,
                        const std::vector<ExperimentRecord>& records);

} // namespace quillet
