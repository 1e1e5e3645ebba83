// The parameter edit dialog: the texts it opens with, the record it edits in place,
// and what OK writes.

#include "ParameterFixture.h"

#include "forms/Messages.h"
#include "resources/ParameterIds.h"

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

// The fields of a range and their labels, which are shown and hidden together. The tests loop over
// this list, so a range control that is not in it goes unchecked.
constexpr int kRangeControls[] = {parameter_ids::kSubranges, parameter_ids::kLow,
                                  parameter_ids::kUpper,     parameter_ids::kSubrangesLabel,
                                  parameter_ids::kLowLabel,  parameter_ids::kUpperLabel};
constexpr int kSpare = 10; // a free slot of the set, for records made up by a test

// The tests compare three places that can differ: the record in state.parameters, which changes
// while the user types, the texts in the dialog's fields, and the bytes of dsc, which change when
// OK succeeds. The dialog is opened without a modal run, so a test can look at all three between
// two steps.
class ParameterEditDialog : public ParameterFixture {
protected:
    // The base SetUp writes Pressure to the file, so the set is opened after it. In the other
    // order the table in memory would be loaded without slot 07.
    void SetUp() override {
        ParameterFixture::SetUp();
        OpenSet();
    }

    // OpenEditDialog sets selectedParameter, so this has meaning after that call. The reference
    // points into the table, so each use sees the record as it is at that moment.
    const ParameterRecord& Edited() const {
        return state.parameters[static_cast<std::size_t>(state.selectedParameter)];
    }
    static void Pick(PickCell& cell, const char* symbol) { std::memcpy(cell.value, symbol, 2); }
};

