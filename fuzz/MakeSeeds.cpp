// Writes the generated part of the seed corpus: small description and experiment files
// of every shape the program writes, and a few it does not.
//   quillet_fuzz_seeds FOLDER   writes FOLDER/description_file/*, FOLDER/experiment_file/*
//                               and FOLDER/set_report/*

#include "SetReportInput.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "records/ValueCoding.h"
#include "support/RecordFiles.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace quillet;
namespace fs = std::filesystem;

using test::BytesOf;
using test::StoredParameter;
using test::WriteFileBytes;

// A description file with each used slot where its label puts it, the others free.
std::string Description(const std::vector<ParameterRecord>& used) {
    std::string bytes;
    for (int k = 0; k < kParameterSlots; ++k) {
        ParameterRecord slot = FreeSlot(k);
        // Records find their slot by the two label characters, not by their place in the list. If
        // two share a label the later one wins, and one whose label fits no slot is left out.
        for (const auto& record : used)
            if (std::memcmp(record.label, slot.label, 2) == 0)
                slot = record;
        bytes += BytesOf(slot);
    }
    return bytes;
}

// Only the first four cells get a code; the others keep what ResetExperimentRecord put there. A
// count of 0 gives an empty string.
std::string Experiment(int count, bool training) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        ExperimentRecord record;
        ResetExperimentRecord(record);
        for (int k = 0; k < 4; ++k) {
            // The values shift by one per record, so neighbours differ: record 0 holds values 0,
            // 1, 2, 3 in cells 0 to 3, record 1 holds 1, 2, 3, 0.
            const std::string code = ValueCode(k, (i + k) % 4);
            // The extra byte is the closing zero, so the cell's code needs room for the text plus
            // one.
            std::memcpy(record.cells[k].code, code.c_str(), code.size() + 1);
        }
        if (training)
            record.cells[0].assessment = i % 2 == 0 ? kPositive : kNegative;
        bytes += BytesOf(record);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillet_fuzz_seeds FOLDER\n";
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path dsc = root / "description_file";
    const fs::path exp = root / "experiment_file";
    fs::create_directories(dsc);
    fs::create_directories(exp);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    WriteFileBytes(dsc / "free", Description({}));
    // The third argument marks a Yes/No parameter, the next three give the subrange count and the
    // bounds. "Both" sets the two kinds at once, "Neither" sets none.
    WriteFileBytes(dsc / "kinds",
                   Description({StoredParameter(0, "Colour", 1, UNSET, UNSET, UNSET),
                                StoredParameter(1, "Size", UNSET, 4, 0, 100),
                                StoredParameter(2, "Temperature", UNSET, 50, -25, 25),
                                StoredParameter(5, "Both", 1, 3, 1, 7),
                                StoredParameter(9, "Neither", UNSET, UNSET, UNSET, UNSET)}));
    // Counts and bounds that subrange arithmetic has to survive: the largest 32-bit count, a
    // negative count, a bound that is no number, and an infinite span.
    WriteFileBytes(dsc / "extremes",
                   Description({StoredParameter(0, "Huge", UNSET, 2147483647, 0, 1),
                                StoredParameter(1, "Negative", UNSET, -4, 0, 1),
                                StoredParameter(2, "NaN", UNSET, 3, nan, 1),
                                StoredParameter(3, "Infinite", UNSET, 3, -inf, inf)}));
    WriteFileBytes(
        dsc / "short",
        Description({StoredParameter(0, "Colour", 1, UNSET, UNSET, UNSET)}).substr(0, 700));

    WriteFileBytes(exp / "empty", "");
    WriteFileBytes(exp / "recognition", Experiment(3, false));
    WriteFileBytes(exp / "training", Experiment(4, true));
    // The 100 extra bytes follow the last whole record, so a reader meets a tail that belongs to
    // neither record.
    WriteFileBytes(exp / "stray-bytes", Experiment(2, false) + std::string(100, 'x'));

    // Set reports: duplicates, a conflict, known and stale descriptions; and a conflict
    // whose first class repeated after the list of duplicates was full.
    using exercise::SetReportInput;
    using test::MakeRecord;
    using test::RecordsBytes;
    const fs::path report = root / "set_report";
    fs::create_directories(report);
    // A code is a two-digit label and a value symbol. "179" asks for a value beyond the three of
    // parameter 17, and "180" names a parameter that SetReportDescription leaves free. "cut"
    // counts towards the stored training length, so the recognition set still starts at its own
    // first record.
    WriteFileBytes(
        report / "set",
        SetReportInput::Bytes(
            2,
            RecordsBytes(
                {MakeRecord({"000", "011"}, kPositive), MakeRecord({"001", "02A"}, kNegative),
                 MakeRecord({"000", "011"}, kPositive), MakeRecord({"000", "011"}, kNegative),
                 MakeRecord({"013", "172"}, kPositive), MakeRecord({"001"}),
                 MakeRecord({"020", "179"}, kNegative)}) +
                "cut",
            RecordsBytes({MakeRecord({"000", "011"}), MakeRecord({"001", "02A"}),
                          MakeRecord({"001", "02A"}), MakeRecord({"180"})})));
    std::vector<ExperimentRecord> conflict;
    // The order matters. With a limit of 2, the repeats of "010" and "011" fill the list before
    // "012" repeats; the negative "012" added last then makes the conflict.
    for (const char* code : {"010", "010", "011", "011", "012", "012", "012"})
        conflict.push_back(MakeRecord({code}, kPositive));
    conflict.push_back(MakeRecord({"012"}, kNegative));
    WriteFileBytes(report / "conflict-past-the-limit",
                   SetReportInput::Bytes(2, RecordsBytes(conflict), ""));
    return 0;
}
