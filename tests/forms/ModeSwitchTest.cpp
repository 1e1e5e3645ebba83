// The Parameterization, Training? and Recognition boxes of the main form.

#include "ComposeFixture.h"
#include "MainFormChecks.h"

#include "forms/Messages.h"

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;
using Ids = std::vector<int>;

constexpr int P = ids::kParameterization;
constexpr int T = ids::kTraining;
constexpr int R = ids::kRecognition;

class ModeSwitch : public ComposeFixture {
protected:
    std::string Caption() const { return platform.Window(form).caption; }
};

TEST_F(ModeSwitch, EachCompletedSwitchLeavesItsModesControls) {
    struct Case {
        Ids clicks;
        std::string shown;
        Ids checked;
        int parameterization, training, recognition;
        const char* current; // the file name of currentPath
    };
    const Case cases[] = {
        {{}, "", {}, 0, 0, 0, "run1.exp"},        {{P}, "P", {P}, 1, 0, 0, "run1.exp"},
        {{T}, "CA", {T}, 0, 1, 0, "run1.trn"},    {{R}, "C", {R}, 0, 0, 1, "run1.exp"},
        {{R, T}, "CA", {T}, 0, 1, 0, "run1.trn"}, {{T, R}, "C", {R}, 0, 0, 1, "run1.exp"},
        {{P, T}, "CA", {T}, 0, 1, 0, "run1.trn"}, {{P, R}, "C", {R}, 0, 0, 1, "run1.exp"},
        {{T, P}, "P", {P}, 1, 0, 0, "run1.trn"},  {{R, P}, "P", {P}, 1, 0, 0, "run1.exp"},
        {{P, P}, "", {}, 0, 0, 0, "run1.exp"},    {{T, T}, "", {}, 0, 0, 0, "run1.trn"},
        {{R, R}, "", {}, 0, 0, 0, "run1.exp"},    {{T, R, R}, "", {}, 0, 0, 0, "run1.exp"},
    };
    OpenSet();
    for (const Case& c : cases) {
        std::string trace = "clicks";
        for (int id : c.clicks)
            trace += " " + std::to_string(id);
        SCOPED_TRACE(trace);
        // Start each case from no mode at all.
        for (int id : CheckedModes(platform, form))
            platform.Click(id);
        OpenSet();
        ASSERT_EQ(ShownGroups(platform, form), "");

        for (int id : c.clicks)
            platform.Click(id);

        EXPECT_EQ(ShownGroups(platform, form), c.shown);
        EXPECT_EQ(CheckedModes(platform, form), c.checked);
        EXPECT_EQ(state.parameterizationMode, c.parameterization);
        EXPECT_EQ(state.trainingMode, c.training);
        EXPECT_EQ(state.recognitionMode, c.recognition);
        EXPECT_EQ(fs::path(state.currentPath).filename(), c.current);
        EXPECT_EQ(NewMessages(), Strings{});
    }
}

TEST_F(ModeSwitch, TrainingAndRecognitionListTheirOwnSet) {
    WriteRecords(exp, {MakeRecord({"001"})});
    WriteRecords(trn, {MakeRecord({"000", "013"}, kPositive)});
    OpenSetIn(R);
    EXPECT_EQ(Listing(), "1)   001,\r\n");
    EXPECT_EQ(Caption(), "Quillet / " + exp.string());

    platform.Click(T);
    EXPECT_EQ(Listing(), "1)   000,013,  POSITIVE\r\n");
    EXPECT_EQ(Caption(), "Quillet / " + trn.string());

    // Turning the mode off empties the listing only; the caption shows the set's title.
    platform.Select(ids::kNameList, 0);
    state.completedCount = 3;
    platform.Click(T);
    EXPECT_EQ(Listing(), "");
    EXPECT_EQ(Caption(), "Quillet / " + dsc.string());
    EXPECT_EQ(state.completedCount, 0);
    EXPECT_EQ(Entries(ids::kNameList).size(), 3u);
    EXPECT_EQ(Entries(ids::kValueList), (Strings{"0    YES", "1    NO"}));
    EXPECT_EQ(state.currentPath, trn.string());
}

