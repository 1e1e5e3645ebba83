// Three programs on one set at once: two runs of the window (quillet-drive, a run per
// round, each doing Complete, Delete Line, Undo and Redo) and quillet-import, adding
// rows while they work, for 60 rounds. Every record a writer reported stored and no one
// deleted is there at the end, once, and whole.

#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "Shell.h"

#include "records/ExperimentRecord.h"
#include "records/ParameterRecord.h"
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::FileBytes;
using test::MakeRecord;
using test::Quote;
using test::Shell;
using test::StoredParameter;
using test::TempFolder;
using test::WriteFileBytes;

constexpr int kRounds = 60;
constexpr int kBase = 200;         // records stored before: Piece 0 to 3, Round 0 to 49
constexpr int kImports = 160;      // the most imports while the windows work
constexpr int kRowsPerImport = 10; // import k: Piece 10 + k / 5, Round (k % 5) * 10 + row

// Slot 0 "Who" (Yes: the first window, No: the second), slot 1 "Round" and slot 2
// "Piece", each of 50 subranges of [10, 60): the records of each writer are told apart.
std::string Description() {
    std::vector<ParameterRecord> slots;
    for (int k = 0; k < kParameterSlots; ++k)
        slots.push_back(FreeSlot(k));
    slots[0] = StoredParameter(0, "Who", 1, UNSET, UNSET, UNSET);
    slots[1] = StoredParameter(1, "Round", UNSET, 50, 10, 60);
    slots[2] = StoredParameter(2, "Piece", UNSET, 50, 10, 60);
    return test::DescriptionFileBytes(slots);
}

std::string Bytes(const ExperimentRecord& record) {
    return test::BytesOf(record);
}

std::string Plain(int round, int part) {
    const std::string r = ValueCode(1, round);
    const std::string p = ValueCode(2, part);
    return Bytes(MakeRecord({r.c_str(), p.c_str()}));
}

std::string Window(int who, int round) {
    const std::string w = ValueCode(0, who);
    const std::string r = ValueCode(1, round % 50);
    const std::string p = ValueCode(2, round / 50);
    return Bytes(MakeRecord({w.c_str(), r.c_str(), p.c_str()}));
}

// The codes of a record, for a report.
std::string Codes(const std::string& bytes) {
    ExperimentRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    std::string codes;
    for (const ExperimentCell& cell : record.cells)
        if (!IsEmptyCode(cell))
            codes += CodeText(cell) + " ";
    return codes + "assessment " + std::to_string(record.cells[0].assessment);
}

// One round of window who: Complete its record, Delete Line of line `line` (the
// caret at character at), Undo, Redo. A window that sees Undo or Redo disabled (its
// step was refused, or there was none) stops there, as a user would.
std::string RoundScript(const std::string& dsc, int who, int round, int at) {
    std::ostringstream script;
    script << "choose \"" << dsc << "\"\ncommand 57601\nclick 1015\n"
           << "select 1001 0\nselect 1004 " << who << "\nclick 1016\n"
           << "select 1001 1\nselect 1004 " << round % 50 << "\nclick 1016\n"
           << "select 1001 2\nselect 1004 " << round / 50 << "\nclick 1016\n"
           << "click 1017\n"
           << "focus 1033\ncaret 1033 " << at << "\nclick 1010\nanswer ok\nclick 1014\n"
           << "command 32780\ncommand 32781\n";
    return script.str();
}
constexpr int kUndoLine = 19;
constexpr int kRedoLine = 20;

