// The new-parameter dialog: the draft as the user types, and what OK stores.

#include "ParameterFixture.h"

#include "drive/Transcript.h"
#include "forms/Messages.h"

#include <functional>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

// These tests follow a new parameter from the dialog's draft, state.newParameter, to a slot of the
// description file. Opening the dialog resets the draft, each keystroke or click updates it, and
// OK stores it in the first free slot under that slot's label. Tests about the draft or about a
// refused OK open the dialog on its own with OpenNewDialog and can look at it while it stays open.
// Tests about what gets stored mostly go through the main form's Add button, which needs the set
// opened in the parameterization form first.
constexpr int kRangeControls[] = {1009, 1010, 1011, 1013, 1014, 1015};

class NewParameterDialog : public ParameterFixture {
protected:
    // Adds a parameter through the form's Add button: actions run inside the dialog,
    // then OK.
    void AddThroughForm(const std::function<void()>& actions) {
        // Actions and OK must be queued before the click, because the dialog opens, runs and
        // closes within it. For the same reason the actions may capture a caller's locals by
        // reference.
        platform.Queue(actions);
        platform.QueueOk();
        platform.Click(ids::kAdd);
    }
};

TEST_F(NewParameterDialog, OpensWithAFreshDraftAndTheRangeControlsHidden) {
    // Fills the draft with leftovers of an earlier use, to show that opening the dialog resets
    // them.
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
    // Neither kind is chosen beforehand, which is also why the range controls start hidden.
    EXPECT_FALSE(Field(dialog, 1007).checked);
    EXPECT_FALSE(Field(dialog, 1008).checked);

    platform.Click(1008);
    for (int id : kRangeControls)
        EXPECT_TRUE(Field(dialog, id).visible) << id;
    platform.Click(1007);
    for (int id : kRangeControls)
        EXPECT_FALSE(Field(dialog, id).visible) << id;
    EXPECT_EQ(state.newParameter.yesNo, 1);
}

TEST_F(NewParameterDialog, NameFieldHoldsAtMost255Characters) {
    QuilletDlg& dialog = OpenNewDialog();
    // The field itself stops at 255 characters, so the record receives a text that already fits.
    platform.Type(1006, std::string(300, 'n'));
    EXPECT_EQ(Field(dialog, 1006).text, std::string(255, 'n'));
    EXPECT_EQ(std::string(state.newParameter.name), std::string(255, 'n'));

    // The record holds bytes: a longer name of two-byte characters keeps whole ones.
    platform.Erase(1006, 255);
    // Each of these characters takes two bytes, so 200 of them pass the field's limit but make 400
    // bytes. The record has room for 255, which would split the 128th character; 127 whole ones
    // make 254 bytes.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\u00e9";
    platform.Type(1006, accents);
    EXPECT_EQ(std::string(state.newParameter.name), accents.substr(0, 254));
}

