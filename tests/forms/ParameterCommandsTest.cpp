// The parameter side of the main form: picking parameters and values, Delete and
// Delete All, and the Add and Edit commands around the two dialogs.

#include "ParameterFixture.h"

#include "drive/Transcript.h"
#include "forms/Messages.h"
#include "resources/ParameterIds.h"

#include <functional>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

// Rows of the name list as the fixture's description file gives them. The row is not the slot: the
// two digits are the slot, so row 3 is slot 07. Tests pass rows to Select and compare slots with
// state.selectedParameter.
const Strings kNames{"00    Colour", "01    Size", "02    Temperature", "07    Pressure"};

// Each test queues dialog input and answers first, then issues the command, because the command
// consumes them while it runs. Results are checked in three places that must agree: the bytes of
// the description file, the fields of state, and the entries and selection of the lists.
class ParameterCommands : public ParameterFixture {
protected:
    int Selection(int id) const { return platform.Control(form, id).selection; }
    // Searches the whole transcript of the test, not just what the last command added, and a line
    // about closing a dialog matches as well. A false result is therefore only to be expected
    // before the test opens its first dialog.
    bool DialogOpened() const {
        for (const std::string& line : Transcript(platform))
            if (line.rfind("dialog ", 0) == 0)
                return true;
        return false;
    }
};

TEST_F(ParameterCommands, PickingAParameterListsItsValuesByItsLabel) {
    OpenSet();
    struct Case {
        int position;
        std::int32_t slot;
        Strings values;
    };
    // A range lists the lower end of each subrange, so the upper boundary itself never appears:
    // four parts of 0 to 10 give steps of 2.50 and end at 7.50. Size comes last because the value
    // picked after the loop must belong to slot 1.
    const Case cases[] = {
        {0, 0, {"0    YES", "1    NO"}},
        // Free slots 03 to 06 have no entry: position 3 holds slot 7.
        {3, 7, {"0     0.00", "1     2.50", "2     5.00", "3     7.50"}},
        {1, 1, {"0     0.00", "1     25.00", "2     50.00", "3     75.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Plants a value choice so that UNSET below proves the pick cleared it; otherwise the
        // first round could pass without any reset.
        state.selectedValue = 1;
        platform.Select(ids::kNameList, c.position);
        EXPECT_EQ(state.selectedParameter, c.slot);
        EXPECT_EQ(state.selectedValue, UNSET);
        EXPECT_EQ(Entries(ids::kValueList), c.values);
        EXPECT_EQ(Selection(ids::kValueList), -1);
    }

    // Picking a value records its position and leaves the parameter choice from the last round
    // alone.
    platform.Select(ids::kValueList, 2);
    EXPECT_EQ(state.selectedValue, 2);
    EXPECT_EQ(state.selectedParameter, 1);
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(ParameterCommands, PickingAddsTheAssessmentWordOnceInTrainingOnly) {
    OpenSet();
    struct Case {
        int mode;
        std::int32_t choice;
        Strings entries;
    };
    // Recognition and Parameterization store no assessment: a choice left from training
    // shows no word there.
    const Case cases[] = {
        {ids::kTraining, kPositive, {"001", "02j", "POSITIVE"}},
        {ids::kTraining, kNegative, {"001", "02j", "NEGATIVE"}},
        {ids::kTraining, UNSET, {"001", "02j"}},
        {ids::kRecognition, kPositive, {"001", "02j"}},
        {ids::kParameterization, kNegative, {"001", "02j"}},
    };
    // The first three cases use the same mode, so every round has to switch its mode off again at
    // the end. Without that, the second click on Training would turn it off and the round would
    // run in no mode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        platform.Click(c.mode);
        platform.ListReset(form, ids::kDescriptionList);
        // The codes go in with the higher one first, while the expected entries are in ascending
        // order with the assessment word after them.
        platform.ListAdd(form, ids::kDescriptionList, "02j");
        platform.ListAdd(form, ids::kDescriptionList, "001");
        state.assessmentChoice = c.choice;
        // Two picks in a row show that the word is not appended a second time when the description
        // list already holds it.
        platform.Select(ids::kNameList, 0);
        platform.Select(ids::kNameList, 2);
        EXPECT_EQ(Entries(ids::kDescriptionList), c.entries);
        platform.Click(c.mode);
    }
}

TEST_F(ParameterCommands, EntriesFromAHostileFileNeverReachPastTheTable) {
    // Open takes only a description file; another program garbles it afterwards.
    OpenSet();
    // The label is overwritten after InSlot has set it, so the record sits in slot 5 while its
    // text names no slot. A pick that trusted the label as a number would index the table with
    // nonsense.
    ParameterRecord garbled = InSlot(YesNoParameter("Garbled"), 5);
    std::memcpy(garbled.label, "z9", 2);
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), 5, garbled), IoStatus::Ok);
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), 6,
                                 InSlot(RangeParameter("Many", 0, 60, 60), 6)),
              IoStatus::Ok);
    // The records were written straight to the file, so the form must reread it before they show.
    // Slots 5 and 6 then take rows 3 and 4, ahead of Pressure in slot 7.
    form.RefreshForm();
    ASSERT_EQ(Entries(ids::kNameList)[3], "z9    Garbled");

    // A valid pick first gives the form a parameter and a value list, so the checks after the
    // garbled row show that both are cleared and not merely still empty.
    platform.Select(ids::kNameList, 0);
    platform.Select(ids::kNameList, 3);
    EXPECT_EQ(state.selectedParameter, UNSET);
    EXPECT_EQ(Entries(ids::kValueList), Strings{});

    // A stored count above 50 lists one value per symbol.
    platform.Select(ids::kNameList, 4);
    EXPECT_EQ(state.selectedParameter, 6);
    // The range is 0 to 60 in 60 parts, a step of 1.00. With the list cut at 50 entries, the last
    // has index 49 and so the value 49.00.
    const Strings values = Entries(ids::kValueList);
    ASSERT_EQ(values.size(), 50u);
    EXPECT_EQ(values.back(), "|     49.00");
}

