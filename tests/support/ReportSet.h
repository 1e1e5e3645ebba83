#pragma once

// A small description set that shows every item of the set report, built with the
// program's own record operations: a parameter edited and one deleted after entry
// leave stale codes behind.
//
// run1.dsc: 00 Heated (Yes/No); 01 Pressure, entered as four subranges of -5 to 5,
//           then edited to two; 02 Colour (Yes/No), deleted after entry.
// run1.trn: 1) 000,011 POSITIVE   2) 001 NEGATIVE   3) 000,011 POSITIVE
//           4) 000,011 NEGATIVE   5) 013 POSITIVE   6) 001 (no assessment)
//           7) 020 NEGATIVE       8) 001 NEGATIVE
// run1.exp: 1) 000,011   2) 010   3) 010   4) 001

#include "support/RecordFiles.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"

#include <string>

namespace quillet::test {

struct ReportSetPaths {
    std::string dsc;
    std::string trn;
    std::string exp;
};

// Builds the set in folder; false when one of the operations failed.
inline bool MakeReportSet(const std::string& folder, ReportSetPaths& paths) {
    paths = {folder + "/run1.dsc", folder + "/run1.trn", folder + "/run1.exp"};
    if (CreateEmptyDescriptionFile(NoHistory(), paths.dsc) != IoStatus::Ok)
        return false;
    if (StoreNewParameter(NoHistory(), paths.dsc,
                          StoredParameter(0, "Heated", 1, UNSET, UNSET, UNSET))
                .slot != 0 ||
        StoreNewParameter(NoHistory(), paths.dsc, StoredParameter(1, "Pressure", UNSET, 4, -5, 5))
                .slot != 1 ||
        StoreNewParameter(NoHistory(), paths.dsc,
                          StoredParameter(2, "Colour", 1, UNSET, UNSET, UNSET))
                .slot != 2)
        return false;

    const ExperimentRecord training[] = {
        MakeRecord({"000", "011"}, kPositive), MakeRecord({"001"}, kNegative),
        MakeRecord({"000", "011"}, kPositive), MakeRecord({"000", "011"}, kNegative),
        MakeRecord({"013"}, kPositive),        MakeRecord({"001"}, UNSET),
        MakeRecord({"020"}, kNegative),        MakeRecord({"001"}, kNegative),
    };
    for (const ExperimentRecord& record : training)
        if (AppendExperimentRecord(NoHistory(), paths.trn, record) != IoStatus::Ok)
            return false;
    const ExperimentRecord recognition[] = {
        MakeRecord({"000", "011"}),
        MakeRecord({"010"}),
        MakeRecord({"010"}),
        MakeRecord({"001"}),
    };
    for (const ExperimentRecord& record : recognition)
        if (AppendExperimentRecord(NoHistory(), paths.exp, record) != IoStatus::Ok)
            return false;

    // The edits after entry, as the parameter edit dialog and Delete write them.
    ParameterTable table{};
    if (!LoadParameterTable(paths.dsc, table))
        return false;
    table[1].subrangeCount = 2;
    ClearParameterSlot(table[2]);
    return WriteParameterSlot(NoHistory(), paths.dsc, 1, table[1]) == IoStatus::Ok &&
           WriteParameterSlot(NoHistory(), paths.dsc, 2, table[2]) == IoStatus::Ok;
}

} // namespace quillet::test