TEST_F(NewParameterDialog, BoundariesAreTheIntegerTheTextBeginsWith) {
    OpenNewDialog();
    platform.Click(1008);
    struct Case {
        const char* typed;
        double stored;
    };
    // Reading skips leading blanks, takes a sign and digits, and stops at the first other
    // character: "  +7kg" gives 7, "12.9" stops at the point, and "kelvin" has no digits and gives
    // 0.
    const Case cases[] = {{"12.9", 12.0}, {"-3", -3.0}, {"kelvin", 0.0}, {"  +7kg", 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform.Type(1010, c.typed);
        platform.Type(1011, c.typed);
        EXPECT_EQ(state.newParameter.lowBoundary, c.stored);
        EXPECT_EQ(state.newParameter.upperBoundary, c.stored);
        // Type appends, so each field is emptied by the length just typed before the next case.
        platform.Erase(1010, static_cast<int>(std::strlen(c.typed)));
        platform.Erase(1011, static_cast<int>(std::strlen(c.typed)));
        // An erased field reads as 0.
        EXPECT_EQ(state.newParameter.lowBoundary, 0.0);
        EXPECT_EQ(state.newParameter.upperBoundary, 0.0);
    }
    // Low and upper are equal in each case, and still no message appears: the boundaries are not
    // compared while typing.
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(NewParameterDialog, SubrangeCountAbove50IsRefusedKeystrokeByKeystroke) {
    QuilletDlg& dialog = OpenNewDialog();
    platform.Click(1008);

    platform.Type(1009, "5");
    EXPECT_EQ(state.newParameter.subrangeCount, 5);
    EXPECT_EQ(NewMessages(), Strings{});

    // The second keystroke makes "51", which is over the limit: the field is reset to one blank
    // and the draft keeps 5.
    platform.Type(1009, "1");
    EXPECT_EQ(NewMessages(), Strings{messages::kTooManySubranges});
    EXPECT_EQ(Field(dialog, 1009).text, " ");
    EXPECT_EQ(state.newParameter.subrangeCount, 5);

    // The blank left in the field is skipped when the next count is read.
    platform.Type(1009, "50");
    EXPECT_EQ(Field(dialog, 1009).text, " 50");
    EXPECT_EQ(state.newParameter.subrangeCount, 50);
    // Three characters, because the blank in front of 50 has to go as well.
    platform.Erase(1009, 3);
    // Only the upper limit is checked while typing, so a negative count reaches the draft without
    // a message.
    platform.Type(1009, "-4");
    EXPECT_EQ(state.newParameter.subrangeCount, -4);
    platform.Erase(1009, 2);
    EXPECT_EQ(state.newParameter.subrangeCount, 0);
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(NewParameterDialog, OkStoresTheDraftInTheFirstFreeSlotWithThatSlotsLabel) {
    // Slots 0 and 2 used, 1 free: the new parameter goes into slot 1.
    ASSERT_EQ(WriteParameterSlot(dsc.string(), 1, FreeSlot(1)), IoStatus::Ok);
    OpenSetIn(ids::kParameterization);
    // Taken after slot 1 was freed, so the comparison below shows only what the dialog wrote.
    const std::string before = FileBytes(dsc);

    AddThroughForm([this] {
        platform.Type(1006, "Humidity");
        platform.Click(1008);
        platform.Type(1009, "4");
        platform.Type(1010, "0");
        platform.Type(1011, "10");
    });

    EXPECT_EQ(NewMessages(), Strings{});
    EXPECT_EQ(ChangedSlots(before, FileBytes(dsc)), std::vector<int>{1});
    const ParameterRecord stored = StoredSlot(dsc, 1);
    EXPECT_EQ(std::string(stored.name), "Humidity");
    // The label comes from the slot the record lands in, not from anything typed.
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
    // Unlike the edit dialog, this one also stores a draft that has just a name and is neither
    // kind.
    const Case cases[] = {
        {"OnlyName", [](HeadlessPlatform&) {}, UNSET, UNSET, 999999.0, 999999.0},
        // Values typed before Yes/No? stay with the stored record.
        {"RangeThenYesNo",
         [](HeadlessPlatform& p) {
             // In this dialog Yes/No? only sets yesNo and hides the controls. In the edit dialog
             // the same click also clears the numbers.
             p.Click(1008);
             p.Type(1009, "3");
             p.Type(1010, "-5");
             p.Type(1011, "5");
             p.Click(1007);
         },
         1, 3, -5.0, 5.0},
        // Range? after Yes/No? makes it a range parameter again.
        {"YesNoThenRange",
         [](HeadlessPlatform& p) {
             // No boundaries are typed here, so they are stored with the unset value they had when
             // the dialog opened.
             p.Click(1007);
             p.Click(1008);
             p.Type(1009, "2");
         },
         UNSET, 2, 999999.0, 999999.0},
    };
    // Each run fills the next free slot, so the three cases land in 3, 4 and 5. Counting up works
    // only as far as slot 6, since Pressure occupies slot 7.
    int slot = 3; // the first free slot of the set
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddThroughForm([&] {
            platform.Type(1006, c.name);
            c.actions(platform);
        });
        const ParameterRecord stored = StoredSlot(dsc, slot++);
        EXPECT_EQ(std::string(stored.name), c.name);
        EXPECT_EQ(stored.yesNo, c.yesNo);
        EXPECT_EQ(stored.subrangeCount, c.count);
        EXPECT_EQ(stored.lowBoundary, c.low);
        EXPECT_EQ(stored.upperBoundary, c.upper);
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(NewParameterDialog, NameWithALeadingBlankIsNeverStoredAnErasedOneIs) {
    OpenSetIn(ids::kParameterization);
    const std::string before = FileBytes(dsc);

    // An untouched draft still has the blank that opening put at the start of its name, and that
    // blank is what keeps it from being stored. A typed leading blank has the same effect.
    AddThroughForm([] {}); // nothing typed
    AddThroughForm([this] { platform.Type(1006, " Leading"); });
    EXPECT_EQ(FileBytes(dsc), before);

    // Typing and erasing replaces that blank with an empty name. Its first byte is zero, not a
    // blank, so OK stores the record.
    AddThroughForm([this] {
        platform.Type(1006, "ab");
        platform.Erase(1006, 2);
        platform.Click(1007);
    });
    EXPECT_EQ(ChangedSlots(before, FileBytes(dsc)), std::vector<int>{3});
    const ParameterRecord stored = StoredSlot(dsc, 3);
    EXPECT_EQ(stored.name[0], '\0');
    EXPECT_EQ(stored.yesNo, 1);

    EXPECT_EQ(NewMessages(), Strings{});
    // All three runs close with OK, whether or not anything was stored. Only the last is followed
    // by the menu entry for undoing the add.
    EXPECT_EQ(Transcript(platform),
              (Strings{"file dialog: open \"Select file with description of parameters\" -> " +
                           dsc.string(),
                       "menu 32790: 1 " + dsc.string(), "dialog 129 opened", "dialog 129 closed OK",
                       "dialog 129 opened", "dialog 129 closed OK", "dialog 129 opened",
                       "dialog 129 closed OK", "menu 32780: Undo Add Parameter"}));
}

TEST_F(NewParameterDialog, FullDescriptionFileIsToldAndKeepsWhatWasTyped) {
    for (int k = 0; k < kParameterSlots; ++k) {
        // Fills just the slots that are still free, so that the records already in the set stay as
        // they are.
        if (IsFreeSlot(StoredSlot(dsc, k))) {
            ASSERT_EQ(WriteParameterSlot(dsc.string(), k, InSlot(YesNoParameter("Filler"), k)),
                      IoStatus::Ok);
        }
    }
    // Opened only after the file is full, so the dialog works on a set without a free slot.
    OpenSet();
    const std::string before = FileBytes(dsc);
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(1006, "Latecomer");
    platform.Click(1007);

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::kAllSlotsUsed});
    EXPECT_FALSE(Ended(dialog));
    EXPECT_EQ(FileBytes(dsc), before);

    // Once a slot is free, the same OK stores what was typed.
    ASSERT_EQ(WriteParameterSlot(dsc.string(), 42, FreeSlot(42)), IoStatus::Ok);
    // Slot 42 was freed in the file alone, not in the table in memory, so this OK has to look at
    // the file again to find it.
    platform.Ok();
    EXPECT_TRUE(Ended(dialog));
    EXPECT_EQ(Result(dialog), kIdOk);
    EXPECT_EQ(std::string(StoredSlot(dsc, 42).name), "Latecomer");
    EXPECT_EQ(StoredSlot(dsc, 42).yesNo, 1);
}

TEST_F(NewParameterDialog, UnwritableDescriptionFileIsToldAndTheDialogStaysOpen) {
    OpenSet();
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(1006, "Pressure");
    // Removed while the dialog is open, so that the write on OK is what fails.
    fs::remove(dsc);

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::CannotWrite(dsc.string())});
    EXPECT_FALSE(Ended(dialog));
    // The failed OK must not create a new description file in place of the missing one.
    EXPECT_FALSE(fs::exists(dsc));
}

TEST_F(NewParameterDialog, OkWithoutADescriptionSetSaysSoAndStaysOpen) {
    // No set has been opened in this test, although the fixture has already written a description
    // file to disk.
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(1006, "Pressure");

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});
    EXPECT_FALSE(Ended(dialog));
    // After the refused OK the dialog can still be left with Cancel.
    platform.Cancel();
    EXPECT_EQ(Result(dialog), kIdCancel);
}

} // namespace
} // namespace quillet::testing
