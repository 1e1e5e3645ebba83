// Two programs on one folder: two main forms in two processes, started together at a
// barrier, storing and deleting descriptions of one set, or of two sets that share
// the scratch file. Every record that was not deleted is still stored afterwards.

#include "ComposeFixture.h"

#include "forms/Messages.h"
#include "records/FileLock.h"
#include "records/ValueCoding.h"
#include "support/LockWait.h"
#include "support/Processes.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;
using Records = std::vector<ExperimentRecord>;

// A main form of its own, as in a second window or a second program.
struct Session {
    HeadlessPlatform platform;
    AppState state;
    VormexDlg form{platform, state};

    explicit Session(const fs::path& dsc) {
        InitialiseAppState(state);
        platform.SetMainWindow(form);
        platform.Open(form);
        platform.QueueFileChoice(dsc.string());
        platform.Command(ids::kOpenDescription);
        platform.Click(ids::kRecognition);
    }
    ~Session() { platform.Close(form); }

    Strings Entries() const { return platform.Control(form, ids::kDescriptionList).entries; }
    int ListingLines() const {
        const std::string text = ShownText(platform.Control(form, ids::kListing));
        int lines = 0;
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
            ++lines;
        return lines;
    }
    // Ends an opened description without storing it: Recognition off and on again.
    void CloseOpened() {
        platform.Click(ids::kRecognition);
        platform.Click(ids::kRecognition);
    }
    // Whether the form showed no box but the Delete Line question and the report of a
    // line the other program changed; prints any other.
    bool SaidNothing() const {
        bool nothing = true;
        for (const auto& box : platform.Messages()) {
            // The other program may have changed the line this one opened.
            if (box.text != messages::kDeleteLineQuestion &&
                box.text != messages::kOpenedLineGone) {
                std::fprintf(stderr, "the form said: %s\n", box.text.c_str());
                nothing = false;
            }
        }
        return nothing;
    }
};

// Size (slot 1, 4 values) and Temperature (slot 2, 25 values) tell the records apart;
// Colour (slot 0) marks how a record came to be: none for the records stored before,
// "000" for a record the storing program added, "001" for a line it reopened and
// changed.
struct Described {
    std::optional<int> colour;
    int size = -1;
    int temperature = -1;
    int Key() const { return temperature * 4 + size; }
};

std::optional<Described> Describe(const Strings& codes) {
    Described d;
    for (const auto& code : codes) {
        if (code.size() != 3)
            return std::nullopt;
        const auto symbol = std::find(ValueSymbols.begin(), ValueSymbols.end(), code[2]);
        if (symbol == ValueSymbols.end())
            return std::nullopt;
        const int value = static_cast<int>(symbol - ValueSymbols.begin());
        if (code.compare(0, 2, "00") == 0)
            d.colour = value;
        else if (code.compare(0, 2, "01") == 0)
            d.size = value;
        else if (code.compare(0, 2, "02") == 0)
            d.temperature = value;
        else
            return std::nullopt;
    }
    if (d.size < 0 || d.temperature < 0)
        return std::nullopt;
    return d;
}

ExperimentRecord Plain(int key) {
    const std::string size = ValueCode(1, key % 4);
    const std::string temperature = ValueCode(2, key / 4);
    return MakeRecord({size.c_str(), temperature.c_str()});
}

constexpr int kStoredBefore = 30; // keys 0 to 29; the even ones are to be deleted
constexpr int kAdded = 20;        // keys 40 to 59, added by the storing program

class TwoPrograms : public ComposeFixture {};

