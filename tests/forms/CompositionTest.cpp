// Value Selected, Positive, Negative and Complete on the main form.

#include "ComposeFixture.h"

#include "forms/Messages.h"

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

class Composition : public ComposeFixture {};

TEST_F(Composition, TrainingDescriptionIsAppendedAndListed) {
    OpenSetIn(ids::kTraining);
    Pick(2, 18);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"02j"});
    Pick(0, 1);
    platform.Click(ids::kPositive);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"001", "02j", "POSITIVE"}));

    platform.Click(ids::kComplete);

    EXPECT_EQ(NewMessages(), Strings{});
    const auto records = ReadRecords(trn);
    ASSERT_EQ(records.size(), 1u);
    ExpectStored(records[0], {"001", "02j"}, kPositive);
    EXPECT_EQ(fs::file_size(trn), 1200u);
    EXPECT_EQ(fs::file_size(exp), 0u);
    EXPECT_EQ(Listing(), "1)   001,02j,  POSITIVE\r\n");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    EXPECT_EQ(state.selectedParameter, UNSET);
    EXPECT_EQ(state.selectedValue, UNSET);
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, -1);
    EXPECT_EQ(Entries(ids::kValueList), Strings{});

    // The choice stays for the next description; a second Complete appends after it.
    Pick(1, 3);
    platform.Click(ids::kComplete);
    const auto after = ReadRecords(trn);
    ASSERT_EQ(after.size(), 2u);
    ExpectStored(after[0], {"001", "02j"}, kPositive);
    ExpectStored(after[1], {"013"}, kPositive);
    EXPECT_EQ(Listing(), "1)   001,02j,  POSITIVE\r\n2)   013,  POSITIVE\r\n");
}

TEST_F(Composition, RecognitionDescriptionCarriesNoAssessment) {
    OpenSetIn(ids::kRecognition);
    Pick(1, 0);
    Pick(2, 24); // the last subrange: symbol "o"
    platform.Click(ids::kComplete);

    const auto records = ReadRecords(exp);
    ASSERT_EQ(records.size(), 1u);
    ExpectStored(records[0], {"010", "02o"}, UNSET);
    EXPECT_FALSE(fs::exists(trn) && fs::file_size(trn) != 0);
    EXPECT_EQ(Listing(), "1)   010,02o,\r\n");
}

TEST_F(Composition, NewValueReplacesTheParametersCodeInPlace) {
    OpenSetIn(ids::kRecognition);
    Pick(0, 0);
    Pick(1, 2);
    Pick(2, 5);
    Pick(1, 3);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"000", "013", "025"}));
    EXPECT_EQ(state.pickTable[1].value[0], '3');
    EXPECT_EQ(state.pickTable[1].value[1], '\0');
    Pick(0, 1);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"001", "013", "025"}));
    EXPECT_EQ(state.selectedParameter, 0);
    EXPECT_EQ(state.selectedValue, 1);
}

TEST_F(Composition, ValueSelectedNeedsAParameterAndACodableValue) {
    OpenSetIn(ids::kRecognition);
    Pick(0, 0);
    struct Case {
        std::int32_t parameter;
        std::int32_t value;
        const char* message;
    };
    // The last two: slot 3 is free (as after Delete All, which keeps the selection),
    // and the value list shown (Colour's) has no third entry.
    const Case cases[] = {
        {UNSET, 0, messages::kNoParameterName}, {-1, 0, messages::kNoParameterName},
        {100, 0, messages::kNoParameterName},   {1, UNSET, messages::kNoParameterValue},
        {1, 50, messages::kNoParameterValue},   {1, -1, messages::kNoParameterValue},
        {3, 0, messages::kNoParameterName},     {0, 2, messages::kNoParameterValue},
    };
    NewMessages();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.parameter) + "/" + std::to_string(c.value));
        state.selectedParameter = c.parameter;
        state.selectedValue = c.value;
        platform.Click(ids::kValueSelected);
        EXPECT_EQ(NewMessages(), Strings{c.message});
        EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"000"});
        EXPECT_EQ(state.pickTable[1].value[0], ' ');
    }
}

TEST_F(Composition, AssessmentWordIsReplacedAndOnlyTheChoiceIsStored) {
    OpenSetIn(ids::kTraining);
    Pick(1, 1);
    platform.Click(ids::kPositive);
    platform.Click(ids::kNegative);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"011", "NEGATIVE"}));
    EXPECT_EQ(state.assessmentChoice, kNegative);
    platform.Click(ids::kPositive);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"011", "POSITIVE"}));
    platform.Click(ids::kNegative);

    platform.Click(ids::kComplete);
    const auto records = ReadRecords(trn);
    ASSERT_EQ(records.size(), 1u);
    ExpectStored(records[0], {"011"}, kNegative);
    EXPECT_EQ(Listing(), "1)   011,  NEGATIVE\r\n");
}

