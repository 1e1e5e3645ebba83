// The new-parameter dialog: the draft as the user types, and what OK stores.

#include "ParameterFixture.h"

#include "drive/Transcript.h"
#include "forms/Messages.h"
#include "resources/ParameterIds.h"

#include <functional>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

// The dialog hides these until Range? is clicked, as a fresh draft has no kind yet.
constexpr int kRangeControls[] = {parameter_ids::kSubranges, parameter_ids::kLow,
                                  parameter_ids::kUpper,     parameter_ids::kSubrangesLabel,
                                  parameter_ids::kLowLabel,  parameter_ids::kUpperLabel};

// This class opens no set, so each test opens one itself or leaves it out. OpenNewDialog gives a
// dialog without a modal run, which a test can look at between steps; AddThroughForm goes the
// whole way from the main form's button.
class NewParameterDialog : public ParameterFixture {
protected:
    // Adds a parameter through the form's Add button: actions run inside the dialog,
    // then OK.
    void AddThroughForm(const std::function<void()>& actions) {
        // The steps are queued before the click, because the click on Add returns after the dialog
        // has ended.
        platform.Queue(actions);
        platform.QueueOk();
        platform.Click(ids::kAdd);
    }
};

TEST_F(NewParameterDialog, OpensWithAFreshDraftAndTheRangeControlsHidden) {
    // Sets up an old draft with a value in each member checked below, so that one the dialog
    // forgets to reset shows up.
    std::memset(&state.newParameter, 0, sizeof state.newParameter);
    std::strcpy(state.newParameter.name, "Old name");
    state.newParameter.yesNo = 1;
    state.newParameter.subrangeCount = 7;
    state.newParameter.lowBoundary = 1;
    state.newParameter.upperBoundary = 2;

    QuilletDlg& dialog = OpenNewDialog();

    // Only the first character marks the name as never typed; the rest stays.
    EXPECT_EQ(std::string(state.newParameter.name), " ld name");
    EXPECT_EQ(state.newParameter.yesNo, UNSET);
    EXPECT_EQ(state.newParameter.subrangeCount, UNSET);
    EXPECT_EQ(state.newParameter.lowBoundary, 999999.0);
    EXPECT_EQ(state.newParameter.upperBoundary, 999999.0);
    for (int id : kRangeControls)
        EXPECT_FALSE(Field(dialog, id).visible) << id;
    // yesNo is UNSET both for a fresh draft and for a range, so the draft alone cannot tell them
    // apart. Before the first click neither button is checked.
    EXPECT_FALSE(Field(dialog, parameter_ids::kYesNo).checked);
    EXPECT_FALSE(Field(dialog, parameter_ids::kRange).checked);

    platform.Click(parameter_ids::kRange);
    for (int id : kRangeControls)
        EXPECT_TRUE(Field(dialog, id).visible) << id;
    platform.Click(parameter_ids::kYesNo);
    for (int id : kRangeControls)
        EXPECT_FALSE(Field(dialog, id).visible) << id;
    // The click changes the draft at once; OK is not needed for it.
    EXPECT_EQ(state.newParameter.yesNo, 1);
}

TEST_F(NewParameterDialog, NameFieldHoldsAtMost255Characters) {
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(parameter_ids::kName, std::string(300, 'n'));
    EXPECT_EQ(Field(dialog, parameter_ids::kName).text, std::string(255, 'n'));
    EXPECT_EQ(std::string(state.newParameter.name), std::string(255, 'n'));

    // The record holds bytes: a longer name of two-byte characters keeps whole ones.
    platform.Erase(parameter_ids::kName, 255);
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\u00e9";
    // The 200 characters are 400 bytes. 255 bytes have room for 127 whole characters, so the
    // record ends at 254; cutting at 255 would leave half a character at the end.
    platform.Type(parameter_ids::kName, accents);
    EXPECT_EQ(std::string(state.newParameter.name), accents.substr(0, 254));
}