TEST_F(TwoPrograms, CompleteAndDeleteLineOnOneSetLoseNothing) {
    Records before;
    for (int key = 0; key < kStoredBefore; ++key)
        before.push_back(Plain(key));
    WriteRecords(exp, before);

    test::ProcessGroup programs;
    // The storing program: adds descriptions, and reopens lines that it sees in its
    // listing and changes them, while the other program deletes lines before them.
    programs.Spawn([&] {
        Session s(dsc);
        for (int n = 0; n < kAdded; ++n) {
            const int key = 40 + n;
            test::PickValue(s.platform, 0, 0);
            test::PickValue(s.platform, 1, key % 4);
            test::PickValue(s.platform, 2, key / 4);
            s.platform.Click(ids::kComplete);
            test::SelectListingLine(s.platform, s.form, (n * 7) % s.ListingLines());
            const std::optional<Described> opened = Describe(s.Entries());
            if (opened && !opened->colour) {
                test::PickValue(s.platform, 0, 1);
                s.platform.Click(ids::kComplete);
            } else {
                s.CloseOpened();
            }
        }
        return s.SaidNothing() ? 0 : 3;
    });
    // The deleting program: opens line after line and deletes the even records of
    // those stored before.
    programs.Spawn([&] {
        Session s(dsc);
        int line = 0;
        int deleted = 0;
        for (int step = 0; step < 400 && deleted < kStoredBefore / 2; ++step) {
            test::SelectListingLine(s.platform, s.form, line);
            const std::optional<Described> opened = Describe(s.Entries());
            if (opened && !opened->colour && opened->Key() % 2 == 0 &&
                opened->Key() < kStoredBefore) {
                s.platform.QueueAnswer(Answer::Ok);
                s.platform.Click(ids::kDeleteLine);
                ++deleted;
            } else {
                s.CloseOpened();
                line = (line + 1) % std::max(1, s.ListingLines());
            }
        }
        return s.SaidNothing() ? 0 : 3;
    });
    programs.Start();
    std::string report;
    ASSERT_TRUE(programs.Wait(report)) << report;

    // Every record stored before: there once (as it was or changed), or deleted
    // when it was one to delete; every added record there once.
    std::map<int, int> found;
    int added = 0;
    for (const auto& record : ReadRecords(exp)) {
        const std::optional<Described> d = Describe(Codes(record));
        ASSERT_TRUE(d.has_value()) << "a torn or foreign record";
        ASSERT_EQ(record.cells[0].assessment, UNSET);
        if (d->colour == 0) {
            EXPECT_GE(d->Key(), 40);
            ++added;
        }
        ++found[d->Key()];
    }
    EXPECT_EQ(added, kAdded);
    int deleted = 0;
    for (int key = 0; key < 60; ++key) {
        if (key >= kStoredBefore && key < 40)
            continue;
        SCOPED_TRACE(key);
        if (key < kStoredBefore && key % 2 == 0 && found[key] == 0)
            ++deleted;
        else
            EXPECT_EQ(found[key], 1);
    }
    EXPECT_GT(deleted, 0);
}

// Two sets of one folder share its scratch file: each program deletes the first
// lines of its own set, and neither set gets a record of the other.
TEST_F(TwoPrograms, DeletionsFromTwoSetsSharingTheScratchFileLoseNothing) {
    const fs::path dsc2 = dir / "run2.dsc";
    const fs::path exp2 = dir / "run2.exp";
    fs::copy_file(dsc, dsc2);
    Records first;
    Records second;
    for (int key = 0; key < 40; ++key)
        (key % 2 == 0 ? first : second).push_back(Plain(key));
    WriteRecords(exp, first);
    WriteRecords(exp2, second);
    constexpr int kDeletions = 12;

    test::ProcessGroup programs;
    for (const fs::path& set : {dsc, dsc2}) {
        programs.Spawn([&] {
            Session s(set);
            for (int n = 0; n < kDeletions; ++n) {
                test::SelectListingLine(s.platform, s.form, 0);
                s.platform.QueueAnswer(Answer::Ok);
                s.platform.Click(ids::kDeleteLine);
            }
            return s.SaidNothing() ? 0 : 3;
        });
    }
    programs.Start();
    std::string report;
    ASSERT_TRUE(programs.Wait(report)) << report;
    EXPECT_EQ(FileBytes(exp), test::RecordsBytes(Records(first.begin() + kDeletions, first.end())));
    EXPECT_EQ(FileBytes(exp2),
              test::RecordsBytes(Records(second.begin() + kDeletions, second.end())));
}