// Each record is put straight into the table and not into the file, because the dialog takes its
// texts from the table. A number shows with two decimals and a blank where a minus sign would
// stand, and UNSET shows as Undefined.
TEST_F(ParameterEditDialog, OpensWithTheParametersTexts) {
    ParameterRecord nameOnly = RangeParameter("Remark", 0, 0, 0);
    nameOnly.subrangeCount = UNSET;
    nameOnly.lowBoundary = UNSET;
    nameOnly.upperBoundary = UNSET;
    ParameterRecord halfRange = RangeParameter("Depth", -2, UNSET, 3);
    ParameterRecord wide = RangeParameter("Distance", -12345678, 123456789, 50);
    ParameterRecord noTerminator = RangeParameter("", 0, 1, 1);
    // Fills the name to its last byte, so no terminating null is left. The dialog has to stop at
    // 255 characters by itself.
    std::memset(noTerminator.name, 'z', sizeof noTerminator.name);
    struct Case {
        ParameterRecord record;
        const char* name;
        const char* low;
        const char* upper;
        const char* subranges;
        bool yesNo;
    };
    // Two decimals are enough for 0.05, since that text reads back as the same double. One third
    // would show as -0.33, which is another number, so it takes 16 digits; 0.1 + 0.2 is not the
    // double nearest to 0.3 and takes 17.
    const Case cases[] = {
        {RangeParameter("Pressure", 0, 10, 4), "Pressure", " 0.00", " 10.00", " 4.00", false},
        {YesNoParameter("Colour"), "Colour", "Undefined", "Undefined", "Undefined", true},
        {nameOnly, "Remark", "Undefined", "Undefined", "Undefined", false},
        {halfRange, "Depth", "-2.00", "Undefined", " 3.00", false},
        // Eight or more integer digits show in full.
        {wide, "Distance", "-12345678.00", " 123456789.00", " 50.00", false},
        {noTerminator, "", " 0.00", " 1.00", " 1.00", false},
        // Where two decimals would read back as another number, the shortest that does
        // not.
        {RangeParameter("Fine", 0.05, 0.16, 11), "Fine", " 0.05", " 0.16", " 11.00", false},
        {RangeParameter("Third", -1.0 / 3, 0.1 + 0.2, 2), "Third", "-0.3333333333333333",
         " 0.30000000000000004", " 2.00", false},
        {RangeParameter("Tiny", 0.001, 0.0000125, 3), "Tiny", " 0.001", " 0.0000125", " 3.00",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.parameters[kSpare] = c.record;
        ParameterEditDlg& dialog = OpenEditDialog(kSpare);
        // A last byte that is not null marks the record without a terminator, whose expected name
        // is the 255 letters that fit the field.
        const std::string name = c.record.name[255] == '\0' ? c.name : std::string(255, 'z');
        EXPECT_EQ(Field(dialog, parameter_ids::kName).text, name);
        EXPECT_EQ(Field(dialog, parameter_ids::kName).textLimit, 255);
        EXPECT_EQ(Field(dialog, parameter_ids::kLow).text, c.low);
        EXPECT_EQ(Field(dialog, parameter_ids::kUpper).text, c.upper);
        EXPECT_EQ(Field(dialog, parameter_ids::kSubranges).text, c.subranges);
        EXPECT_EQ(Field(dialog, parameter_ids::kYesNo).checked, c.yesNo);
        EXPECT_EQ(Field(dialog, parameter_ids::kRange).checked, !c.yesNo);
        for (int id : kRangeControls)
            EXPECT_EQ(Field(dialog, id).visible, !c.yesNo) << id;
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

// A click on Yes/No changes the record in memory at once, before OK. OK then writes that record to
// its slot.
TEST_F(ParameterEditDialog, YesNoClearsTheRangeAndOkWritesOnlyItsSlot) {
    const std::string before = FileBytes(dsc);
    ParameterEditDlg& dialog = OpenEditDialog(kPressureSlot);

    platform.Click(parameter_ids::kYesNo);

    EXPECT_EQ(Edited().yesNo, 1);
    EXPECT_EQ(Edited().subrangeCount, UNSET);
    EXPECT_EQ(Edited().lowBoundary, 999999.0);
    EXPECT_EQ(Edited().upperBoundary, 999999.0);
    // The fields keep showing the old numbers.
    EXPECT_EQ(Field(dialog, parameter_ids::kSubranges).text, " 4.00");
    for (int id : kRangeControls)
        EXPECT_FALSE(Field(dialog, id).visible) << id;

    platform.Ok();

    EXPECT_TRUE(Ended(dialog));
    EXPECT_EQ(Result(dialog), kIdOk);
    EXPECT_EQ(ChangedSlots(before, FileBytes(dsc)), std::vector<int>{kPressureSlot});
    const ParameterRecord stored = StoredSlot(dsc, kPressureSlot);
    EXPECT_EQ(std::memcmp(&stored, &Edited(), sizeof stored), 0);
    EXPECT_EQ(std::string(stored.label), "07");
    EXPECT_EQ(NewMessages(), Strings{});
}

// The texts the dialog shows read back as the numbers stored: OK without a change, or
// with a new name only, writes the same numbers.
TEST_F(ParameterEditDialog, OkWithoutAChangeStoresTheSameBytes) {
    // The unset upper boundary shows as Undefined and has to read back as UNSET. The record still
    // passes the check of the order, since -2 is less than 999999.
    ParameterRecord unsetUpper = RangeParameter("Depth", -2, UNSET, 3);
    // Several of these would not survive two decimals: -2.675 and 1.005 would be rounded and
    // 1e-300 would become 0. -0.0 differs from 0.0 in its sign bit alone.
    const ParameterRecord records[] = {
        RangeParameter("Pressure", 0, 10, 4),
        RangeParameter("Fine", 0.05, 0.16, 11),
        RangeParameter("Third", -1.0 / 3, 0.1 + 0.2, 50),
        RangeParameter("Rounding", -2.675, 1.005, 7),
        RangeParameter("Wide", -12345678.9, 1e20, 1),
        RangeParameter("Small", 1e-300, 5e-7, 2),
        RangeParameter("Signed zero", -0.0, 1, 2),
        unsetUpper,
    };
    for (const ParameterRecord& record : records) {
        SCOPED_TRACE(record.name);
        // The record goes through the file and back into the table, so that both hold the same
        // before the dialog opens and a difference later can come from OK alone.
        ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), kSpare, InSlot(record, kSpare)),
                  IoStatus::Ok);
        ASSERT_TRUE(LoadParameterTable(dsc.string(), state.parameters));
        const std::string before = FileBytes(dsc);
        ParameterEditDlg& dialog = OpenEditDialog(kSpare);
        platform.Ok();
        EXPECT_TRUE(Ended(dialog));
        EXPECT_EQ(FileBytes(dsc), before);

        OpenEditDialog(kSpare);
        platform.Type(parameter_ids::kName, "!");
        platform.Ok();
        ParameterRecord renamed = InSlot(record, kSpare);
        std::strcat(renamed.name, "!");
        const ParameterRecord stored = StoredSlot(dsc, kSpare);
        // The bytes are compared because == takes -0.0 and 0.0 as equal.
        EXPECT_EQ(std::memcmp(&renamed, &stored, sizeof renamed), 0);
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

// With Range? checked, OK stores the numbers the fields show, or says which one it
// cannot store, selects that field and stays open.
TEST_F(ParameterEditDialog, OkStoresTheRangeTheFieldsShowOrSaysWhy) {
    ParameterRecord nameOnly = InSlot(YesNoParameter("Remark"), kSpare);
    nameOnly.yesNo = UNSET;
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), kSpare, nameOnly), IoStatus::Ok);
    // With both boundaries unset the check compares 999999 with 999999, which is not less, so this
    // record ends in the message about the order and not in one about a missing number.
    ParameterRecord unset = InSlot(RangeParameter("Unset", UNSET, UNSET, 2), kSpare + 1);
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), kSpare + 1, unset), IoStatus::Ok);
    OpenSet();
    const std::string before = FileBytes(dsc);
    struct Case {
        const char* road;
        int slot;
        std::function<void(HeadlessPlatform&)> actions;
        const char* message;
        int field;
    };
    // The erase counts fit the shown texts: 8 is the length of Pressure and 5 that of " 0.00". The
    // comma in 10,5 reads as a decimal point, so the low boundary becomes 10.5, just above the
    // upper one of 10. A 7 typed behind " 4.00" gives 4.007, a number but not a whole one, and so
    // gets a message of its own.
    const Case cases[] = {
        {"name erased", kPressureSlot,
         [](HeadlessPlatform& p) { p.Erase(parameter_ids::kName, 8); },
         "You did not type the name of the parameter.", parameter_ids::kName},
        {"name only: no count", kSpare, [](HeadlessPlatform&) {},
         "'Quantity of Subranges' is not a number. Type a whole number from 1 to 50.",
         parameter_ids::kSubranges},
        {"name only, count typed after Undefined", kSpare,
         [](HeadlessPlatform& p) { p.Type(parameter_ids::kSubranges, "4"); },
         "'Quantity of Subranges' is not a number. Type a whole number from 1 to 50.",
         parameter_ids::kSubranges},
        {"a fraction added to the count", kPressureSlot,
         [](HeadlessPlatform& p) { p.Type(parameter_ids::kSubranges, "7"); },
         "'Quantity of Subranges' takes whole numbers only. Type a whole number from 1 to 50.",
         parameter_ids::kSubranges},
        {"upper not a number", kPressureSlot,
         [](HeadlessPlatform& p) { p.Type(parameter_ids::kUpper, "x"); },
         "'Upper Boundary of Range' is not a number. Type a number such as 12, -2.5, 0.05 or "
         "1e3.",
         parameter_ids::kUpper},
        {"both boundaries unset", kSpare + 1, [](HeadlessPlatform&) {},
         "'Low Boundary of Range' must be less than 'Upper Boundary of Range'.",
         parameter_ids::kLow},
        {"low above upper", kPressureSlot,
         [](HeadlessPlatform& p) {
             p.Erase(parameter_ids::kLow, 5);
             p.Type(parameter_ids::kLow, "10,5");
         },
         "'Low Boundary of Range' must be less than 'Upper Boundary of Range'.",
         parameter_ids::kLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        ParameterEditDlg& dialog = OpenEditDialog(c.slot);
        c.actions(platform);
        platform.Ok();
        EXPECT_EQ(NewMessages(), Strings{c.message});
        EXPECT_FALSE(Ended(dialog));
        EXPECT_EQ(platform.Window(dialog).focus, c.field);
        EXPECT_EQ(Field(dialog, c.field).selected,
                  static_cast<int>(Field(dialog, c.field).text.size()));
        EXPECT_EQ(FileBytes(dsc), before);
        // The edits of a refused OK are still in the table, since the fields change the record as
        // the user types. The file did not change, so loading it gives the next case a fresh
        // start.
        ASSERT_TRUE(LoadParameterTable(dsc.string(), state.parameters));
    }

    // Yes/No clears the record's range, Range brings back the numbers still shown.
    OpenEditDialog(kPressureSlot);
    platform.Click(parameter_ids::kYesNo);
    platform.Click(parameter_ids::kRange);
    platform.Ok();
    EXPECT_EQ(FileBytes(dsc), before);

    // The name-only parameter becomes a range once its fields hold one.
    ParameterEditDlg& dialog = OpenEditDialog(kSpare);
    // Nine characters is the length of Undefined. It has to go first, as typed text is added to
    // what the field shows.
    for (int id : {parameter_ids::kSubranges, parameter_ids::kLow, parameter_ids::kUpper})
        platform.Erase(id, 9);
    platform.Type(parameter_ids::kSubranges, "3");
    platform.Type(parameter_ids::kLow, "-0.5");
    platform.Type(parameter_ids::kUpper, "1e-1");
    platform.Ok();
    EXPECT_TRUE(Ended(dialog));
    const ParameterRecord stored = StoredSlot(dsc, kSpare);
    // A range parameter is marked by UNSET in yesNo, not by 0.
    EXPECT_EQ(stored.yesNo, UNSET);
    EXPECT_EQ(stored.subrangeCount, 3);
    EXPECT_EQ(stored.lowBoundary, -0.5);
    EXPECT_EQ(stored.upperBoundary, 0.1);
    EXPECT_EQ(NewMessages(), Strings{});
}