TEST_F(ParameterCommands, DeleteAsksByNameAndFreesTheSlotOnOk) {
    OpenSetIn(ids::kParameterization);
    // The code 073 means value 3 of slot 07, the parameter about to be deleted. It lets the last
    // check show that Delete does not touch descriptions that refer to it.
    WriteRecords(exp, {MakeRecord({"001", "073"})});
    const std::string expBytes = FileBytes(exp);
    platform.Select(ids::kNameList, 3);
    platform.Select(ids::kValueList, 2);
    // Taken after the picks and before the first question, this copy serves both answers: Cancel
    // must leave it equal, and OK may differ from it in one slot only.
    const std::string before = FileBytes(dsc);
    const std::string question = "You are ready to delete parameter 'Pressure'. If you want to "
                                 "delete all descriptions of paramenters click 'OK'. Otherwise - "
                                 "'CANCEL'.";

    platform.QueueAnswer(Answer::Cancel);
    platform.Click(ids::kDelete);
    EXPECT_EQ(NewMessages(), Strings{question});
    EXPECT_EQ(FileBytes(dsc), before);
    EXPECT_EQ(state.selectedParameter, kPressureSlot);
    EXPECT_EQ(Selection(ids::kNameList), 3);

    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDelete);
    EXPECT_EQ(NewMessages(), Strings{question});
    EXPECT_EQ(ChangedSlots(before, FileBytes(dsc)), std::vector<int>{kPressureSlot});
    const ParameterRecord freed = StoredSlot(dsc, kPressureSlot);
    const ParameterRecord expected = FreeSlot(kPressureSlot);
    // Comparing the whole record catches leftovers of the old name or boundaries that a check of
    // single fields would miss.
    EXPECT_EQ(std::memcmp(&freed, &expected, sizeof freed), 0);
    EXPECT_EQ(state.selectedParameter, UNSET);
    // Delete resets the parameter choice but not the value choice, so selectedValue can outlast
    // the list it pointed into. Code that uses it needs to check selectedParameter first.
    EXPECT_EQ(state.selectedValue, 2);
    EXPECT_EQ(Entries(ids::kNameList), (Strings{kNames[0], kNames[1], kNames[2]}));
    EXPECT_EQ(Selection(ids::kNameList), -1);
    EXPECT_EQ(Entries(ids::kValueList), Strings{});
    // Codes of the deleted parameter stay in the stored descriptions.
    EXPECT_EQ(FileBytes(exp), expBytes);
}

