// Select Line, Delete Parameter, Delete Line and Delete All on the main form.

#include "ComposeFixture.h"

#include "forms/Messages.h"
#include "forms/StoredRecords.h"
#include "support/FileSizeLimit.h"

#include <functional>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;
using Records = std::vector<ExperimentRecord>;

constexpr const char* kScratchEndNotFound = "The end of file ExperimentSet.tmp was not found.";

class StoredDescriptions : public ComposeFixture {
protected:
    // A recognition set of three lines, opened in Recognition mode.
    void OpenRecognitionSet(const Records& records) {
        WriteRecords(exp, records);
        OpenSetIn(ids::kRecognition);
    }
};

bool SameBytes(const ExperimentRecord& a, const ExperimentRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(StoredDescriptions, SelectLineOpensTheLineUnderTheCaret) {
    OpenRecognitionSet({MakeRecord({"000"}), MakeRecord({"011", "02j"}), MakeRecord({"001"})});
    struct Case {
        int line;
        int opened;
        Strings entries;
    };
    const Case cases[] = {
        {1, 1, {"011", "02j"}},
        {0, 0, {"000"}},
        {3, 2, {"001"}}, // the empty line after the last record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A parameter and value picked before belong to no opened line: they go.
        platform.Select(ids::kNameList, 1);
        platform.Select(ids::kValueList, 2);
        SelectLine(c.line);
        EXPECT_EQ(state.selectedLine, c.opened);
        EXPECT_EQ(Number(), std::to_string(c.opened + 1));
        EXPECT_EQ(Entries(ids::kDescriptionList), c.entries);
        EXPECT_EQ(state.listingFocused, 0);
        EXPECT_EQ(platform.Control(form, ids::kNameList).selection, -1);
        EXPECT_EQ(Entries(ids::kValueList), Strings{});
        EXPECT_EQ(state.selectedParameter, UNSET);
        EXPECT_EQ(state.selectedValue, UNSET);
    }
    EXPECT_EQ(NewMessages(), Strings{});

    // The focus is used up: without a new one Select Line refuses and changes nothing.
    platform.Click(ids::kSelectLine);
    EXPECT_EQ(NewMessages(), Strings{messages::kNoLineSelected});
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"001"});
    EXPECT_EQ(state.selectedLine, 2);
}

TEST_F(StoredDescriptions, ChangedTrainingLineIsOverwrittenInPlace) {
    const Records records = {MakeRecord({"000", "011"}, kPositive),
                             MakeRecord({"013", "02j"}, kNegative), MakeRecord({"001"}, kPositive)};
    WriteRecords(trn, records);
    OpenSetIn(ids::kTraining);
    platform.Click(ids::kPositive); // the choice left from an earlier description
    SelectLine(1);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"013", "02j", "NEGATIVE"}));
    EXPECT_EQ(Number(), "2");

    Pick(1, 1);
    Pick(0, 0);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"000", "011", "02j", "NEGATIVE"}));
    platform.Click(ids::kPositive);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"000", "011", "02j", "POSITIVE"}));
    platform.Click(ids::kComplete);

    const auto after = ReadRecords(trn);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(SameBytes(after[0], records[0]));
    ExpectStored(after[1], {"000", "011", "02j"}, kPositive);
    EXPECT_TRUE(SameBytes(after[2], records[2]));
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Number(), "");
    EXPECT_EQ(Listing(), "1)   000,011,  POSITIVE\r\n2)   000,011,02j,  POSITIVE\r\n"
                         "3)   001,  POSITIVE\r\n");
}