TEST(Soak, TwoWindowsAndAnImportOnOneSetLoseNothing) {
    TempFolder folder;
    const std::string dsc = folder.PathOf("run1.dsc");
    const std::string exp = folder.PathOf("run1.exp");
    WriteFileBytes(dsc, Description());
    std::string base;
    for (int i = 0; i < kBase; ++i)
        base += Plain(i % 50, i / 50);
    WriteFileBytes(exp, base);

    // The caret at the start of line 1 for the second window: a line of the listing as
    // the window shows it.
    const std::string probe = folder.PathOf("probe.qdrive");
    WriteFileBytes(probe, "choose \"" + dsc + "\"\ncommand 57601\nclick 1015\ndump\n");
    const auto [probeStatus, shown] =
        Shell(Quote(QUILLET_DRIVE_EXECUTABLE) + " " + Quote(probe) + " 2>&1");
    ASSERT_EQ(probeStatus, 0) << shown;
    const std::size_t listing = shown.find("listing: ");
    const std::size_t firstEnd = shown.find("\\r\\n", listing);
    ASSERT_NE(firstEnd, std::string::npos) << shown;
    const int secondLine = static_cast<int>(firstEnd - (listing + 9)) + 2;

    for (int who = 0; who < 2; ++who)
        for (int round = 0; round < kRounds; ++round)
            WriteFileBytes(
                folder.PathOf("w" + std::to_string(who) + "-" + std::to_string(round) + ".qdrive"),
                RoundScript(dsc, who, round, who == 0 ? 0 : secondLine));
    for (int k = 0; k < kImports; ++k) {
        std::string table = "Round;Piece\n";
        for (int row = 0; row < kRowsPerImport; ++row)
            table += std::to_string(10 + (k % 5) * 10 + row) + ".5;" + std::to_string(20 + k / 5) +
                     ".5\n";
        WriteFileBytes(folder.PathOf("t" + std::to_string(k) + ".csv"), table);
    }

    // The imports go on while either window works.
    const std::string dir = Quote(folder.Path().string());
    const std::string windows =
        "for w in 0 1; do (r=0; while [ $r -lt " + std::to_string(kRounds) + " ]; do " +
        Quote(QUILLET_DRIVE_EXECUTABLE) +
        " w$w-$r.qdrive >w$w-$r.out 2>w$w-$r.err; echo $? >w$w-$r.rc; r=$((r+1)); done) & done; "
        "wait; touch windows.done";
    const std::string imports = "k=0; while [ ! -e windows.done ] && [ $k -lt " +
                                std::to_string(kImports) + " ]; do " +
                                Quote(QUILLET_IMPORT_EXECUTABLE) + " run1.dsc t$k.csv " +
                                ">/dev/null 2>t$k.err; echo $? >t$k.rc; k=$((k+1)); done";
    const auto [status, output] =
        Shell("cd " + dir + " && (" + windows + ") & (cd " + dir + " && " + imports + "); wait");
    ASSERT_EQ(status, 0) << output;

    // What each writer may have left: the records it reported stored, and those that
    // may be gone because someone deleted or undid them.
    std::map<std::string, std::string> known; // bytes -> who stored it
    std::set<std::string> mustStay;
    for (int i = 0; i < kBase; ++i)
        known[Plain(i % 50, i / 50)] = "stored before, line " + std::to_string(i);
    int importsRun = 0;
    for (int k = 0; k < kImports; ++k) {
        const fs::path rc = folder.Path() / ("t" + std::to_string(k) + ".rc");
        if (!fs::exists(rc))
            break;
        ++importsRun;
        const bool stored = FileBytes(rc) == "0\n";
        for (int row = 0; row < kRowsPerImport; ++row) {
            const std::string record = Plain((k % 5) * 10 + row, 10 + k / 5);
            known[record] = "import " + std::to_string(k) + " row " + std::to_string(row);
            if (stored)
                mustStay.insert(record);
        }
    }
    int windowDeletions = 0;
    for (int who = 0; who < 2; ++who) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string name = "w" + std::to_string(who) + "-" + std::to_string(round);
            const std::string rc = FileBytes(folder.Path() / (name + ".rc"));
            const std::string err = FileBytes(folder.Path() / (name + ".err"));
            const std::string out = FileBytes(folder.Path() / (name + ".out"));
            // A run ends cleanly, or where Undo or Redo had nothing to take back.
            const bool stoppedAtMenu =
                rc == "1\n" &&
                (err.find("error: line " + std::to_string(kUndoLine) + ": command: menu item") ==
                     0 ||
                 err.find("error: line " + std::to_string(kRedoLine) + ": command: menu item") ==
                     0) &&
                err.find("is disabled") != std::string::npos;
            ASSERT_TRUE(rc == "0\n" || stoppedAtMenu) << name << ": " << rc << err << out;
            EXPECT_EQ(out.find("kept for"), std::string::npos) << name << ": " << out;
            const std::string record = Window(who, round);
            known[record] = name;
            // When its Delete Line deleted nothing (the line was gone, or the set was in
            // use), its Undo took back its own Complete, which may stay undone.
            const bool deletedNothing =
                out.find("changed or deleted by another program") != std::string::npos ||
                out.find("is in use") != std::string::npos;
            if (!deletedNothing)
                mustStay.insert(record);
            windowDeletions += deletedNothing ? 0 : 1;
        }
    }
    EXPECT_GT(importsRun, 0);

    const std::string bytes = FileBytes(exp);
    ASSERT_EQ(bytes.size() % kRecordSize, 0u) << "a record was cut";
    std::map<std::string, int> seen;
    int baseGone = kBase;
    for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) {
        const std::string record = bytes.substr(at, kRecordSize);
        const auto it = known.find(record);
        ASSERT_NE(it, known.end())
            << "record " << at / kRecordSize << " (" << Codes(record) << ") was written by no one";
        EXPECT_EQ(++seen[record], 1) << it->second << " is there twice";
        if (it->second.starts_with("stored before"))
            --baseGone;
    }
    for (const std::string& record : mustStay)
        EXPECT_EQ(seen.count(record), 1u) << known[record] << " was reported stored and is gone";
    EXPECT_LE(baseGone, windowDeletions);
}

} // namespace
} // namespace quillet