TEST_F(Composition, TrainingCompleteWithoutAssessmentKeepsTheDescription) {
    OpenSetIn(ids::kTraining);
    ASSERT_EQ(state.assessmentChoice, UNSET);
    Pick(0, 0);
    Pick(2, 18);
    NewMessages();
    platform.Click(ids::kComplete);

    EXPECT_EQ(NewMessages(), Strings{messages::kChooseAssessment});
    EXPECT_EQ(fs::file_size(trn), 0u);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"000", "02j"}));
    EXPECT_EQ(state.selectedParameter, UNSET);

    platform.Click(ids::kPositive);
    platform.Click(ids::kComplete);
    const auto records = ReadRecords(trn);
    ASSERT_EQ(records.size(), 1u);
    ExpectStored(records[0], {"000", "02j"}, kPositive);
}

TEST_F(Composition, CompleteWithoutCodesStoresNothing) {
    OpenSetIn(ids::kTraining);
    platform.Click(ids::kPositive);
    platform.Click(ids::kComplete);
    EXPECT_EQ(fs::file_size(trn), 0u);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});

    platform.Click(ids::kRecognition);
    platform.Click(ids::kComplete);
    EXPECT_EQ(fs::file_size(exp), 0u);
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(Composition, AssessedLastRecordStopsCompleteOutsideTraining) {
    // A recognition set whose last record carries an assessment: the user is on the
    // wrong file, and nothing may be stored in it.
    WriteRecords(exp, {MakeRecord({"000"}), MakeRecord({"011"}, kPositive)});
    const std::string before = FileBytes(exp);
    OpenSetIn(ids::kRecognition);
    Pick(2, 3);
    NewMessages();

    platform.Click(ids::kComplete);

    EXPECT_EQ(NewMessages(), Strings{messages::kAssessmentsInFile});
    EXPECT_EQ(FileBytes(exp), before);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"023"});
    EXPECT_EQ(state.selectedParameter, 2);
}

TEST_F(Composition, CompleteBeforeAnyRefreshIsRefused) {
    // Recognition switched on with no set open: the record buffer is still all zero.
    platform.Click(ids::kRecognition);
    NewMessages();
    platform.Click(ids::kComplete);
    EXPECT_EQ(NewMessages(), Strings{messages::kAssessmentsInFile});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(Composition, ForeignEntriesNeverLeaveTheRecord) {
    OpenSetIn(ids::kRecognition);
    Pick(1, 2);
    // Entries that the program's own commands never make: no label, and a code longer
    // than a cell holds.
    platform.ListAdd(form, ids::kDescriptionList, "x5");
    platform.ListAdd(form, ids::kDescriptionList, "02abcdef");
    platform.Click(ids::kComplete);

    const auto records = ReadRecords(exp);
    ASSERT_EQ(records.size(), 1u);
    ExpectStored(records[0], {"012", "02a"}, UNSET);
}

TEST_F(Composition, FailedAppendKeepsTheDescription) {
    fs::create_symlink("/dev/full", trn);
    OpenSetIn(ids::kTraining);
    Pick(0, 1);
    platform.Click(ids::kPositive);
    NewMessages();

    platform.Click(ids::kComplete);

    EXPECT_EQ(NewMessages(), Strings{messages::CannotWrite(state.currentPath)});
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"001", "POSITIVE"}));

    // Once the file can be written, the same description is stored.
    fs::remove(trn);
    platform.Click(ids::kComplete);
    const auto records = ReadRecords(trn);
    ASSERT_EQ(records.size(), 1u);
    ExpectStored(records[0], {"001"}, kPositive);
}

} // namespace
} // namespace quillet::testing

namespace quillet::testing {

// Return in the name list goes on to the values with the first one chosen; Return in
// the value list takes the value and goes back to the next parameter; at the last
// parameter the selection stays. The keys act only where Value Selected is shown.
TEST_F(Composition, ComposingFromTheKeyboardGoesFromValueToNextParameter) {
    OpenSetIn(ids::kParameterization);
    platform.Select(ids::kNameList, 0);
    platform.Command(ids::kGoToValues);
    EXPECT_EQ(platform.Window(form).focus, ids::kValueList);
    platform.Command(ids::kTakeValueAndNext);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 0);

    platform.Click(ids::kParameterization);
    platform.Click(ids::kTraining);
    platform.Select(ids::kNameList, 0);
    platform.Command(ids::kGoToValues);
    EXPECT_EQ(platform.Control(form, ids::kValueList).selection, 0);
    EXPECT_EQ(state.selectedValue, 0);
    EXPECT_EQ(platform.Window(form).focus, ids::kValueList);
    platform.Select(ids::kValueList, 1);
    platform.Command(ids::kTakeValueAndNext);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"001"});
    EXPECT_EQ(platform.Window(form).focus, ids::kNameList);
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 1);
    EXPECT_EQ(state.selectedParameter, 1);
    EXPECT_EQ(Entries(ids::kValueList).size(), 4u);

    platform.Command(ids::kGoToValues);
    platform.Command(ids::kTakeValueAndNext);
    platform.Command(ids::kGoToValues);
    platform.Select(ids::kValueList, 1);
    platform.Command(ids::kTakeValueAndNext);
    EXPECT_EQ(Entries(ids::kDescriptionList), (Strings{"001", "010", "021"}));
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 2);
    EXPECT_EQ(NewMessages(), Strings{});

    // Without a value the command says so, as Value Selected does, and stays.
    platform.Select(ids::kNameList, 0);
    platform.Command(ids::kTakeValueAndNext);
    EXPECT_EQ(NewMessages().size(), 1u);
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 0);
}

} // namespace quillet::testing