// A reopened training line shows its own assessment on the Positive and Negative
// buttons and keeps it: Complete without a change stores exactly the bytes read.
TEST_F(StoredDescriptions, ReopenedTrainingLineKeepsItsAssessment) {
    const Records records = {MakeRecord({"000", "011"}, kPositive),
                             MakeRecord({"013", "02j"}, kNegative)};
    WriteRecords(trn, records);
    OpenSetIn(ids::kTraining);
    const std::string bytes = FileBytes(trn);
    const struct {
        int earlierChoice; // the button left from the description before
        int line;
        std::int32_t assessment;
    } cases[] = {
        {ids::kPositive, 1, kNegative},
        {ids::kNegative, 0, kPositive},
        {ids::kPositive, 0, kPositive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        platform.Click(c.earlierChoice);
        SelectLine(c.line);
        EXPECT_EQ(state.assessmentChoice, c.assessment);
        EXPECT_EQ(platform.Control(form, ids::kPositive).checked, c.assessment == kPositive);
        EXPECT_EQ(platform.Control(form, ids::kNegative).checked, c.assessment == kNegative);
        // Picking a parameter adds no second word.
        platform.Select(ids::kNameList, 2);
        EXPECT_EQ(Entries(ids::kDescriptionList).size(), 3u);

        platform.Click(ids::kComplete);
        EXPECT_EQ(FileBytes(trn), bytes);
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(StoredDescriptions, LineOpenedOnAnEmptyFileBecomesItsFirstRecord) {
    OpenSetIn(ids::kRecognition);
    SelectLine(0);
    EXPECT_EQ(state.selectedLine, -1);
    EXPECT_EQ(Number(), "0");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});

    Pick(2, 18);
    platform.Click(ids::kComplete);
    const auto records = ReadRecords(exp);
    ASSERT_EQ(records.size(), 1u);
    ExpectStored(records[0], {"02j"}, UNSET);
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Listing(), "1)   02j,\r\n");
}

TEST_F(StoredDescriptions, EmptiedLineIsDeletedByComplete) {
    const Records records = {MakeRecord({"000"}), MakeRecord({"011", "025"}), MakeRecord({"001"})};
    OpenRecognitionSet(records);
    SelectLine(1);
    // Removing the first entry changes only the list until Complete.
    for (int i = 0; i < 2; ++i) {
        platform.Select(ids::kDescriptionList, 0);
        platform.Click(ids::kDeleteDescriptionParameter);
        EXPECT_EQ(ReadRecords(exp).size(), 3u);
    }
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    platform.Click(ids::kComplete);

    const auto after = ReadRecords(exp);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(SameBytes(after[0], records[0]));
    EXPECT_TRUE(SameBytes(after[1], records[2]));
    // The scratch file it went through keeps no copy.
    EXPECT_EQ(fs::file_size(dir / kScratchFileName), 0u);
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Listing(), "1)   000,\r\n2)   001,\r\n");
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(StoredDescriptions, DeleteParameterPastTheFirstEntryWritesTheLine) {
    const Records records = {MakeRecord({"000", "011", "025"}), MakeRecord({"001"})};
    OpenRecognitionSet(records);
    SelectLine(0);

    platform.Select(ids::kDescriptionList, 0);
    platform.Click(ids::kDeleteDescriptionParameter);
    EXPECT_TRUE(SameBytes(ReadRecords(exp)[0], records[0]));
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"011", "025"}));

    // The second removal writes the record as it now stands: both codes are gone.
    platform.Select(ids::kDescriptionList, 1);
    platform.Click(ids::kDeleteDescriptionParameter);
    const auto after = ReadRecords(exp);
    ASSERT_EQ(after.size(), 2u);
    ExpectStored(after[0], {"011"}, UNSET);
    EXPECT_TRUE(SameBytes(after[1], records[1]));
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"011"});
    EXPECT_EQ(state.selectedLine, 0);
    EXPECT_EQ(Number(), "1");

    // With no entry selected nothing happens.
    platform.Click(ids::kDeleteDescriptionParameter);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"011"});
}

TEST_F(StoredDescriptions, RemovingTheAssessmentWordKeepsTheStoredAssessment) {
    const Records records = {MakeRecord({"000", "011"}, kNegative)};
    WriteRecords(trn, records);
    OpenSetIn(ids::kTraining);
    SelectLine(0);
    platform.Select(ids::kDescriptionList, 2);
    platform.Click(ids::kDeleteDescriptionParameter);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"000", "011"}));
    const auto after = ReadRecords(trn);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(SameBytes(after[0], records[0]));
}