TEST_F(ModeSwitch, ParameterizationWithStoredRecordsAsksFirst) {
    const std::vector<ExperimentRecord> trained{MakeRecord({"000"}, kPositive),
                                                MakeRecord({"001"}, kNegative)};
    for (Answer answer : {Answer::Ok, Answer::Cancel}) {
        SCOPED_TRACE(answer == Answer::Ok ? "OK" : "Cancel");
        WriteRecords(trn, trained);
        WriteRecords(exp, {MakeRecord({"010"})});
        // After OK the description composed before is still in the list: Open drops it.
        if (answer == Answer::Cancel)
            platform.QueueAnswer(Answer::Ok);
        OpenSetIn(T);
        Pick(2, 18);
        NewMessages();
        const std::string trnBytes = FileBytes(trn), expBytes = FileBytes(exp);
        const std::string caption = Caption();
        platform.QueueAnswer(answer);

        platform.Click(P);

        EXPECT_EQ(NewMessages(), Strings{messages::kParameterizationQuestion});
        // Cancel puts the flags back as they were before the click: training again.
        const bool ok = answer == Answer::Ok;
        EXPECT_EQ(state.parameterizationMode, ok ? 1 : 0);
        EXPECT_EQ(state.trainingMode, ok ? 0 : 1);
        EXPECT_EQ(state.recognitionMode, 0);
        // The lists keep what they showed either way.
        EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"02j"});
        EXPECT_EQ(Entries(ids::kValueList).size(), 25u);
        EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 2);
        if (answer == Answer::Cancel) {
            EXPECT_EQ(FileBytes(trn), trnBytes);
            EXPECT_EQ(FileBytes(exp), expBytes);
            EXPECT_EQ(ShownGroups(platform, form), "CA");
            EXPECT_EQ(CheckedModes(platform, form), Ids{T});
            EXPECT_EQ(Caption(), caption);
            EXPECT_NE(Listing(), "");
            // Training goes on as the form shows it: Complete stores in the training set.
            platform.Click(ids::kPositive);
            platform.Click(ids::kComplete);
            EXPECT_EQ(NewMessages(), Strings{});
            const auto stored = ReadRecords(trn);
            ASSERT_EQ(stored.size(), 3u);
            ExpectStored(stored[2], {"02j"}, kPositive);
        } else {
            EXPECT_EQ(fs::file_size(trn), 0u);
            EXPECT_EQ(fs::file_size(exp), 0u);
            EXPECT_EQ(ShownGroups(platform, form), "P");
            EXPECT_EQ(CheckedModes(platform, form), Ids{P});
            EXPECT_EQ(Listing(), "");
            EXPECT_EQ(state.completedCount, 0);
            EXPECT_EQ(Caption(), "Quillet / " + dsc.string());
            platform.Click(P); // leave parameterization for the next round
        }
    }
}

TEST_F(ModeSwitch, ParameterizationCountsOnlyWholeRecordsOfTheCurrentFile) {
    WriteRecords(trn, {MakeRecord({"000"}, kPositive)});
    const std::string trnBytes = FileBytes(trn);
    std::ofstream(exp, std::ios::binary) << std::string(1199, '\0');
    OpenSet(); // the recognition set is current

    // No question: nothing is queued for one, and an unexpected box fails the test.
    platform.Click(P);

    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(ShownGroups(platform, form), "P");
    EXPECT_EQ(fs::file_size(exp), 1199u);
    EXPECT_EQ(FileBytes(trn), trnBytes);
}

TEST_F(ModeSwitch, ParameterizationKeepsBothFilesWhenOneCannotBeEmptied) {
    // The training set would be emptied first: it must keep its records when the
    // recognition set turns out not to be rewritable.
    WriteRecords(trn, {MakeRecord({"000"}, kPositive), MakeRecord({"001"}, kNegative)});
    const std::string trnBytes = FileBytes(trn);
    fs::remove(exp);
    fs::create_directory(exp); // something that cannot be rewritten as a file
    OpenSetIn(T);
    platform.QueueAnswer(Answer::Ok);

    platform.Click(P);

    EXPECT_EQ(NewMessages(),
              (Strings{messages::kParameterizationQuestion, messages::CannotWrite(exp.string())}));
    EXPECT_EQ(FileBytes(trn), trnBytes);
    EXPECT_TRUE(fs::is_directory(exp));
    EXPECT_EQ(CheckedModes(platform, form), Ids{T});
    EXPECT_EQ(state.trainingMode, 1);
    EXPECT_EQ(state.parameterizationMode, 0);
    EXPECT_EQ(ShownGroups(platform, form), "CA");
    EXPECT_NE(Listing(), "");
}