namespace quillet::testing {

// A value symbol typed in the name or value list takes exactly that value of the
// selected parameter, as Value Selected does, and goes on to the next parameter: one
// key per value. Capital letters go to a parameter by its name.
TEST_F(Composition, TypedSymbolsTakeTheirValuesOneKeyEach) {
    OpenSetIn(ids::kRecognition);
    platform.Select(ids::kNameList, 0);
    // Temperature has 25 values: "j" is value 18 and "i" value 19, whatever their order
    // in the alphabet; in Size "2" is the value 50.00, not the entry "1    25.00".
    const struct {
        int list;
        const char* typed;
        Strings entries;
        int nameSelection;
    } steps[] = {
        {ids::kNameList, "1", {"001"}, 1},
        {ids::kValueList, "2", {"001", "012"}, 2},
        {ids::kValueList, "i", {"001", "012", "02i"}, 2},
        {ids::kNameList, "j", {"001", "012", "02j"}, 2}, // the last parameter stays
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        platform.Type(step.list, step.typed);
        EXPECT_EQ(Entries(ids::kDescriptionList), step.entries);
        EXPECT_EQ(platform.Control(form, ids::kNameList).selection, step.nameSelection);
        EXPECT_EQ(state.selectedParameter, step.nameSelection);
    }
    EXPECT_EQ(Entries(ids::kValueList).size(), 25u);
    EXPECT_EQ(NewMessages(), Strings{});

    // Ctrl+Return stores and starts the next description at the first parameter.
    platform.Command(ids::kCompleteAndRestart);
    ExpectStored(ReadRecords(exp).at(0), {"001", "012", "02j"}, UNSET);
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 0);
    EXPECT_EQ(Entries(ids::kValueList), (Strings{"0    YES", "1    NO"}));
    EXPECT_EQ(platform.Window(form).focus, ids::kNameList);
    platform.Type(ids::kNameList, "030");
    platform.Command(ids::kCompleteAndRestart);
    ExpectStored(ReadRecords(exp).at(1), {"000", "013", "020"}, UNSET);
    EXPECT_EQ(NewMessages(), Strings{});

    // A symbol the parameter has no value for is said, and the keys after it are the
    // message box's: nothing goes to another parameter.
    platform.Type(ids::kNameList, "70");
    EXPECT_EQ(NewMessages(), Strings{messages::NoSuchValue('7', "Colour")});
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 0);

    // Capital letters: the next parameter whose name begins with the letter, round
    // from the last to the first; they take no value.
    for (const auto& [letter, selection] :
         {std::pair{"T", 2}, {"S", 1}, {"C", 0}, {"C", 0}, {"X", 0}}) {
        platform.Type(ids::kNameList, letter);
        EXPECT_EQ(platform.Control(form, ids::kNameList).selection, selection) << letter;
    }
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    EXPECT_EQ(Entries(ids::kValueList).size(), 2u);

    // Other characters do nothing, and so does a symbol where no parameter is picked.
    platform.Type(ids::kValueList, "- .");
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    platform.Click(ids::kComplete);
    platform.Type(ids::kNameList, "0");
    EXPECT_EQ(NewMessages(), Strings{messages::kNoParameterName});
}

// Typed symbols compose only where Value Selected is offered; Ctrl+Return stores only
// where Complete is, and after a Complete that stopped with a message nothing moves.
TEST_F(Composition, KeysComposeAndStoreOnlyWhereTheButtonsAre) {
    OpenSetIn(ids::kParameterization);
    platform.Select(ids::kNameList, 0);
    platform.Type(ids::kNameList, "1");
    platform.Command(ids::kCompleteAndRestart);
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{});
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 0);

    platform.Click(ids::kParameterization);
    platform.Click(ids::kTraining);
    platform.Select(ids::kNameList, 1);
    platform.Type(ids::kNameList, "3");
    platform.Command(ids::kCompleteAndRestart);
    EXPECT_EQ(NewMessages(), Strings{messages::kChooseAssessment});
    EXPECT_EQ(Entries(ids::kDescriptionList), Strings{"013"});
    EXPECT_EQ(platform.Control(form, ids::kNameList).selection, 2);
    EXPECT_EQ(fs::file_size(trn), 0u);
}

} // namespace quillet::testing