// Each keystroke changes the record at once, and a text that is no number sets its member to UNSET
// without a message. A count above 50 is refused while typing; the other faults in the numbers
// wait for OK.
TEST_F(ParameterEditDialog, NumberFieldsEditTheRecordAndRefuseMoreThan50Subranges) {
    ParameterEditDlg& dialog = OpenEditDialog(kPressureSlot);

    // Text added to a shown number makes another number: " 4.00" and "7" read 4.007,
    // which is no count.
    platform.Type(parameter_ids::kSubranges, "7");
    EXPECT_EQ(Edited().subrangeCount, UNSET);
    // Six characters clear " 4.007", the shown text with the 7 added.
    platform.Erase(parameter_ids::kSubranges, 6);
    platform.Type(parameter_ids::kSubranges, "5");
    EXPECT_EQ(Edited().subrangeCount, 5);
    // After the warning the field shows the count that is kept.
    platform.Type(parameter_ids::kSubranges, "1");
    // The field read 5 and the 1 made it 51, so the last valid count stays. The field is then
    // written again in the two-decimal form of this dialog.
    EXPECT_EQ(NewMessages(), Strings{messages::kTooManySubranges});
    EXPECT_EQ(Field(dialog, parameter_ids::kSubranges).text, " 5.00");
    EXPECT_EQ(Edited().subrangeCount, 5);

    platform.Erase(parameter_ids::kLow, 5);
    platform.Type(parameter_ids::kLow, "-3.9");
    EXPECT_EQ(Edited().lowBoundary, -3.9);
    platform.Type(parameter_ids::kUpper, "x");
    EXPECT_EQ(Edited().upperBoundary, 999999.0);

    // "Undefined" reads as not set; with something added to it, as no number.
    state.parameters[kSpare] = InSlot(YesNoParameter("Colour"), kSpare);
    OpenEditDialog(kSpare);
    platform.Click(parameter_ids::kRange);
    EXPECT_EQ(Edited().yesNo, UNSET);
    platform.Type(parameter_ids::kLow, "5");
    platform.Type(parameter_ids::kSubranges, "2");
    EXPECT_EQ(Edited().lowBoundary, 999999.0);
    EXPECT_EQ(Edited().subrangeCount, UNSET);
    EXPECT_EQ(NewMessages(), Strings{});
}