// While a line is open, another program deletes the lines before it: Complete,
// Delete Parameter and Delete Line each work on the line the user opened, where it
// is now, and never on the line that took its place.
TEST_F(TwoPrograms, AnOpenedLineIsFoundWhereAnotherProgramMovedIt) {
    const Records before = {Plain(0), Plain(1), Plain(2), Plain(3), Plain(4)};
    auto otherProgramDeletesFirstLine = [&] {
        ExperimentRecord buffer{};
        ASSERT_TRUE(DeleteExperimentRecord(NoHistory(), exp.string(), 0,
                                           (dir / "other.tmp").string(), buffer)
                        .Done());
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        Records after;
    };
    const std::string changed = ValueCode(0, 1);
    ExperimentRecord withColour = Plain(3);
    std::memcpy(withColour.cells[0].code, changed.c_str(), 4);
    const Case cases[] = {
        {"Complete",
         [&] {
             Pick(0, 1);
             platform.Click(ids::kComplete);
         },
         {Plain(1), Plain(2), withColour, Plain(4)}},
        {"Delete Parameter",
         [&] {
             platform.Select(ids::kDescriptionList, 1); // "020" of "013", "020"
             platform.Click(ids::kDeleteDescriptionParameter);
         },
         {Plain(1), Plain(2), MakeRecord({"013"}), Plain(4)}},
        {"Delete Line",
         [&] {
             platform.QueueAnswer(Answer::Ok);
             platform.Click(ids::kDeleteLine);
         },
         {Plain(1), Plain(2), Plain(4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords(exp, before);
        OpenSetIn(ids::kRecognition);
        SelectLine(3);
        ASSERT_EQ(Entries(ids::kDescriptionList), Codes(Plain(3)));
        otherProgramDeletesFirstLine();
        c.change();
        std::vector<Strings> stored;
        std::vector<Strings> expected;
        for (const auto& record : ReadRecords(exp))
            stored.push_back(Codes(record));
        for (const auto& record : c.after)
            expected.push_back(Codes(record));
        EXPECT_EQ(stored, expected);
        EXPECT_TRUE(FileBytes(exp) == test::RecordsBytes(c.after)) << "the bytes differ";
        platform.Click(ids::kRecognition); // off again, for the next case
    }
    EXPECT_EQ(NewMessages(), (Strings{messages::kDeleteLineQuestion}));
}

// The other program deleted the opened line itself, or changed it: Delete Line and
// the emptied description's Complete delete nothing of what is there now, and say so;
// Complete of a changed description stores it as a new line.
TEST_F(TwoPrograms, AnOpenedLineThatAnotherProgramRemovedIsNotLookedForElsewhere) {
    const std::string other = (dir / "other.tmp").string();
    struct Case {
        const char* name;
        std::function<void()> act;
        Strings said;
        Records after;
    };
    const Case cases[] = {
        {"Delete Line",
         [&] {
             platform.QueueAnswer(Answer::Ok);
             platform.Click(ids::kDeleteLine);
         },
         {messages::kDeleteLineQuestion, messages::kOpenedLineGone},
         {Plain(0), Plain(2)}},
        {"Complete, emptied",
         [&] {
             platform.Select(ids::kDescriptionList, 0);
             platform.Click(ids::kDeleteDescriptionParameter);
             platform.Select(ids::kDescriptionList, 0);
             platform.Click(ids::kDeleteDescriptionParameter);
             platform.Click(ids::kComplete);
         },
         {messages::kOpenedLineGone},
         {Plain(0), Plain(2)}},
        {"Complete, changed",
         [&] {
             Pick(0, 1);
             platform.Click(ids::kComplete);
         },
         {},
         {Plain(0), Plain(2),
          [] {
              ExperimentRecord r = Plain(1);
              std::memcpy(r.cells[0].code, "001", 4);
              return r;
          }()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecords(exp, {Plain(0), Plain(1), Plain(2)});
        OpenSetIn(ids::kRecognition);
        SelectLine(1);
        ExperimentRecord buffer{};
        ASSERT_TRUE(DeleteExperimentRecord(NoHistory(), exp.string(), 1, other, buffer).Done());
        c.act();
        EXPECT_EQ(NewMessages(), c.said);
        EXPECT_TRUE(FileBytes(exp) == test::RecordsBytes(c.after)) << "the bytes differ";
        platform.Click(ids::kRecognition); // off again, for the next case
    }
}

// A set that another program keeps locked: the command says so, naming the file,
// and does nothing; once the other lets go, the same command does its work.
TEST_F(TwoPrograms, ACommandOnAFileInUseSaysSoAndDoesNothing) {
    WriteRecords(exp, {Plain(0), Plain(1)});
    OpenSetIn(ids::kRecognition);
    const std::string bytes = FileBytes(exp);
    const test::LockWait shortWait(std::chrono::milliseconds(100));
    const std::string inUse =
        "The file " + exp.string() + " is in use by another program. Try again in a moment.";
    EXPECT_EQ(messages::InUse(exp.string()), inUse);
    FileLock other;
    ASSERT_EQ(other.Acquire(exp.string(), false), FileLock::Status::Locked);

    Pick(1, 2);
    platform.Click(ids::kComplete);
    EXPECT_EQ(NewMessages(), Strings{inUse});
    EXPECT_EQ(FileBytes(exp), bytes);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"012"}); // kept, to try again

    other.Release();
    platform.Click(ids::kComplete);
    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(ReadRecords(exp).size(), 3u);

    // Delete Line: the scratch file in use.
    const std::string scratch = (dir / kScratchFileName).string();
    test::WriteFileBytes(scratch, "");
    ASSERT_EQ(other.Acquire(scratch, false), FileLock::Status::Locked);
    const std::string stored = FileBytes(exp);
    SelectLine(0);
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteLine);
    EXPECT_EQ(NewMessages(), (Strings{messages::kDeleteLineQuestion, messages::InUse(scratch)}));
    EXPECT_EQ(FileBytes(exp), stored);
}

} // namespace
} // namespace quillet::testing