TEST_F(ParameterCommands, DeleteWithoutASelectedParameterChangesNothing) {
    // The button is hidden until a set is open; the command checks all the same.
    state.selectedParameter = 0;
    // Slot 0 is a valid number, so the message can only come from the missing set: that check has
    // to come before the one on the parameter.
    platform.Command(ids::kDelete);
    EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});

    OpenSetIn(ids::kParameterization);
    const std::string before = FileBytes(dsc);
    // None of these numbers can be a slot: the unset mark, a negative number, and 100, which does
    // not fit a two-digit label. No answer is queued, since Delete must refuse before it asks.
    for (std::int32_t selected : {UNSET, -1, 100}) {
        SCOPED_TRACE(selected);
        state.selectedParameter = selected;
        platform.Click(ids::kDelete);
        EXPECT_EQ(NewMessages(), Strings{messages::kNoParameterName});
    }
    // A selection left on a slot that has since been freed selects nothing either.
    platform.Select(ids::kNameList, 3);
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), kPressureSlot, FreeSlot(kPressureSlot)),
              IoStatus::Ok);
    // Going through another mode and back keeps the selected number although its slot is now free
    // on disk. Delete must therefore look at the slot's content and not only at the range of the
    // number.
    platform.Click(ids::kRecognition);
    platform.Click(ids::kParameterization);
    EXPECT_EQ(state.selectedParameter, kPressureSlot);
    const std::string freed = FileBytes(dsc);
    platform.Click(ids::kDelete);
    EXPECT_EQ(NewMessages(), Strings{messages::kNoParameterName});
    EXPECT_EQ(FileBytes(dsc), freed);
    // The single changed slot is the one the test freed itself; the comparison just above shows
    // that Delete added nothing to it.
    EXPECT_EQ(ChangedSlots(before, freed), std::vector<int>{kPressureSlot});
}

TEST_F(ParameterCommands, DeleteThatCannotWriteSaysSoAndKeepsTheParameter) {
    OpenSetIn(ids::kParameterization);
    platform.Select(ids::kNameList, 3);
    // The file goes away only after the parameter is loaded and selected, so the command gets past
    // its checks and its question and fails at the write.
    fs::remove(dsc);

    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDelete);

    EXPECT_EQ(NewMessages().back(), messages::CannotWrite(dsc.string()));
    // A failed Delete must not leave a new file behind, and the form keeps its copy, list and
    // selection, because nothing was deleted.
    EXPECT_FALSE(fs::exists(dsc));
    EXPECT_EQ(state.selectedParameter, kPressureSlot);
    EXPECT_EQ(Entries(ids::kNameList), kNames);
    EXPECT_EQ(Selection(ids::kNameList), 3);
    EXPECT_EQ(NameText(state.parameters[kPressureSlot]), "Pressure");
}

TEST_F(ParameterCommands, DeleteAllRecreatesTheFileAfterConfirmation) {
    WriteRecords(trn, {MakeRecord({"001"}, kPositive)});
    const std::string trnBytes = FileBytes(trn);
    OpenSetIn(ids::kParameterization);
    platform.Select(ids::kNameList, 1);
    platform.Select(ids::kValueList, 3);
    const std::string before = FileBytes(dsc);

    platform.QueueAnswer(Answer::Cancel);
    platform.Click(ids::kDeleteAll);
    EXPECT_EQ(NewMessages(), Strings{messages::kDeleteAllParameters});
    EXPECT_EQ(FileBytes(dsc), before);
    EXPECT_EQ(Entries(ids::kNameList), kNames);

    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteAll);
    EXPECT_EQ(NewMessages(), Strings{messages::kDeleteAllParameters});
    // A reference file made by the same routine that creates new sets, so the result is compared
    // byte for byte instead of by its empty list alone.
    const fs::path empty = dir / "empty.dsc";
    ASSERT_EQ(CreateEmptyDescriptionFile(NoHistory(), empty.string()), IoStatus::Ok);
    EXPECT_EQ(FileBytes(dsc), FileBytes(empty));
    EXPECT_EQ(fs::file_size(dsc), 28800u);
    EXPECT_EQ(Entries(ids::kNameList), Strings{});
    EXPECT_EQ(Entries(ids::kValueList), Strings{});
    // Unlike Delete, Delete All leaves both selection numbers as they were, here 1 and 3, although
    // both lists are now empty.
    EXPECT_EQ(state.selectedParameter, 1);
    EXPECT_EQ(state.selectedValue, 3);
    EXPECT_EQ(FileBytes(trn), trnBytes);
}

