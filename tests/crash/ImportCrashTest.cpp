#include "CrashHarness.h"

#include "support/RecordFiles.h"

#include "records/SetJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace quillet::crash {
namespace {

namespace fs = std::filesystem;
using test::MakeRecord;
using test::RecordsBytes;
using test::WriteFileBytes;

constexpr int kStored = 20000;
constexpr int kRows = 20000;

std::string Repeated(const ExperimentRecord& record, int count) {
    return RecordsBytes(std::vector<ExperimentRecord>(static_cast<std::size_t>(count), record));
}

// The training set holds 20,000 records of Heated YES, positive; the table adds 20,000
// of Heated NO, negative.
const std::string& Stored() {
    static const std::string bytes = Repeated(MakeRecord({"000"}, kPositive), kStored);
    return bytes;
}
const std::string& Imported() {
    static const std::string bytes = Repeated(MakeRecord({"001"}, kNegative), kRows);
    return bytes;
}

// The set as it may stand when no import is under way: before or after the import, or
// after two.
bool Whole(const std::string& bytes, int imports) {
    if (bytes.size() != Stored().size() + static_cast<std::size_t>(imports) * Imported().size() ||
        bytes.compare(0, Stored().size(), Stored()) != 0)
        return false;
    for (int i = 0; i < imports; ++i)
        if (bytes.compare(Stored().size() + static_cast<std::size_t>(i) * Imported().size(),
                          Imported().size(), Imported()) != 0)
            return false;
    return true;
}

TEST(Crash, AnImportKilledAtAnyMomentAddsAllItsRowsOrNone) {
    CrashCase c;
    c.prepare = [](const std::string& folder) {
        WriteFileBytes(folder + "/run1.dsc", test::DescriptionFileBytes({test::StoredParameter(
                                                 0, "Heated", 1, UNSET, UNSET, UNSET)}));
        WriteFileBytes(folder + "/run1.trn", Stored());
        std::string table = "Heated,assessment\n";
        for (int i = 0; i < kRows; ++i)
            table += "no,negative\n";
        WriteFileBytes(folder + "/table.csv", table);
    };
    c.command = [](const std::string&) {
        return Command{{QUILLET_IMPORT_EXECUTABLE, "run1.dsc", "table.csv"}, {}};
    };
    c.check = [](const std::string& folder, bool killed, std::vector<std::string>& findings) {
        const std::string trn = folder + "/run1.trn";
        const bool journal = fs::exists(JournalPath(trn));
        const std::string bytes = ReadWholeFile(trn);
        // Without a journal the set is whole; with one, the records before the import
        // are still there, and what follows them is taken back next.
        if (journal ? bytes.compare(0, Stored().size(), Stored()) != 0
                    : !Whole(bytes, 0) && !Whole(bytes, 1))
            findings.push_back("the set holds " + std::to_string(bytes.size()) +
                               " bytes that are neither the set before nor after the import" +
                               (journal ? " (with a journal)" : ""));
        if (!killed && !Whole(bytes, 1))
            findings.push_back("an import that ran to its end did not add its rows");

        // A reader sees the set before or after the import, and says so.
        std::string err;
        const int checked = RunCommand({{QUILLET_CHECK_EXECUTABLE, "run1.dsc"}, {}}, folder, &err);
        if (checked != 0 && !(journal && checked == 1))
            findings.push_back("quillet-check ended with " + std::to_string(checked));

        // The next run works: it takes a stopped import back and adds the rows once.
        const bool before = journal || Whole(bytes, 0);
        const int status =
            RunCommand({{QUILLET_IMPORT_EXECUTABLE, "run1.dsc", "table.csv"}, {}}, folder, &err);
        if (status != 0)
            findings.push_back("the next import ended with " + std::to_string(status) + ": " + err);
        if (journal &&
            err.find("an import into it was interrupted and has been undone") == std::string::npos)
            findings.push_back("the next import did not tell that it undid the stopped one: " +
                               err);
        if (!Whole(ReadWholeFile(trn), before ? 1 : 2))
            findings.push_back("after the next import the set is not whole");
        // Nothing is left behind that a later run could take for something.
        const std::set<std::string> expected = {"run1.dsc", "run1.trn", "table.csv"};
        for (const auto& entry : fs::directory_iterator(folder))
            if (expected.count(entry.path().filename().string()) == 0)
                findings.push_back("left behind: " + entry.path().filename().string());
    };
    const CrashReport report = RunCrashTrials(c, 30);
    SCOPED_TRACE("QUILLET_CRASH_SEED=" + std::to_string(report.seed));
    for (const std::string& finding : report.findings)
        ADD_FAILURE() << finding;
    // Most trials must really stop the import part-way.
    EXPECT_GE(report.killed, report.trials / 3);
}

} // namespace
} // namespace quillet::crash