TEST_F(StoredDescriptions, RemovingTheLastStoredCodeDeletesTheLineThroughTheSetsScratchFile) {
    const Records records = {MakeRecord({"001"}), MakeRecord({"02j"}), MakeRecord({"010"})};
    OpenRecognitionSet(records);
    SelectLine(1);
    Pick(1, 3); // a new code, in the list only
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"013", "02j"}));
    // The scratch file of this deletion lies beside the description file, wherever
    // the working directory is.
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    fs::current_path(elsewhere);

    platform.Select(ids::kDescriptionList, 1);
    platform.Click(ids::kDeleteDescriptionParameter);

    const auto after = ReadRecords(exp);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(SameBytes(after[0], records[0]));
    EXPECT_TRUE(SameBytes(after[1], records[2]));
    // It is left there, emptied.
    EXPECT_EQ(fs::file_size(state.tmpPath), 0u);
    EXPECT_EQ(fs::path(state.tmpPath).parent_path(), dir);
    EXPECT_FALSE(fs::exists(elsewhere / kScratchFileName));
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Number(), "");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"013"});

    // What is left is a new description.
    platform.Click(ids::kComplete);
    const auto stored = ReadRecords(exp);
    ASSERT_EQ(stored.size(), 3u);
    ExpectStored(stored[2], {"013"}, UNSET);
}

// Whenever Delete Parameter writes the opened line, the listing shows the file as it
// now is: Select Line afterwards opens the line the user points at, and an unchanged
// Complete adds nothing.
TEST_F(StoredDescriptions, ListingFollowsEveryWriteOfDeleteParameter) {
    const Records records = {MakeRecord({"000"}), MakeRecord({"02j"}),
                             MakeRecord({"001", "013", "025"})};
    OpenRecognitionSet(records);

    // The opened line is rewritten without one code.
    SelectLine(2);
    platform.Select(ids::kDescriptionList, 1);
    platform.Click(ids::kDeleteDescriptionParameter);
    EXPECT_EQ(Listing(), "1)   000,\r\n2)   02j,\r\n3)   001,025,\r\n");
    EXPECT_EQ(state.selectedLine, 2);

    // The opened line loses its last code and leaves the file.
    SelectLine(1);
    Pick(0, 0);
    platform.Select(ids::kDescriptionList, 1);
    platform.Click(ids::kDeleteDescriptionParameter);
    ASSERT_EQ(ReadRecords(exp).size(), 2u);
    EXPECT_EQ(Listing(), "1)   000,\r\n2)   001,025,\r\n");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"000"});

    // The empty line after the last opens the last record, which an unchanged Complete
    // stores as it was. The entry left in the list is a new description: it goes after
    // the question.
    platform.QueueAnswer(Answer::Ok);
    SelectLine(2);
    EXPECT_EQ(NewMessages(), Strings{messages::kOpenLineWithUnstoredDescription});
    EXPECT_EQ(state.selectedLine, 1);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"001", "025"}));
    const std::string bytes = FileBytes(exp);
    platform.Click(ids::kComplete);
    EXPECT_EQ(FileBytes(exp), bytes);
    EXPECT_EQ(NewMessages(), Strings{});
}

// A command that refreshes the form empties the description list, so it closes the
// line that Select Line opened: the next Complete stores a new line and leaves the
// opened one as it was.
TEST_F(StoredDescriptions, EveryRefreshClosesTheOpenedLine) {
    const Records records = {MakeRecord({"000"}), MakeRecord({"011"}), MakeRecord({"001"})};
    const struct {
        const char* name;
        std::function<void()> command;
    } cases[] = {
        {"edit command, Cancel",
         [&] {
             platform.Select(ids::kNameList, 1);
             platform.QueueCancel();
             platform.Command(ids::kEditCommand);
         }},
        {"edit command, OK",
         [&] {
             platform.Select(ids::kNameList, 1);
             platform.QueueOk();
             platform.Command(ids::kEditCommand);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRecognitionSet(records);
        SelectLine(1);
        ASSERT_EQ(state.selectedLine, 1);

        c.command();
        EXPECT_EQ(state.selectedLine, UNSET);
        EXPECT_EQ(Number(), "");

        Pick(0, 1);
        platform.Click(ids::kComplete);
        const auto after = ReadRecords(exp);
        ASSERT_EQ(after.size(), 4u);
        for (std::size_t k = 0; k < records.size(); ++k)
            EXPECT_TRUE(SameBytes(after[k], records[k])) << k;
        ExpectStored(after[3], {"001"}, UNSET);
        platform.Click(ids::kRecognition); // off, for the next round
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

// Cancel keeps the opened description as it was, changes included; OK deletes the
// line and closes it.
TEST_F(StoredDescriptions, DeleteLineAsksAndCancelKeepsTheLine) {
    const Records records = {MakeRecord({"000"}), MakeRecord({"011"}), MakeRecord({"001"})};
    OpenRecognitionSet(records);
    // No line open: no question, nothing changes.
    platform.Click(ids::kDeleteLine);
    EXPECT_EQ(NewMessages(), Strings{});

    SelectLine(1);
    Pick(2, 0);
    const std::string bytes = FileBytes(exp), listing = Listing();
    platform.QueueAnswer(Answer::Cancel);
    platform.Click(ids::kDeleteLine);
    EXPECT_EQ(NewMessages(), Strings{messages::kDeleteLineQuestion});
    EXPECT_EQ(FileBytes(exp), bytes);
    EXPECT_EQ(state.selectedLine, 1);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"011", "020"}));
    EXPECT_EQ(Number(), "2");
    EXPECT_EQ(Listing(), listing);
    // Complete still stores the changed line over itself.
    platform.Click(ids::kComplete);
    ExpectStored(ReadRecords(exp)[1], {"011", "020"}, UNSET);

    SelectLine(1);
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteLine);
    EXPECT_EQ(NewMessages(), Strings{messages::kDeleteLineQuestion});
    const auto after = ReadRecords(exp);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(SameBytes(after[0], records[0]));
    EXPECT_TRUE(SameBytes(after[1], records[2]));
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    EXPECT_EQ(Number(), "");
}