TEST_F(ParameterCommands, DeleteAllWithoutASetOrAWritableFileSaysSo) {
    // The button is hidden until a set is open; the command checks all the same.
    platform.Command(ids::kDeleteAll);
    EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});

    OpenSetIn(ids::kParameterization);
    fs::remove(dsc);
    // Removing the file alone might not be enough, as a command that recreates it could succeed. A
    // directory of the same name makes the write fail.
    fs::create_directory(dsc);
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteAll);
    EXPECT_EQ(NewMessages(),
              (Strings{messages::kDeleteAllParameters, messages::CannotWrite(dsc.string())}));
    EXPECT_TRUE(fs::is_directory(dsc));
}

TEST_F(ParameterCommands, AddWithoutASetOpensNothingAndCancelStillRefreshes) {
    // The button is hidden until a set is open; the command checks all the same.
    platform.ListAdd(form, ids::kNameList, "untouched");
    // The planted entry would vanish if the command refreshed the list, so its survival shows that
    // Add stopped before both the dialog and the refresh.
    platform.Command(ids::kAdd);
    EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});
    EXPECT_FALSE(DialogOpened());
    EXPECT_EQ(Entries(ids::kNameList), Strings{"untouched"});

    OpenSetIn(ids::kParameterization);
    // A parameter stored behind the form's back shows after the dialog, also after
    // Cancel; what was typed is not stored.
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), 3, InSlot(YesNoParameter("Wind"), 3)),
              IoStatus::Ok);
    // Taken after Wind was stored, so equal bytes afterwards mean that the typed name Rain never
    // reached the file.
    const std::string before = FileBytes(dsc);
    platform.QueueType(parameter_ids::kName, "Rain");
    platform.QueueCancel();
    platform.Click(ids::kAdd);
    EXPECT_EQ(FileBytes(dsc), before);
    // Wind fills slot 3 and is listed in slot order, which moves Pressure from row 3 to row 4.
    EXPECT_EQ(Entries(ids::kNameList),
              (Strings{kNames[0], kNames[1], kNames[2], "03    Wind", kNames[3]}));
    EXPECT_EQ(Transcript(platform).back(), "dialog 129 closed Cancel");
}

TEST_F(ParameterCommands, EditWorksOnTheSelectedParameterOnly) {
    OpenSet();
    platform.Command(ids::kEditCommand);
    EXPECT_EQ(NewMessages(), Strings{messages::kNoParameterToEdit});
    EXPECT_FALSE(DialogOpened());

    // Cancel drops what was typed: the refresh rereads the file.
    platform.Select(ids::kNameList, 3);
    const std::string before = FileBytes(dsc);
    platform.QueueType(parameter_ids::kName, "X");
    platform.QueueCancel();
    platform.Command(ids::kEditCommand);
    EXPECT_EQ(FileBytes(dsc), before);
    EXPECT_EQ(NameText(state.parameters[kPressureSlot]), "Pressure");
    EXPECT_EQ(Entries(ids::kNameList), kNames);

    // The check runs inside the open dialog, ahead of the keystrokes queued after it, and so sees
    // the stored values. The name also proves that the X typed before Cancel is gone.
    platform.QueueCheck([this] {
        EXPECT_EQ(platform.Control(parameter_ids::kName).text, "Pressure");
        EXPECT_EQ(platform.Control(parameter_ids::kUpper).text, " 10.00");
    });
    // The boundary text " 10.00" is six characters long with its leading space, so six erasures
    // empty the field before 20 is typed. The name is not erased, so " gauge" is appended to it.
    platform.QueueErase(parameter_ids::kUpper, 6);
    platform.QueueType(parameter_ids::kUpper, "20");
    platform.QueueType(parameter_ids::kName, " gauge");
    platform.QueueOk();
    platform.Command(ids::kEditCommand);

    EXPECT_EQ(ChangedSlots(before, FileBytes(dsc)), std::vector<int>{kPressureSlot});
    EXPECT_EQ(StoredSlot(dsc, kPressureSlot).upperBoundary, 20.0);
    EXPECT_EQ(Entries(ids::kNameList),
              (Strings{kNames[0], kNames[1], kNames[2], "07    Pressure gauge"}));
    EXPECT_EQ(Selection(ids::kNameList), 3);
    // The values are recomputed from the new boundary without another pick: 20 in four parts gives
    // a step of 5.00.
    EXPECT_EQ(Entries(ids::kValueList),
              (Strings{"0     0.00", "1     5.00", "2     10.00", "3     15.00"}));
    EXPECT_EQ(NewMessages(), Strings{});
}