TEST_F(NewParameterDialog, BoundariesAreTheDoubleOfTheDecimalTyped) {
    OpenNewDialog();
    platform.Click(parameter_ids::kRange);
    struct Case {
        const char* typed;
        double stored; // UNSET: not a number
    };
    // A comma counts as a decimal point, blanks around the number are allowed, and an exponent
    // needs digits. A second separator, a blank inside, text behind the number, infinity and a
    // value beyond the range of double such as 1e999 give UNSET.
    const Case cases[] = {
        {"0.05", 0.05},     {"-2.5", -2.5},    {"+3", 3.0},      {"1e3", 1000.0},
        {"0,05", 0.05},     {" 12.9 ", 12.9},  {".5", 0.5},      {"-1.5E-2", -0.015},
        {"", UNSET},        {"kelvin", UNSET}, {"7kg", UNSET},   {"1e", UNSET},
        {"1.000,5", UNSET}, {"1 000", UNSET},  {"1e999", UNSET}, {"inf", UNSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform.Type(parameter_ids::kLow, c.typed);
        platform.Type(parameter_ids::kUpper, c.typed);
        // Compared for equality and not within a tolerance: the stored value has to be the very
        // double that the compiler makes of the same decimal.
        EXPECT_EQ(state.newParameter.lowBoundary, c.stored);
        EXPECT_EQ(state.newParameter.upperBoundary, c.stored);
        platform.Erase(parameter_ids::kLow, static_cast<int>(std::strlen(c.typed)));
        platform.Erase(parameter_ids::kUpper, static_cast<int>(std::strlen(c.typed)));
        EXPECT_EQ(state.newParameter.lowBoundary, 999999.0);
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(NewParameterDialog, SubrangeCountAbove50IsRefusedKeystrokeByKeystroke) {
    QuilletDlg& dialog = OpenNewDialog();
    platform.Click(parameter_ids::kRange);

    // "1e" holds no count: the field is left empty.
    platform.Type(parameter_ids::kSubranges, "1e2");
    // Traced by keystroke: 1 is a count, 1e is none and sets UNSET, and 1e2 is 100 and refused.
    // What comes back is the state before the last key, which is UNSET and so an empty field, not
    // the 1.
    EXPECT_EQ(NewMessages(), Strings{"You cannot use quantity of subranges more than 50."});
    EXPECT_EQ(Field(dialog, parameter_ids::kSubranges).text, "");
    EXPECT_EQ(state.newParameter.subrangeCount, UNSET);

    platform.Type(parameter_ids::kSubranges, "5");
    EXPECT_EQ(state.newParameter.subrangeCount, 5);

    // The field then shows the count that is kept.
    platform.Type(parameter_ids::kSubranges, "1");
    EXPECT_EQ(NewMessages(), Strings{messages::kTooManySubranges});
    EXPECT_EQ(Field(dialog, parameter_ids::kSubranges).text, "5");
    EXPECT_EQ(state.newParameter.subrangeCount, 5);
    // 50 itself is allowed. The next 0 would make 500, so the field goes back to 50.
    platform.Type(parameter_ids::kSubranges, "0");
    EXPECT_EQ(Field(dialog, parameter_ids::kSubranges).text, "50");
    EXPECT_EQ(state.newParameter.subrangeCount, 50);
    platform.Type(parameter_ids::kSubranges, "0");
    EXPECT_EQ(NewMessages(), Strings{messages::kTooManySubranges});
    EXPECT_EQ(Field(dialog, parameter_ids::kSubranges).text, "50");

    // Whole numbers however written; a fraction or no number keeps no count.
    const std::vector<std::pair<std::string, std::int32_t>> counts = {
        {"+7", 7}, {"7.00", 7}, {"1e1", 10}, {"-4", -4}, {"2.5", UNSET}, {"x", UNSET}, {"", UNSET}};
    // The keys arrive one at a time, so 1e1 goes through 1 and 1e to 10. -4 is kept as it is,
    // since the lower limit is checked at OK and not here; 2.5 ends as UNSET though 2 was a count
    // on the way.
    for (const auto& [typed, count] : counts) {
        platform.Erase(parameter_ids::kSubranges,
                       static_cast<int>(Field(dialog, parameter_ids::kSubranges).text.size()));
        platform.Type(parameter_ids::kSubranges, typed);
        EXPECT_EQ(state.newParameter.subrangeCount, count) << typed;
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

// What OK cannot store is refused with a message that names the field; the field is
// selected and the dialog stays open, and nothing is written.
TEST_F(NewParameterDialog, OkRefusesWhatCannotBeStoredAndSelectsTheField) {
    OpenSetIn(ids::kParameterization);
    const std::string before = FileBytes(dsc);
    struct Case {
        const char* name;
        const char* subranges;
        const char* low;
        const char* upper;
        const char* message;
        int field;
    };
    const char* const kLowNaN =
        "'Low Boundary of Range' is not a number. Type a number such as 12, -2.5, 0.05 or 1e3.";
    const char* const kUpperNaN =
        "'Upper Boundary of Range' is not a number. Type a number such as 12, -2.5, 0.05 or 1e3.";
    const char* const kCountNaN =
        "'Quantity of Subranges' is not a number. Type a whole number from 1 to 50.";
    const char* const kOrder =
        "'Low Boundary of Range' must be less than 'Upper Boundary of Range'.";
    // Each row has one fault and names the field that must get the focus. The texts four and 2.5
    // both leave the count UNSET, yet their messages differ, so OK has to look at the text of the
    // field. 0.5 and 0,5 are the same number, and equal boundaries are refused like reversed ones.
    // A blank in the first place is also the mark of a name not typed yet, so a stored name cannot
    // begin with one.
    const Case cases[] = {
        {"", "4", "0", "1", "You did not type the name of the parameter.", parameter_ids::kName},
        {" Depth", "4", "0", "1", "The name of the parameter cannot begin with a blank.",
         parameter_ids::kName},
        {"Depth", "", "0", "1", kCountNaN, parameter_ids::kSubranges},
        {"Depth", "four", "0", "1", kCountNaN, parameter_ids::kSubranges},
        {"Depth", "2.5", "0", "1",
         "'Quantity of Subranges' takes whole numbers only. Type a whole number from 1 to 50.",
         parameter_ids::kSubranges},
        {"Depth", "0", "0", "1", "You cannot use quantity of subranges less than 1.",
         parameter_ids::kSubranges},
        {"Depth", "-4", "0", "1", "You cannot use quantity of subranges less than 1.",
         parameter_ids::kSubranges},
        {"Depth", "4", "", "1", kLowNaN, parameter_ids::kLow},
        {"Depth", "4", "low", "1", kLowNaN, parameter_ids::kLow},
        {"Depth", "4", "0", "1.2.3", kUpperNaN, parameter_ids::kUpper},
        {"Depth", "4", "0", "1e", kUpperNaN, parameter_ids::kUpper},
        {"Depth", "4", "0.5", "0,5", kOrder, parameter_ids::kLow},
        {"Depth", "4", "10", "-10", kOrder, parameter_ids::kLow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.subranges + "|" + c.low + "|" + c.upper);
        // A new dialog for each case resets the draft, and it replaces the one that the refused OK
        // left open.
        QuilletDlg& dialog = OpenNewDialog();
        platform.Type(parameter_ids::kName, c.name);
        platform.Click(parameter_ids::kRange);
        platform.Type(parameter_ids::kSubranges, c.subranges);
        platform.Type(parameter_ids::kLow, c.low);
        platform.Type(parameter_ids::kUpper, c.upper);

        platform.Ok();

        EXPECT_EQ(NewMessages(), Strings{c.message});
        EXPECT_FALSE(Ended(dialog));
        EXPECT_EQ(platform.Window(dialog).focus, c.field);
        EXPECT_EQ(Field(dialog, c.field).caret, 0);
        EXPECT_EQ(Field(dialog, c.field).selected,
                  static_cast<int>(Field(dialog, c.field).text.size()));
        EXPECT_EQ(FileBytes(dsc), before);
    }

    // A name typed and erased again, and one never typed, are not stored either, also
    // for a Yes/No parameter; no range is asked for.
    for (const char* typed : {"", "ab"}) {
        // With nothing typed the draft still has its mark, a blank first character; with ab typed
        // and erased the name has been changed and emptied. Both have to get the message for a
        // missing name, not the one for a leading blank.
        QuilletDlg& dialog = OpenNewDialog();
        platform.Type(parameter_ids::kName, typed);
        platform.Erase(parameter_ids::kName, static_cast<int>(std::strlen(typed)));
        platform.Click(parameter_ids::kYesNo);
        platform.Ok();
        EXPECT_EQ(NewMessages(), Strings{messages::kNameNeeded});
        EXPECT_FALSE(Ended(dialog));
    }
    EXPECT_EQ(FileBytes(dsc), before);

    // Once the fields are right, the same dialog stores what they show.
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(parameter_ids::kName, "Depth");
    platform.Click(parameter_ids::kRange);
    platform.Type(parameter_ids::kSubranges, "11");
    platform.Type(parameter_ids::kLow, "-0,05");
    // This text is the one fault here. The refused OK must keep the other fields and the draft,
    // since the upper boundary alone is typed again before the second OK.
    platform.Type(parameter_ids::kUpper, "abc");
    platform.Ok();
    EXPECT_EQ(NewMessages(), Strings{kUpperNaN});
    platform.Erase(parameter_ids::kUpper, 3);
    platform.Type(parameter_ids::kUpper, "1.6e-1");
    platform.Ok();
    EXPECT_TRUE(Ended(dialog));
    // Slots 0 to 2 are used and Pressure is in 07, so 3 is the first free one.
    const ParameterRecord stored = StoredSlot(dsc, 3);
    EXPECT_EQ(std::string(stored.name), "Depth");
    EXPECT_EQ(stored.subrangeCount, 11);
    EXPECT_EQ(stored.lowBoundary, -0.05);
    EXPECT_EQ(stored.upperBoundary, 0.16);
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(NewParameterDialog, OkStoresTheDraftInTheFirstFreeSlotWithThatSlotsLabel) {
    // Slots 0 and 2 used, 1 free: the new parameter goes into slot 1.
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), 1, FreeSlot(1)), IoStatus::Ok);
    OpenSetIn(ids::kParameterization);
    const std::string before = FileBytes(dsc);

    AddThroughForm([this] {
        platform.Type(parameter_ids::kName, "Humidity");
        platform.Click(parameter_ids::kRange);
        platform.Type(parameter_ids::kSubranges, "4");
        platform.Type(parameter_ids::kLow, "0");
        platform.Type(parameter_ids::kUpper, "10");
    });

    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(ChangedSlots(before, FileBytes(dsc)), std::vector<int>{1});
    const ParameterRecord stored = StoredSlot(dsc, 1);
    EXPECT_EQ(std::string(stored.name), "Humidity");
    // The label comes from the slot and not from the draft.
    EXPECT_EQ(std::string(stored.label), "01");
    EXPECT_EQ(stored.yesNo, UNSET);
    EXPECT_EQ(stored.subrangeCount, 4);
    EXPECT_EQ(stored.lowBoundary, 0.0);
    EXPECT_EQ(stored.upperBoundary, 10.0);
    // The form shows it at once.
    EXPECT_EQ(Entries(ids::kNameList),
              (Strings{"00    Colour", "01    Humidity", "02    Temperature", "07    Pressure"}));
}

TEST_F(NewParameterDialog, StoredKindFollowsTheLastRadioButtonClicked) {
    OpenSetIn(ids::kParameterization);
    struct Case {
        const char* name;
        std::function<void(HeadlessPlatform&)> actions;
        std::int32_t yesNo;
        std::int32_t count;
        double low;
        double upper;
    };
    // Yes/No here sets yesNo to 1 and leaves the numbers alone, so 3, -5 and 5 are stored with it.
    // The edit dialog differs: there the same click sets the numbers to UNSET. In the last case
    // 2.5 and x had already made the count and the low boundary UNSET, and OK does not object, as
    // the kind is Yes/No. A name with no kind chosen is stored too, with its numbers UNSET.
    const Case cases[] = {
        {"OnlyName", [](HeadlessPlatform&) {}, UNSET, UNSET, 999999.0, 999999.0},
        // Values typed before Yes/No? stay with the stored record.
        {"RangeThenYesNo",
         [](HeadlessPlatform& p) {
             p.Click(parameter_ids::kRange);
             p.Type(parameter_ids::kSubranges, "3");
             p.Type(parameter_ids::kLow, "-5");
             p.Type(parameter_ids::kUpper, "5");
             p.Click(parameter_ids::kYesNo);
         },
         1, 3, -5.0, 5.0},
        // Range? after Yes/No? makes it a range parameter again.
        {"YesNoThenRange",
         [](HeadlessPlatform& p) {
             p.Click(parameter_ids::kYesNo);
             p.Click(parameter_ids::kRange);
             p.Type(parameter_ids::kSubranges, "2");
             p.Type(parameter_ids::kLow, "0.5");
             p.Type(parameter_ids::kUpper, "2.5");
         },
         UNSET, 2, 0.5, 2.5},
        // Numbers typed before Yes/No? are kept as they are: no range is asked for.
        {"YesNoAfterAFraction",
         [](HeadlessPlatform& p) {
             p.Click(parameter_ids::kRange);
             p.Type(parameter_ids::kSubranges, "2.5");
             p.Type(parameter_ids::kLow, "x");
             p.Click(parameter_ids::kYesNo);
         },
         1, UNSET, 999999.0, 999999.0},
    };
    int slot = 3; // the first free slot of the set
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddThroughForm([&] {
            platform.Type(parameter_ids::kName, c.name);
            c.actions(platform);
        });
        // Each case takes the next free slot, 3 to 6. These four are all there are before Pressure
        // in slot 07, so a fifth case would not be stored where slot++ looks for it.
        const ParameterRecord stored = StoredSlot(dsc, slot++);
        EXPECT_EQ(std::string(stored.name), c.name);
        EXPECT_EQ(stored.yesNo, c.yesNo);
        EXPECT_EQ(stored.subrangeCount, c.count);
        EXPECT_EQ(stored.lowBoundary, c.low);
        EXPECT_EQ(stored.upperBoundary, c.upper);
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(NewParameterDialog, RefusedOkKeepsTheDialogOpenInTheTranscript) {
    OpenSetIn(ids::kParameterization);
    const std::string before = FileBytes(dsc);

    platform.Queue([this] { platform.Type(parameter_ids::kName, " Leading"); });
    platform.QueueOk();
    // The OK before it is refused, so the dialog is still open, and this Cancel is what ends the
    // modal run and lets Click return.
    platform.QueueCancel();
    platform.Click(ids::kAdd);

    EXPECT_EQ(FileBytes(dsc), before);
    EXPECT_EQ(Transcript(platform),
              (Strings{"file dialog: open \"Select file with description of parameters\" -> " +
                           dsc.string(),
                       "menu 32790: 1 " + dsc.string(), "dialog 129 opened",
                       "message: The name of the parameter cannot begin with a blank. [OK]",
                       "dialog 129 closed Cancel"}));
}

TEST_F(NewParameterDialog, FullDescriptionFileIsToldAndKeepsWhatWasTyped) {
    for (int k = 0; k < kParameterSlots; ++k) {
        // Fills the free slots and leaves the used ones alone, so all of them are in use at the
        // end.
        if (IsFreeSlot(StoredSlot(dsc, k))) {
            ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), k,
                                         InSlot(YesNoParameter("Filler"), k)),
                      IoStatus::Ok);
        }
    }
    OpenSet();
    const std::string before = FileBytes(dsc);
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(parameter_ids::kName, "Latecomer");
    platform.Click(parameter_ids::kYesNo);

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{"A set holds at most 100 parameters, and all 100 are in use. "
                                     "Delete a parameter before you add another one."});
    EXPECT_FALSE(Ended(dialog));
    EXPECT_EQ(FileBytes(dsc), before);

    // Once a slot is free, the same OK stores what was typed.
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), 42, FreeSlot(42)), IoStatus::Ok);
    // Slot 42 was freed in the file alone, and neither the set nor the dialog is opened again. OK
    // has to look for a free slot in the file at each attempt; in the table loaded before, all
    // slots would still be in use.
    platform.Ok();
    EXPECT_TRUE(Ended(dialog));
    EXPECT_EQ(Result(dialog), kIdOk);
    // The draft outlived the refused OK, so the name typed before it is stored.
    EXPECT_EQ(std::string(StoredSlot(dsc, 42).name), "Latecomer");
    EXPECT_EQ(StoredSlot(dsc, 42).yesNo, 1);
}

TEST_F(NewParameterDialog, UnwritableDescriptionFileIsToldAndTheDialogStaysOpen) {
    OpenSet();
    QuilletDlg& dialog = OpenNewDialog();
    // A name alone can be stored, so no kind has to be chosen for OK to reach the write.
    platform.Type(parameter_ids::kName, "Pressure");
    // The file is removed once the dialog is open. OK must report the failed write and not make a
    // new file in its place.
    fs::remove(dsc);

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::CannotWrite(dsc.string())});
    EXPECT_FALSE(Ended(dialog));
    EXPECT_FALSE(fs::exists(dsc));
}

TEST_F(NewParameterDialog, OkWithoutADescriptionSetSaysSoAndStaysOpen) {
    // The fixture has written a description file, but this test opens no set, so there is no file
    // for OK to write to.
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(parameter_ids::kName, "Pressure");

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});
    EXPECT_FALSE(Ended(dialog));
    platform.Cancel();
    EXPECT_EQ(Result(dialog), kIdCancel);
}

} // namespace
} // namespace quillet::testing
