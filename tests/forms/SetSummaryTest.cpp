// The Set Summary window beside the main form: the set is counted aside while the
// window answers, a description that Complete appends is added to the counts at once,
// and lines that may have moved open nothing until the set has been counted again.

#include "ComposeFixture.h"

#include "forms/Messages.h"
#include "forms/SetSummary.h"

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

class SetSummary : public ComposeFixture {
protected:
    void SetUp() override {
        ComposeFixture::SetUp();
        // The work handed aside runs only when the test says so.
        platform.HoldAsideWork(true);
    }
    const SummaryContent& Shown() const { return platform.Summary()->content; }
    std::string FirstCount() const { return Shown().counts.empty() ? "" : Shown().counts[0]; }
    bool Updating() const {
        return !Shown().counts.empty() && Shown().counts.back() == kSummaryUpdating;
    }
    Strings Items(std::size_t list) const {
        Strings texts;
        for (const SummaryItem& item : Shown().lists.at(list).items)
            texts.push_back(item.text);
        return texts;
    }
    void Complete(int value, int assessment) {
        Pick(0, value);
        platform.Click(assessment);
        platform.Click(ids::kComplete);
    }
};

TEST_F(SetSummary, CountsAsideAndAddsACompletedDescriptionAtOnce) {
    WriteRecords(trn, {MakeRecord({"000"}, kPositive), MakeRecord({"000"}, kPositive)});
    WriteRecords(exp, {MakeRecord({"010"})});
    OpenSetIn(ids::kTraining);

    // Opened, the window says it is being brought up to date until the count is back.
    platform.Command(ids::kSetSummary);
    ASSERT_NE(platform.Summary(), nullptr);
    EXPECT_EQ(Shown().caption, "Set Summary - run1.dsc");
    EXPECT_EQ(Shown().counts, Strings{kSummaryUpdating});
    EXPECT_TRUE(Shown().lists.empty());
    platform.RunAsideWork();
    EXPECT_EQ(FirstCount(), "Training set: 2 descriptions, 2 positive, 0 negative");
    EXPECT_FALSE(Updating());
    EXPECT_EQ(Items(0),
              (Strings{"000 POSITIVE, 2 times", "    Training line 1", "    Training line 2"}));

    // Complete: the counts and charts at once, the lists once counted again.
    Complete(1, ids::kNegative);
    EXPECT_EQ(FirstCount(), "Training set: 3 descriptions, 2 positive, 1 negative");
    EXPECT_EQ(Shown().parameters.at(0).bars.at(1).value, 1); // Colour NO
    EXPECT_TRUE(Updating());
    EXPECT_EQ(Items(0).size(), 3u);

    // Another Complete while the count runs: one count follows the one that runs.
    Complete(0, ids::kPositive);
    EXPECT_EQ(FirstCount(), "Training set: 4 descriptions, 3 positive, 1 negative");
    EXPECT_EQ(platform.PendingAsideWork(), 1u);
    platform.RunAsideWork();
    EXPECT_FALSE(Updating());
    EXPECT_EQ(FirstCount(), "Training set: 4 descriptions, 3 positive, 1 negative");
    EXPECT_EQ(Items(0), (Strings{"000 POSITIVE, 3 times", "    Training line 1",
                                 "    Training line 2", "    Training line 4"}));
    EXPECT_TRUE(NewMessages().empty());
}

TEST_F(SetSummary, LinesThatMayHaveMovedOpenNothingUntilCountedAgain) {
    WriteRecords(trn, {MakeRecord({"001"}, kNegative), MakeRecord({"000"}, kPositive),
                       MakeRecord({"000"}, kPositive)});
    OpenSetIn(ids::kTraining);
    platform.Command(ids::kSetSummary);
    platform.RunAsideWork();
    ASSERT_EQ(Items(0),
              (Strings{"000 POSITIVE, 2 times", "    Training line 2", "    Training line 3"}));

    // Line 1 deleted: the summary's items name lines that moved up.
    platform.QueueAnswer(Answer::Ok);
    SelectLine(0);
    platform.Click(ids::kDeleteLine);
    ASSERT_EQ(test::FileBytes(trn).size(), 2 * kRecordSize);
    EXPECT_TRUE(Updating());
    platform.ActivateSummaryItem(0, 2);
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Number(), "");

    platform.RunAsideWork();
    EXPECT_FALSE(Updating());
    EXPECT_EQ(FirstCount(), "Training set: 2 descriptions, 2 positive, 0 negative");
    EXPECT_EQ(Items(0),
              (Strings{"000 POSITIVE, 2 times", "    Training line 1", "    Training line 2"}));
    platform.ActivateSummaryItem(0, 2);
    EXPECT_EQ(state.selectedLine, 1);
    EXPECT_EQ(Number(), "2");
}