// A new user's road through the parameter commands: every step changes the
// description file only in the slots it concerns, and never an experiment file.
TEST_F(ParameterCommands, NewSetChangesOnlyTheSlotsConcerned) {
    const fs::path fresh = dir / "fresh.dsc";
    const fs::path freshExp = dir / "fresh.exp";
    const fs::path freshTrn = dir / "fresh.trn";
    platform.QueueFileChoice(fresh.string());
    platform.Command(ids::kNewDescription);
    platform.Click(ids::kParameterization);
    std::string last = FileBytes(fresh);
    // Compares the file with the state after the previous step and then moves that state on, so
    // each call names only the slots changed since the last one. The steps depend on each other
    // and cannot be reordered.
    const auto step = [&](const char* what, std::vector<int> slots) {
        SCOPED_TRACE(what);
        const std::string now = FileBytes(fresh);
        EXPECT_EQ(ChangedSlots(last, now), slots);
        EXPECT_EQ(fs::file_size(fresh), 28800u);
        EXPECT_EQ(fs::file_size(freshExp), 0u);
        EXPECT_EQ(fs::file_size(freshTrn), 0u);
        last = now;
    };

    platform.QueueType(parameter_ids::kName, "Smoke");
    platform.QueueClick(parameter_ids::kYesNo);
    platform.QueueOk();
    platform.Click(ids::kAdd);
    step("Yes/No added", {0});

    platform.QueueType(parameter_ids::kName, "Pressure");
    platform.QueueClick(parameter_ids::kRange);
    platform.QueueType(parameter_ids::kSubranges, "4");
    platform.QueueType(parameter_ids::kLow, "0");
    platform.QueueType(parameter_ids::kUpper, "10");
    platform.QueueOk();
    platform.Click(ids::kAdd);
    // New parameters take the lowest free slot: Smoke got 0, so Pressure gets 1.
    step("range added", {1});
    EXPECT_EQ(Entries(ids::kNameList), (Strings{"00    Smoke", "01    Pressure"}));

    platform.Select(ids::kNameList, 0);
    EXPECT_EQ(Entries(ids::kValueList), (Strings{"0    YES", "1    NO"}));
    platform.Select(ids::kNameList, 1);
    EXPECT_EQ(Entries(ids::kValueList),
              (Strings{"0     0.00", "1     2.50", "2     5.00", "3     7.50"}));
    platform.Select(ids::kValueList, 1);
    step("picked", {});

    platform.QueueErase(parameter_ids::kSubranges, 5);
    platform.QueueType(parameter_ids::kSubranges, "5");
    platform.QueueOk();
    platform.Command(ids::kEditCommand);
    step("range edited", {1});
    EXPECT_EQ(StoredSlot(fresh, 1).subrangeCount, 5);

    platform.Select(ids::kNameList, 0);
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDelete);
    // Deleting slot 0 does not renumber the others. Pressure keeps label 01 and only its row in
    // the list changes.
    step("Yes/No deleted", {0});
    EXPECT_EQ(Entries(ids::kNameList), Strings{"01    Pressure"});
    EXPECT_EQ(NewMessages().back(), std::string(messages::kDeleteParameterBefore) + "Smoke" +
                                        messages::kDeleteParameterAfter);
}

