// Closing the main form while the description list holds work that is not stored.

#include "ComposeFixture.h"

#include "forms/Messages.h"

#include <tuple>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

// CloseCase and ClosingForm need each other: the case holds a function that takes the fixture, and
// the fixture's parameter type is a tuple with the case in it. Declaring the class here breaks the
// circle, since a reference needs no complete type.
class ClosingForm;

struct CloseCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and reach the fixture
    // through their argument. That is why the helpers they call are public.
    void (*compose)(ClosingForm&);
    bool asks; // whether the description counts as not stored
};

class ClosingForm : public ComposeFixture,
                    public ::testing::WithParamInterface<std::tuple<CloseCase, int>> {
public:
    void OpenIn(int modeBox) {
        WriteRecords(exp, {MakeRecord({"000", "011"}), MakeRecord({"001"})});
        WriteRecords(trn, {MakeRecord({"000", "011"}, kPositive)});
        OpenSetIn(modeBox);
    }
    void Open(int modeBox, int line) {
        OpenIn(modeBox);
        SelectLine(line);
    }
    void RemoveEntry(int pos) {
        platform.Select(ids::kDescriptionList, pos);
        platform.Click(ids::kDeleteDescriptionParameter);
    }
    using ComposeFixture::Pick;
    HeadlessPlatform& Platform() { return platform; }
};

const CloseCase kCases[] = {
    {"NothingComposed", [](ClosingForm& f) { f.OpenIn(ids::kRecognition); }, false},
    {"NewCode",
     [](ClosingForm& f) {
         f.OpenIn(ids::kRecognition);
         f.Pick(1, 2);
     },
     true},
    // Complete stores nothing for the word alone: nothing is lost.
    {"NewAssessmentWordOnly",
     [](ClosingForm& f) {
         f.OpenIn(ids::kTraining);
         f.Platform().Click(ids::kPositive);
     },
     false},
    {"NewCodeAndAssessmentWord",
     [](ClosingForm& f) {
         f.OpenIn(ids::kTraining);
         f.Platform().Click(ids::kPositive);
         f.Pick(1, 2);
     },
     true},
    {"OpenedUnchanged", [](ClosingForm& f) { f.Open(ids::kRecognition, 0); }, false},
    {"OpenedSameValuePickedAgain",
     [](ClosingForm& f) {
         f.Open(ids::kRecognition, 0);
         f.Pick(0, 0);
     },
     false},
    {"OpenedOtherValue",
     [](ClosingForm& f) {
         f.Open(ids::kRecognition, 0);
         // 000 becomes 001, so the list reads 001,011 while the file still holds 000,011.
         f.Pick(0, 1);
     },
     true},
    {"OpenedFirstEntryRemoved",
     [](ClosingForm& f) {
         f.Open(ids::kRecognition, 0);
         f.RemoveEntry(0); // reaches the file only with Complete
     },
     true},
    {"OpenedEntryRemovedAndWritten",
     [](ClosingForm& f) {
         f.Open(ids::kRecognition, 0);
         f.RemoveEntry(1); // written into the line at once
     },
     false},
    {"OpenedTrainingLineOtherAssessment",
     [](ClosingForm& f) {
         f.Open(ids::kTraining, 0);
         f.Platform().Click(ids::kNegative);
     },
     true},
    {"OpenedTrainingLineSameAssessment",
     [](ClosingForm& f) {
         f.Open(ids::kTraining, 0);
         f.Platform().Click(ids::kPositive);
     },
     false},
};

// Command 1 (Exit, Enter) and command 2 (Close Form, Escape, the close box) ask the same
// question; Cancel leaves everything as it was, OK closes as each command does.
TEST_P(ClosingForm, AsksOnlyWhenTheDescriptionIsNotStored) {
    const auto& [c, command] = GetParam();
    c.compose(*this);
    // Drops the messages shown while composing, so that the later calls return what closing alone
    // shows.
    NewMessages();
    const Strings entries = Entries(ids::kDescriptionList);
    const std::string listing = Listing(), number = Number();
    const int line = state.selectedLine,
              nameSelection = platform.Control(form, ids::kNameList).selection;
    // Read after composing, because OpenedEntryRemovedAndWritten has already changed run1.exp by
    // then. The comparison at the end is about what closing itself writes.
    const std::string expBytes = FileBytes(exp), trnBytes = FileBytes(trn);

    if (c.asks) {
        // Queued before the command, because the question is asked and answered while Command
        // runs.
        platform.QueueAnswer(Answer::Cancel);
        platform.Command(command);
        EXPECT_EQ(NewMessages(), Strings{messages::kCloseWithUnstoredDescription});
        EXPECT_FALSE(platform.Window(form).ended);
        EXPECT_EQ(Entries(ids::kDescriptionList), entries);
        EXPECT_EQ(Listing(), listing);
        EXPECT_EQ(Number(), number);
        EXPECT_EQ(state.selectedLine, line);
        EXPECT_EQ(platform.Control(form, ids::kNameList).selection, nameSelection);
        platform.QueueAnswer(Answer::Ok);
    }
    // In the cases that ask, this is the second try with the same command, so it also shows that a
    // cancelled close can be repeated.
    platform.Command(command);

    EXPECT_EQ(NewMessages(), c.asks ? Strings{messages::kCloseWithUnstoredDescription} : Strings{});
    EXPECT_TRUE(platform.Window(form).ended);
    EXPECT_EQ(platform.Window(form).result, command);
    // Command 2 closes the opened line and refreshes first; command 1 closes at once.
    EXPECT_EQ(state.selectedLine, command == kIdCancel ? UNSET : line);
    EXPECT_EQ(Entries(ids::kDescriptionList), command == kIdCancel ? Strings{} : entries);
    EXPECT_EQ(FileBytes(exp), expBytes);
    EXPECT_EQ(FileBytes(trn), trnBytes);
}

INSTANTIATE_TEST_SUITE_P(Commands, ClosingForm,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(kIdOk, kIdCancel)),
                         [](const auto& info) {
                             // Gives names such as NewCode_Exit. The fixture builds its folder
                             // from the test name, so a case name has to be unique and usable in a
                             // path.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == kIdOk ? "_Exit" : "_CloseForm");
                         });

} // namespace
} // namespace quillet::testing