// A line of the summary takes the place of a description that is not stored only
// after the question, before the mode switches to the line's set; Cancel keeps all.
TEST_F(SetSummary, ALineActivatedAsksBeforeDroppingWhatIsComposed) {
    WriteRecords(trn, {MakeRecord({"000"}, kPositive), MakeRecord({"000"}, kPositive)});
    OpenSetIn(ids::kRecognition);
    platform.Command(ids::kSetSummary);
    platform.RunAsideWork();
    ASSERT_EQ(Items(0),
              (Strings{"000 POSITIVE, 2 times", "    Training line 1", "    Training line 2"}));
    Pick(1, 2);

    platform.QueueAnswer(Answer::Cancel);
    platform.ActivateSummaryItem(0, 2);
    EXPECT_EQ(NewMessages(), Strings{messages::kOpenLineWithUnstoredDescription});
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"012"});
    EXPECT_EQ(state.recognitionMode, 1);
    EXPECT_EQ(state.selectedLine, UNSET);

    platform.QueueAnswer(Answer::Ok);
    platform.ActivateSummaryItem(0, 2);
    EXPECT_EQ(NewMessages(), Strings{messages::kOpenLineWithUnstoredDescription});
    EXPECT_EQ(state.trainingMode, 1);
    EXPECT_EQ(state.selectedLine, 1);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"000", "POSITIVE"}));
}

TEST_F(SetSummary, FollowsAnotherProgramsChangesAtTheNextRefresh) {
    WriteRecords(exp, {MakeRecord({"010"})});
    OpenSetIn(ids::kRecognition);
    platform.Command(ids::kSetSummary);
    platform.RunAsideWork();
    EXPECT_EQ(Shown().counts.at(1), "Recognition set: 1 description");

    // Another program appends two records; the next refresh counts again.
    WriteRecords(exp, {MakeRecord({"010"}), MakeRecord({"011"}), MakeRecord({"000"})});
    platform.Click(ids::kTraining);
    EXPECT_TRUE(Updating());
    platform.RunAsideWork();
    EXPECT_EQ(Shown().counts.at(1), "Recognition set: 3 descriptions");
    EXPECT_FALSE(Updating());

    // A count that comes back after the window closed shows nothing; opened again, the
    // window is counted anew.
    WriteRecords(exp, {MakeRecord({"010"})});
    platform.Click(ids::kTraining);
    platform.CloseSummary();
    platform.RunAsideWork();
    EXPECT_EQ(platform.Summary(), nullptr);
    platform.Command(ids::kSetSummary);
    EXPECT_TRUE(Updating());
    platform.RunAsideWork();
    EXPECT_EQ(Shown().counts.at(1), "Recognition set: 1 description");
}

TEST_F(SetSummary, AnotherSetOpenedShowsNothingOfTheSetBefore) {
    WriteRecords(exp, {MakeRecord({"010"})});
    OpenSetIn(ids::kRecognition);
    platform.Command(ids::kSetSummary);
    platform.RunAsideWork();
    ASSERT_EQ(Shown().counts.at(1), "Recognition set: 1 description");

    const fs::path other = dir / "other";
    fs::create_directory(other);
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), (other / "run2.dsc").string()), IoStatus::Ok);
    WriteRecords(other / "run2.exp", {MakeRecord({}), MakeRecord({}), MakeRecord({})});
    platform.QueueFileChoice((other / "run2.dsc").string());
    platform.Command(ids::kOpenDescription);
    EXPECT_EQ(Shown().caption, "Set Summary - run2.dsc");
    EXPECT_EQ(Shown().counts, Strings{kSummaryUpdating});
    platform.RunAsideWork();
    EXPECT_EQ(Shown().counts.at(1), "Recognition set: 3 descriptions");
}

} // namespace
} // namespace quillet::testing