// The dialog goes through the first 20 entries of the pick table and asks one question for each
// that holds a value. The name in the record changes after all of them are answered with OK.
TEST_F(ParameterEditDialog, RenameAsksOncePerPickedValueAmongTheFirst20Parameters) {
    Pick(state.pickTable[3], "a");
    Pick(state.pickTable[19], "0");
    Pick(state.pickTable[20], "1"); // beyond the first 20: never asked about
    Pick(state.pickTable[99], "2");
    ParameterEditDlg& dialog = OpenEditDialog(kPressureSlot);

    platform.QueueAnswer(Answer::Ok);
    platform.QueueAnswer(Answer::Ok);
    platform.Type(parameter_ids::kName, "X");
    EXPECT_EQ(NewMessages(), (Strings{messages::kRenameQuestion, messages::kRenameQuestion}));
    EXPECT_EQ(std::string(Edited().name), "PressureX");

    // The first Cancel stops the change: the field keeps what was typed.
    platform.QueueAnswer(Answer::Cancel);
    platform.Type(parameter_ids::kName, "Y");
    EXPECT_EQ(NewMessages(), Strings{messages::kRenameQuestion});
    // One message and no answer left over show that the question for entry 19 was not asked after
    // the Cancel.
    EXPECT_EQ(platform.PendingAnswers(), 0u);
    EXPECT_EQ(std::string(Edited().name), "PressureX");
    EXPECT_EQ(Field(dialog, parameter_ids::kName).text, "PressureXY");

    // Nothing picked among the first 20: no question. Names stay within 255 characters.
    Pick(state.pickTable[3], " ");
    Pick(state.pickTable[19], " ");
    platform.Type(parameter_ids::kName, std::string(300, 'n'));
    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(std::string(Edited().name).size(), 255u);
}