// Two windows on one set: B deletes Size from slot 01, and Flow takes the slot. A still
// lists Size; its Edit, Delete and Delete All write nothing from that stale copy, say
// so, and show the file as it is.
TEST_F(ParameterCommands, StaleParameterOfAnotherWindowIsNeverWrittenOver) {
    // Read before any case runs, since each case leaves Flow in slot 1 and the next one needs Size
    // there again.
    const std::string original = FileBytes(dsc);
    struct Case {
        const char* command;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Edit",
         [&] {
             platform.QueueType(parameter_ids::kName, " rod");
             platform.QueueOk();
             platform.Command(ids::kEditCommand);
         }},
        {"Delete",
         [&] {
             platform.QueueAnswer(Answer::Ok);
             platform.Click(ids::kDelete);
         }},
        {"Delete All",
         [&] {
             platform.QueueAnswer(Answer::Ok);
             platform.Click(ids::kDeleteAll);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        test::WriteFileBytes(dsc, original);
        // Opens only after the file is restored, so that this window loads Size and its copy is
        // out of date once the other window has acted.
        OpenSetIn(ids::kParameterization);
        platform.Select(ids::kNameList, 1);
        ASSERT_EQ(NameText(state.parameters[1]), "Size");
        // Drops the messages so far, so that the last message read after the command comes from
        // the command.
        NewMessages();
        {
            // The second window has its own platform and state and shares only the file with the
            // first. The form is declared last and so destroyed first, while the platform and
            // state it was built on still exist.
            HeadlessPlatform otherPlatform;
            AppState other;
            InitialiseAppState(other);
            VormexDlg otherForm{otherPlatform, other};
            otherPlatform.SetMainWindow(otherForm);
            otherPlatform.Open(otherForm);
            otherPlatform.QueueFileChoice(dsc.string());
            otherPlatform.Command(ids::kOpenDescription);
            otherPlatform.Click(ids::kParameterization);
            otherPlatform.Select(ids::kNameList, 1);
            otherPlatform.QueueAnswer(Answer::Ok);
            otherPlatform.Click(ids::kDelete);
            otherPlatform.Close(otherForm);
        }
        // Flow lands in slot 1 because the other window just freed it. The case depends on that
        // reuse, hence the assertion.
        ASSERT_EQ(StoreNewParameter(NoHistory(), dsc.string(), YesNoParameter("Flow")).slot, 1);
        const std::string changed = FileBytes(dsc);

        c.run();

        EXPECT_EQ(ChangedSlots(changed, FileBytes(dsc)), std::vector<int>{});
        // The message gives the name from this window's old copy, Size, although the slot now
        // holds Flow; the checks below show the copy and the list replaced from the file.
        EXPECT_EQ(NewMessages().back(),
                  "The parameter Size was changed by another program. The list now shows the "
                  "description file as it is.");
        EXPECT_EQ(NameText(state.parameters[1]), "Flow");
        EXPECT_EQ(Entries(ids::kNameList),
                  (Strings{kNames[0], "01    Flow", kNames[2], kNames[3]}));
    }
    // A slot the list shows free and another program filled stops Delete All too, by
    // the name the file now gives it.
    test::WriteFileBytes(dsc, original);
    OpenSetIn(ids::kParameterization);
    // Stored after the form has loaded the set, so the list does not know it. Slot 3 is the lowest
    // free one, as 0 to 2 and 7 are taken.
    ASSERT_EQ(StoreNewParameter(NoHistory(), dsc.string(), YesNoParameter("Wind")).slot, 3);
    const std::string filled = FileBytes(dsc);
    NewMessages();
    platform.QueueAnswer(Answer::Ok);
    platform.Click(ids::kDeleteAll);
    // The question was answered with OK, and still nothing is deleted: confirmation does not
    // override the comparison with the file.
    EXPECT_EQ(ChangedSlots(filled, FileBytes(dsc)), std::vector<int>{});
    EXPECT_EQ(NewMessages().back(),
              "The parameter Wind was changed by another program. The list now shows the "
              "description file as it is.");
}

} // namespace
} // namespace quillet::testing