// Enter at a question with OK and Cancel presses its default button, Cancel: no
// question of the form goes ahead on it.
TEST_F(StoredDescriptions, EnterAtEveryQuestionGoesAheadWithNothing) {
    WriteRecords(trn, {MakeRecord({"000"}, kPositive), MakeRecord({"011"}, kNegative)});
    const std::string trnBytes = FileBytes(trn), dscBytes = FileBytes(dsc);
    OpenSetIn(ids::kTraining);
    SelectLine(0);
    for (int id : {ids::kDeleteLine, ids::kDeleteAllLines, ids::kParameterization}) {
        platform.QueueDefaultAnswer();
        platform.Click(id);
    }
    EXPECT_EQ(state.trainingMode, 1);
    platform.Click(ids::kRecognition); // an empty recognition set: no question
    platform.Click(ids::kParameterization);
    platform.Select(ids::kNameList, 0);
    for (int id : {ids::kDelete, ids::kDeleteAll}) {
        platform.QueueDefaultAnswer();
        platform.Click(id);
    }

    EXPECT_EQ(FileBytes(trn), trnBytes);
    EXPECT_EQ(FileBytes(dsc), dscBytes);
    ASSERT_EQ(platform.Messages().size(), 5u);
    for (const MessageRecord& message : platform.Messages()) {
        EXPECT_EQ(message.buttons, Buttons::OkCancel) << message.text;
        EXPECT_EQ(message.answer, Answer::Cancel) << message.text;
    }
}

TEST_F(StoredDescriptions, DeleteAllEmptiesOnlyTheCurrentFile) {
    const Records training = {MakeRecord({"000"}, kPositive), MakeRecord({"011"}, kNegative)};
    const Records recognition = {MakeRecord({"001"}), MakeRecord({"010"})};
    WriteRecords(trn, training);
    WriteRecords(exp, recognition);
    const std::string recognitionBytes = FileBytes(exp);
    OpenSetIn(ids::kTraining);

    platform.QueueAnswer(Answer::Cancel);
    platform.Click(ids::kDeleteAllLines);
    EXPECT_EQ(ReadRecords(trn).size(), 2u);

    SelectLine(0);
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteAllLines);
    EXPECT_EQ(NewMessages(),
              (Strings{messages::kDeleteAllLinesQuestion, messages::kDeleteAllLinesQuestion}));
    EXPECT_EQ(fs::file_size(trn), 0u);
    EXPECT_EQ(FileBytes(exp), recognitionBytes);
    EXPECT_EQ(Listing(), "");
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
}

