// Rewrites of a set killed at random moments: Delete Line of a plain set and of one
// with a second name (rewritten in place, journaled), Delete All, and Undo of Delete
// All, each run by quillet-drive on a training set of 20,000 records. Afterwards the
// set holds the old or the new records whole under every name, nothing left behind
// makes the next run go wrong, and the next run works.

#include "CrashHarness.h"

#include "support/RecordFiles.h"

#include "records/ExperimentRecord.h"
#include "records/FileLock.h"
#include "records/RewriteJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quillet::crash {
namespace {

namespace fs = std::filesystem;
using test::MakeRecord;
using test::RecordsBytes;
using test::WriteFileBytes;

constexpr int kStored = 20000;
constexpr int kTrials = 30;

// 20,000 records that differ from each other (their last cell's reserved field counts),
// so that a record made of two, or one lost or repeated, shows.
const std::string& Stored() {
    static const std::string bytes = [] {
        std::vector<ExperimentRecord> records;
        for (int k = 0; k < kStored; ++k) {
            ExperimentRecord record = MakeRecord({k % 2 == 0 ? "000" : "001"}, kPositive);
            record.cells[kCells - 1].reserved = k;
            records.push_back(record);
        }
        return RecordsBytes(records);
    }();
    return bytes;
}

// The set without its first n records: what n deletions of the first line leave.
std::string WithoutFirst(const std::string& bytes, int n) {
    const auto cut = static_cast<std::size_t>(n) * static_cast<std::size_t>(kRecordSize);
    return cut >= bytes.size() ? std::string() : bytes.substr(cut);
}

std::string Describe(const std::string& bytes) {
    if (bytes.empty())
        return "empty";
    std::string text = std::to_string(bytes.size()) + " bytes";
    if (bytes.size() % static_cast<std::size_t>(kRecordSize) != 0)
        text += " (no whole number of records)";
    return text;
}

// The script: the set opened in Training, then steps.
std::string Script(const std::string& steps) {
    return "choose run1.dsc\ncommand 57601\nclick 1002\n" + steps + "command 2\n";
}
// Select Line on the first line, then Delete Line, answered OK.
constexpr const char* kDeleteFirstLine =
    "focus 1033\ncaret 1033 0\nclick 1010\nanswer ok\nclick 1014\n";
constexpr const char* kDeleteAll = "answer ok\nclick 1013\n";
constexpr const char* kUndo = "command 32780\n";

struct RewriteCase {
    bool secondName = false; // the set has a second hard link, shared.trn
    std::string steps;       // what the killed run does
    // The contents the set may have after the killed run.
    std::vector<std::string> allowed;
    // What the next run (the same steps) makes of a set that held before.
    std::function<std::string(const std::string& before)> next;
    // The steps of the next run, when they are not the same.
    std::string nextSteps = {};
};

CrashCase Make(const RewriteCase& rc) {
    CrashCase c;
    c.prepare = [rc](const std::string& folder) {
        WriteFileBytes(folder + "/run1.dsc", test::DescriptionFileBytes({test::StoredParameter(
                                                 0, "Heated", 1, UNSET, UNSET, UNSET)}));
        WriteFileBytes(folder + "/run1.trn", Stored());
        WriteFileBytes(folder + "/run1.exp", "");
        if (rc.secondName)
            fs::create_hard_link(folder + "/run1.trn", folder + "/shared.trn");
        WriteFileBytes(folder + "/steps.qdrive", Script(rc.steps));
        WriteFileBytes(folder + "/next.qdrive",
                       Script(rc.nextSteps.empty() ? rc.steps : rc.nextSteps));
    };
    c.command = [](const std::string&) {
        return Command{{QUILLET_DRIVE_EXECUTABLE, "steps.qdrive"}, {}};
    };
    c.check = [rc](const std::string& folder, bool killed, std::vector<std::string>& findings) {
        const std::string trn = folder + "/run1.trn";
        // The next program to take the set's lock finishes a rewrite that the killed run
        // left in its journal; this check reads the set as that program does.
        if (HasRewriteJournal(trn)) {
            FileLock lock;
            if (lock.Acquire(trn, false) != FileLock::Status::Locked || !lock.FinishedRewrite())
                findings.push_back("a journal was left that the next lock did not finish");
        }
        const std::string bytes = ReadWholeFile(trn);
        bool whole = false;
        for (const std::string& allowed : rc.allowed)
            whole = whole || bytes == allowed;
        if (!whole)
            findings.push_back("the set holds " + Describe(bytes) +
                               ", neither the records before nor after");
        if (rc.secondName && ReadWholeFile(folder + "/shared.trn") != bytes)
            findings.push_back("the set's second name holds other bytes");
        if (!killed && bytes != rc.allowed.back())
            findings.push_back("a run that ended did not leave the new records");

        // The next run works on what is left.
        std::string err;
        const int status =
            RunCommand({{QUILLET_DRIVE_EXECUTABLE, "next.qdrive"}, {}}, folder, &err);
        if (status != 0)
            findings.push_back("the next run ended with " + std::to_string(status) + ": " + err);
        const std::string after = ReadWholeFile(trn);
        if (after != rc.next(bytes))
            findings.push_back("after the next run the set holds " + Describe(after));
        if (rc.secondName && ReadWholeFile(folder + "/shared.trn") != after)
            findings.push_back("after the next run the second name holds other bytes");
        // The next run's Open removed what the killed one left, and it left nothing
        // itself but the scratch file, emptied.
        const std::set<std::string> expected = {"run1.dsc",      "run1.trn",     "run1.exp",
                                                "shared.trn",    "steps.qdrive", "next.qdrive",
                                                kScratchFileName};
        for (const auto& entry : fs::directory_iterator(folder))
            if (expected.count(entry.path().filename().string()) == 0)
                findings.push_back("left behind after the next run: " +
                                   entry.path().filename().string());
        if (ReadWholeFile(folder + "/" + kScratchFileName) != "")
            findings.push_back("the scratch file keeps a copy of the set");
    };
    return c;
}

void RunTrials(const RewriteCase& rc) {
    const CrashReport report = RunCrashTrials(Make(rc), kTrials);
    SCOPED_TRACE("QUILLET_CRASH_SEED=" + std::to_string(report.seed));
    for (const std::string& finding : report.findings)
        ADD_FAILURE() << finding;
    EXPECT_GE(report.killed, report.trials / 3);
}

std::string DeleteFirst(const std::string& before) {
    return WithoutFirst(before, 1);
}

TEST(Crash, DeleteLineKilledAtAnyMomentLeavesTheOldOrTheNewRecords) {
    RunTrials({false, kDeleteFirstLine, {Stored(), WithoutFirst(Stored(), 1)}, DeleteFirst});
}

TEST(Crash, DeleteLineOfASetWithASecondNameKilledAtAnyMomentLeavesTheOldOrTheNewRecords) {
    RunTrials({true, kDeleteFirstLine, {Stored(), WithoutFirst(Stored(), 1)}, DeleteFirst});
}

TEST(Crash, DeleteAllKilledAtAnyMomentLeavesTheOldRecordsOrNone) {
    RunTrials(
        {false, kDeleteAll, {Stored(), ""}, [](const std::string&) { return std::string(); }});
}

// Delete All and its Undo in one run: the records are there before and after, and none
// between. With a second name the Undo writes them back in place, journaled. The next
// run deletes them all, which works whichever way the set was left.
TEST(Crash, UndoOfDeleteAllKilledAtAnyMomentLeavesTheOldRecordsOrNone) {
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "with a second name" : "plain");
        RunTrials({secondName,
                   std::string(kDeleteAll) + kUndo,
                   {"", Stored()},
                   [](const std::string&) { return std::string(); },
                   kDeleteAll});
    }
}

} // namespace
} // namespace quillet::crash