// OK that gives the codes stored in either set other values counts the descriptions
// concerned and asks first; Cancel writes nothing and keeps the dialog open.
TEST_F(ParameterEditDialog, ChangeThatGivesStoredCodesOtherValuesAsksFirst) {
    // Size (slot 01, 0..100 in 4) is used with its symbols 3 and 1 in the recognition
    // set and 2 and 0 in the training set; Colour (slot 00) with YES twice and NO once.
    WriteRecords(exp, {MakeRecord({"013"}), MakeRecord({"000", "011"}), MakeRecord({"001"})});
    // The first two digits of a code are the slot and the third is the symbol, so 012 is symbol 2
    // of slot 01. Size occurs in four descriptions and Colour in three; the second record of each
    // set has both and counts for either one.
    WriteRecords(trn, {MakeRecord({"012"}, kPositive), MakeRecord({"010", "000"}, kNegative)});
    const std::string original = FileBytes(dsc);
    auto retype = [&](int id, const std::string& text) {
        platform.Erase(id, static_cast<int>(platform.Control(id).text.size()));
        platform.Type(id, text);
    };
    struct Case {
        const char* change;
        int slot;
        std::function<void()> edit;
        int affected; // 0: no question
    };
    // Size has four steps of 25 with symbols 0 to 3. Up to 75 in 3 keeps that step and drops
    // symbol 3, which one description uses. An upper boundary of 200 makes the step 50, a low one
    // of 10 makes it 22.5, and 5 subranges make it 20, so all four descriptions are concerned. The
    // change of kind in slot 00 concerns the three that hold a Colour code.
    const Case cases[] = {
        // Steps of 25 as before: only the codes of the dropped subrange change.
        {"3 subranges up to 75", 1,
         [&] {
             retype(parameter_ids::kSubranges, "3");
             retype(parameter_ids::kUpper, "75");
         },
         1},
        {"upper boundary 200", 1, [&] { retype(parameter_ids::kUpper, "200"); }, 4},
        {"low boundary 10", 1, [&] { retype(parameter_ids::kLow, "10"); }, 4},
        {"5 subranges", 1, [&] { retype(parameter_ids::kSubranges, "5"); }, 4},
        // Steps of 25 as before and more of them: every stored code keeps its value.
        {"8 subranges up to 200", 1,
         [&] {
             retype(parameter_ids::kSubranges, "8");
             retype(parameter_ids::kUpper, "200");
         },
         0},
        {"Yes/No", 1, [&] { platform.Click(parameter_ids::kYesNo); }, 4},
        {"Range", 0,
         [&] {
             platform.Click(parameter_ids::kRange);
             retype(parameter_ids::kSubranges, "2");
             retype(parameter_ids::kLow, "0");
             retype(parameter_ids::kUpper, "1");
         },
         3},
        {"renamed", 1, [&] { platform.Type(parameter_ids::kName, "s"); }, 0},
        {"Yes/No stays Yes/No, renamed", 0,
         [&] {
             platform.Click(parameter_ids::kYesNo);
             platform.Type(parameter_ids::kName, "s");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case ends with a write to dsc, so the file is put back and the table loaded again
        // before the next.
        test::WriteFileBytes(dsc, original);
        ASSERT_TRUE(LoadParameterTable(dsc.string(), state.parameters));
        ParameterEditDlg& dialog = OpenEditDialog(c.slot);
        c.edit();
        // Drops what the edits raised, so that the checks below see the messages of OK alone.
        NewMessages();
        const std::string expBytes = FileBytes(exp), trnBytes = FileBytes(trn);
        if (c.affected > 0) {
            platform.QueueAnswer(Answer::Cancel);
            platform.Ok();
            EXPECT_EQ(NewMessages(), Strings{messages::ChangeUsedParameter(c.affected)});
            EXPECT_FALSE(Ended(dialog));
            EXPECT_EQ(FileBytes(dsc), original);
            platform.QueueAnswer(Answer::Ok);
        }
        platform.Ok();
        EXPECT_EQ(NewMessages(),
                  c.affected > 0 ? Strings{messages::ChangeUsedParameter(c.affected)} : Strings{});
        EXPECT_TRUE(Ended(dialog));
        // The slot is written also when no question is asked. The sets keep their codes in both
        // cases: what changes is what the codes stand for.
        EXPECT_EQ(ChangedSlots(original, FileBytes(dsc)), std::vector<int>{c.slot});
        EXPECT_EQ(FileBytes(exp), expBytes);
        EXPECT_EQ(FileBytes(trn), trnBytes);
    }
    EXPECT_EQ(messages::ChangeUsedParameter(4),
              "4 stored descriptions use values of this parameter. Their codes will then stand "
              "for other values. Change it anyway?");
}

// A set file that cannot be read leaves the count unknown: nothing is written.
TEST_F(ParameterEditDialog, UnreadableSetFileKeepsTheParameter) {
    WriteRecords(exp, {MakeRecord({"013"})});
    const std::string original = FileBytes(dsc);
    // A directory takes the place of the file: the path exists, but its content cannot be read as
    // a set.
    fs::remove(trn);
    fs::create_directory(trn);
    ParameterEditDlg& dialog = OpenEditDialog(1);
    platform.Click(parameter_ids::kYesNo);

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::CannotRead(trn.string())});
    EXPECT_FALSE(Ended(dialog));
    EXPECT_EQ(FileBytes(dsc), original);
    platform.Cancel();
}

TEST_F(ParameterEditDialog, UnwritableDescriptionFileIsToldAndTheDialogStaysOpen) {
    ParameterEditDlg& dialog = OpenEditDialog(kPressureSlot);
    platform.Type(parameter_ids::kName, "2");
    // The file goes away after the dialog has taken its record from the table, so the failure
    // comes from the write. OK must report it and not create a new file.
    fs::remove(dsc);

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::CannotWrite(dsc.string())});
    EXPECT_FALSE(Ended(dialog));
    EXPECT_FALSE(fs::exists(dsc));
    platform.Cancel();
    EXPECT_EQ(Result(dialog), kIdCancel);
}

} // namespace
} // namespace quillet::testing