// After a confirmed New or Open the boxes, the controls shown and the flags agree:
// parameterization and training are off, Recognition keeps its box, and its listing
// shows the new set's recognition set at once.
TEST_F(ModeSwitch, OpeningASetLeavesOnlyRecognitionOn) {
    const struct {
        Ids clicks;
        std::string shown;
        Ids checked;
        const char* listing;
    } cases[] = {
        {{T}, "", {}, " "},
        {{P}, "", {}, " "},
        {{}, "", {}, " "},
        {{R}, "C", {R}, "1)   001,\r\n2)   010,\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicks.empty() ? 0 : c.clicks[0]);
        OpenSet();
        for (int id : CheckedModes(platform, form))
            platform.Click(id);
        // Parameterization asks nothing while the files are empty.
        WriteRecords(exp, {});
        for (int id : c.clicks)
            platform.Click(id);
        if (ShownGroups(platform, form).find('A') != std::string::npos)
            platform.Click(ids::kPositive);
        WriteRecords(exp, {MakeRecord({"001"}), MakeRecord({"010"})});
        WriteRecords(trn, {MakeRecord({"000"}, kPositive)});

        for (int command : {ids::kOpenDescription, ids::kNewDescription}) {
            platform.QueueFileChoice(dsc.string());
            platform.Command(command);
            EXPECT_EQ(ShownGroups(platform, form), c.shown);
            EXPECT_EQ(CheckedModes(platform, form), c.checked);
            EXPECT_EQ(state.parameterizationMode, 0);
            EXPECT_EQ(state.trainingMode, 0);
            EXPECT_EQ(state.recognitionMode, c.checked.empty() ? 0 : 1);
            EXPECT_EQ(Listing(), c.listing);
        }
    }
    EXPECT_EQ(NewMessages(), Strings{});

    // Select Line opens the line under the caret of the listing shown.
    SelectLine(1);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"010"});
}

// Boxes checked before any set was open agree with the flags once one is.
TEST_F(ModeSwitch, BoxesCheckedWithoutASetAgreeOnceOneIsOpened) {
    WriteRecords(exp, {MakeRecord({"001"})});
    platform.Click(T);
    platform.Click(P);
    EXPECT_EQ(CheckedModes(platform, form), (Ids{P, T}));
    OpenSet();
    EXPECT_EQ(CheckedModes(platform, form), Ids{});
    EXPECT_EQ(ShownGroups(platform, form), "");

    platform.Click(R);
    platform.Click(R);
    platform.Click(R);
    OpenSet();
    EXPECT_EQ(CheckedModes(platform, form), Ids{R});
    EXPECT_EQ(ShownGroups(platform, form), "C");
    EXPECT_EQ(Listing(), "1)   001,\r\n");
    Pick(1, 2);
    platform.Click(ids::kComplete);
    const auto stored = ReadRecords(exp);
    ASSERT_EQ(stored.size(), 2u);
    ExpectStored(stored[1], {"012"}, UNSET);
    EXPECT_EQ(NewMessages(), (Strings{messages::kNoDescriptionSet, messages::kNoDescriptionSet}));
}

TEST_F(ModeSwitch, WithNoSetOpenTheSwitchSaysSoAndStays) {
    platform.Click(T);
    EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});
    EXPECT_EQ(ShownGroups(platform, form), "CA");
    EXPECT_EQ(CheckedModes(platform, form), Ids{T});
    EXPECT_EQ(state.trainingMode, 1);
    EXPECT_EQ(state.currentPath, "");

    platform.Click(T);
    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(ShownGroups(platform, form), "");
    EXPECT_EQ(Caption(), "");

    platform.SetCaption(form, "Quillet");
    platform.Click(P);
    EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});
    EXPECT_EQ(ShownGroups(platform, form), "");
    EXPECT_EQ(CheckedModes(platform, form), Ids{P});
    EXPECT_EQ(state.parameterizationMode, 1);
    EXPECT_EQ(Caption(), "Quillet");
}

// A stored description opened with Select Line is closed when a switch lists its file
// again, so a Complete afterwards adds a record instead of overwriting the opened one.
TEST_F(ModeSwitch, SwitchClosesTheOpenedStoredDescription) {
    const std::vector<ExperimentRecord> stored{MakeRecord({"000"}), MakeRecord({"001"})};
    for (const Ids& clicks : {Ids{T, R}, Ids{R, R}}) {
        SCOPED_TRACE((clicks == Ids{T, R}) ? "through training" : "off and on again");
        WriteRecords(exp, stored);
        OpenSetIn(R);
        SelectLine(1);
        ASSERT_EQ(state.selectedLine, 1);
        ASSERT_EQ(Number(), "2");

        for (int id : clicks)
            platform.Click(id);
        EXPECT_EQ(state.selectedLine, UNSET);
        EXPECT_EQ(Number(), "");

        Pick(1, 2);
        platform.Click(ids::kComplete);
        const auto records = ReadRecords(exp);
        ASSERT_EQ(records.size(), 3u);
        ExpectStored(records[0], {"000"}, UNSET);
        ExpectStored(records[1], {"001"}, UNSET);
        ExpectStored(records[2], {"012"}, UNSET);
        platform.Click(R);
    }
}

} // namespace
} // namespace quillet::testing