TEST_F(StoredDescriptions, CommandsWithoutADescriptionSetTouchNoFile) {
    platform.Click(ids::kTraining); // shows the buttons, but opens no file
    platform.Focus(ids::kListing);
    NewMessages();
    for (int id : {ids::kSelectLine, ids::kDeleteLine, ids::kDeleteAllLines}) {
        SCOPED_TRACE(id);
        platform.Click(id);
        EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(StoredDescriptions, FailedDeletionKeepsEveryRecordAndTheOpenedLine) {
    // A scratch file that takes no bytes: the copy cannot be made.
    const Records records = {MakeRecord({"001"}), MakeRecord({"02j"}), MakeRecord({"010"})};
    struct Case {
        const char* name;
        int firstEntryRemovals; // Delete Parameter on entry 0 before the command
        int command;
        int selected; // the description list entry selected for the command, or -1
        Strings questions;
        Strings entries; // the description list afterwards
    };
    const Case cases[] = {
        {"Delete Line", 0, ids::kDeleteLine, -1, {messages::kDeleteLineQuestion}, {"000", "02j"}},
        {"Complete", 2, ids::kComplete, -1, {}, {}},
        {"Delete Parameter", 0, ids::kDeleteDescriptionParameter, 1, {}, {"000", "02j"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / kScratchFileName);
        WriteRecords(exp, records);
        // The line the case before kept open goes when the set is opened again.
        if (&c != cases)
            platform.QueueAnswer(Answer::Ok);
        OpenSetIn(ids::kRecognition);
        SelectLine(1);
        Pick(0, 0);
        for (int i = 0; i < c.firstEntryRemovals; ++i) {
            platform.Select(ids::kDescriptionList, 0);
            platform.Click(ids::kDeleteDescriptionParameter);
        }
        if (c.selected >= 0)
            platform.Select(ids::kDescriptionList, c.selected);
        NewMessages();

        for (std::size_t i = 0; i < c.questions.size(); ++i)
            platform.QueueAnswer(Answer::Ok);
        platform.QueueAnswer(Answer::Cancel); // to the scratch-file message
        {
            const test::FileSizeLimit fullDisk(0);
            ASSERT_TRUE(fullDisk.Held());
            platform.Click(c.command);
        }

        Strings expected = c.questions;
        expected.push_back(kScratchEndNotFound);
        EXPECT_EQ(NewMessages(), expected);
        const auto after = ReadRecords(exp);
        ASSERT_EQ(after.size(), 3u);
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(SameBytes(after[i], records[i]));
        EXPECT_EQ(state.selectedLine, 1);
        EXPECT_EQ(Number(), "2");
        EXPECT_EQ(Entries(ids::kDescriptionList), c.entries);
        platform.Click(ids::kRecognition); // leaves the mode for the next case
    }
}

TEST_F(StoredDescriptions, DeletionFailureIsToldOnceAndPlainly) {
    struct Case {
        DeleteResult::Outcome outcome;
        bool done;
        Strings shown; // the scratch file's box is answered OK
    };
    const std::string path = "/sets/run1.exp";
    const Case cases[] = {
        {DeleteResult::Outcome::Deleted, true, {}},
        {DeleteResult::Outcome::ReplaceFailed, false, {messages::DeletionNotDone(path)}},
        {DeleteResult::Outcome::SourceNotOpened, false, {messages::DeletionNotDone(path)}},
        {DeleteResult::Outcome::ScratchNotOpened,
         false,
         {"The file ExperimentSet.tmp was not opened."}},
        {DeleteResult::Outcome::ScratchWriteFailed, false, {kScratchEndNotFound}},
    };
    for (const auto& c : cases) {
        HeadlessPlatform headless;
        DeleteResult result;
        result.outcome = c.outcome;
        if (c.outcome == DeleteResult::Outcome::ScratchNotOpened ||
            c.outcome == DeleteResult::Outcome::ScratchWriteFailed)
            headless.QueueAnswer(Answer::Ok);
        EXPECT_EQ(stored::ReportDeletion(headless, result, path), c.done);
        Strings shown;
        for (const auto& message : headless.Messages())
            shown.push_back(message.text);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(StoredDescriptions, FailedEmptyingKeepsTheDescription) {
    WriteRecords(trn, {MakeRecord({"000"}, kPositive)});
    OpenSetIn(ids::kTraining);
    SelectLine(0);
    Pick(1, 2);
    // The training set's folder disappears behind a link: it cannot be truncated.
    fs::remove(trn);
    fs::create_symlink(dir / "gone" / "run1.trn", trn);
    NewMessages();

    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteAllLines);

    EXPECT_EQ(NewMessages(), (Strings{messages::kDeleteAllLinesQuestion,
                                      messages::CannotWrite(state.currentPath)}));
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"000", "012", "POSITIVE"}));
    EXPECT_EQ(state.selectedLine, 0);
}

} // namespace
} // namespace quillet::testing
