// The new-parameter dialog: the draft as the user types, and what OK stores.

#include "ParameterFixture.h"

#include "drive/Transcript.h"
#include "forms/Messages.h"

#include <functional>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

constexpr int kRangeControls[] = {1009, 1010, 1011, 1013, 1014, 1015};

class NewParameterDialog : public ParameterFixture {
protected:
    // Adds a parameter through the form's Add button: actions run inside the dialog,
    // then OK.
    void AddThroughForm(const std::function<void()>& actions) {
        platform.Queue(actions);
        platform.QueueOk();
        platform.Click(ids::kAdd);
    }
};

TEST_F(NewParameterDialog, OpensWithAFreshDraftAndTheRangeControlsHidden) {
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
    platform.Type(1006, std::string(300, 'n'));
    EXPECT_EQ(Field(dialog, 1006).text, std::string(255, 'n'));
    EXPECT_EQ(std::string(state.newParameter.name), std::string(255, 'n'));

    // The record holds bytes: a longer name of two-byte characters keeps whole ones.
    platform.Erase(1006, 255);
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\u00e9";
    platform.Type(1006, accents);
    EXPECT_EQ(std::string(state.newParameter.name), accents.substr(0, 254));
}

TEST_F(NewParameterDialog, BoundariesAreTheDoubleOfTheDecimalTyped) {
    OpenNewDialog();
    platform.Click(1008);
    struct Case {
        const char* typed;
        double stored; // UNSET: not a number
    };
    const Case cases[] = {
        {"0.05", 0.05},     {"-2.5", -2.5},    {"+3", 3.0},      {"1e3", 1000.0},
        {"0,05", 0.05},     {" 12.9 ", 12.9},  {".5", 0.5},      {"-1.5E-2", -0.015},
        {"", UNSET},        {"kelvin", UNSET}, {"7kg", UNSET},   {"1e", UNSET},
        {"1.000,5", UNSET}, {"1 000", UNSET},  {"1e999", UNSET}, {"inf", UNSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        platform.Type(1010, c.typed);
        platform.Type(1011, c.typed);
        EXPECT_EQ(state.newParameter.lowBoundary, c.stored);
        EXPECT_EQ(state.newParameter.upperBoundary, c.stored);
        platform.Erase(1010, static_cast<int>(std::strlen(c.typed)));
        platform.Erase(1011, static_cast<int>(std::strlen(c.typed)));
        EXPECT_EQ(state.newParameter.lowBoundary, 999999.0);
    }
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(NewParameterDialog, SubrangeCountAbove50IsRefusedKeystrokeByKeystroke) {
    QuilletDlg& dialog = OpenNewDialog();
    platform.Click(1008);

    // "1e" holds no count: the field is left empty.
    platform.Type(1009, "1e2");
    EXPECT_EQ(NewMessages(), Strings{"You cannot use quantity of subranges more than 50."});
    EXPECT_EQ(Field(dialog, 1009).text, "");
    EXPECT_EQ(state.newParameter.subrangeCount, UNSET);

    platform.Type(1009, "5");
    EXPECT_EQ(state.newParameter.subrangeCount, 5);

    // The field then shows the count that is kept.
    platform.Type(1009, "1");
    EXPECT_EQ(NewMessages(), Strings{messages::kTooManySubranges});
    EXPECT_EQ(Field(dialog, 1009).text, "5");
    EXPECT_EQ(state.newParameter.subrangeCount, 5);
    platform.Type(1009, "0");
    EXPECT_EQ(Field(dialog, 1009).text, "50");
    EXPECT_EQ(state.newParameter.subrangeCount, 50);
    platform.Type(1009, "0");
    EXPECT_EQ(NewMessages(), Strings{messages::kTooManySubranges});
    EXPECT_EQ(Field(dialog, 1009).text, "50");

    // Whole numbers however written; a fraction or no number keeps no count.
    const std::vector<std::pair<std::string, std::int32_t>> counts = {
        {"+7", 7}, {"7.00", 7}, {"1e1", 10}, {"-4", -4}, {"2.5", UNSET}, {"x", UNSET}, {"", UNSET}};
    for (const auto& [typed, count] : counts) {
        platform.Erase(1009, static_cast<int>(Field(dialog, 1009).text.size()));
        platform.Type(1009, typed);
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
    const Case cases[] = {
        {"", "4", "0", "1", "You did not type the name of the parameter.", 1006},
        {" Depth", "4", "0", "1", "The name of the parameter cannot begin with a blank.", 1006},
        {"Depth", "", "0", "1", kCountNaN, 1009},
        {"Depth", "four", "0", "1", kCountNaN, 1009},
        {"Depth", "2.5", "0", "1",
         "'Quantity of Subranges' takes whole numbers only. Type a whole number from 1 to 50.",
         1009},
        {"Depth", "0", "0", "1", "You cannot use quantity of subranges less than 1.", 1009},
        {"Depth", "-4", "0", "1", "You cannot use quantity of subranges less than 1.", 1009},
        {"Depth", "4", "", "1", kLowNaN, 1010},
        {"Depth", "4", "low", "1", kLowNaN, 1010},
        {"Depth", "4", "0", "1.2.3", kUpperNaN, 1011},
        {"Depth", "4", "0", "1e", kUpperNaN, 1011},
        {"Depth", "4", "0.5", "0,5", kOrder, 1010},
        {"Depth", "4", "10", "-10", kOrder, 1010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.subranges + "|" + c.low + "|" + c.upper);
        QuilletDlg& dialog = OpenNewDialog();
        platform.Type(1006, c.name);
        platform.Click(1008);
        platform.Type(1009, c.subranges);
        platform.Type(1010, c.low);
        platform.Type(1011, c.upper);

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
        QuilletDlg& dialog = OpenNewDialog();
        platform.Type(1006, typed);
        platform.Erase(1006, static_cast<int>(std::strlen(typed)));
        platform.Click(1007);
        platform.Ok();
        EXPECT_EQ(NewMessages(), Strings{messages::kNameNeeded});
        EXPECT_FALSE(Ended(dialog));
    }
    EXPECT_EQ(FileBytes(dsc), before);

    // Once the fields are right, the same dialog stores what they show.
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(1006, "Depth");
    platform.Click(1008);
    platform.Type(1009, "11");
    platform.Type(1010, "-0,05");
    platform.Type(1011, "abc");
    platform.Ok();
    EXPECT_EQ(NewMessages(), Strings{kUpperNaN});
    platform.Erase(1011, 3);
    platform.Type(1011, "1.6e-1");
    platform.Ok();
    EXPECT_TRUE(Ended(dialog));
    const ParameterRecord stored = StoredSlot(dsc, 3);
    EXPECT_EQ(std::string(stored.name), "Depth");
    EXPECT_EQ(stored.subrangeCount, 11);
    EXPECT_EQ(stored.lowBoundary, -0.05);
    EXPECT_EQ(stored.upperBoundary, 0.16);
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(NewParameterDialog, OkStoresTheDraftInTheFirstFreeSlotWithThatSlotsLabel) {
    // Slots 0 and 2 used, 1 free: the new parameter goes into slot 1.
    ASSERT_EQ(WriteParameterSlot(dsc.string(), 1, FreeSlot(1)), IoStatus::Ok);
    OpenSetIn(ids::kParameterization);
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
    const Case cases[] = {
        {"OnlyName", [](HeadlessPlatform&) {}, UNSET, UNSET, 999999.0, 999999.0},
        // Values typed before Yes/No? stay with the stored record.
        {"RangeThenYesNo",
         [](HeadlessPlatform& p) {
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
             p.Click(1007);
             p.Click(1008);
             p.Type(1009, "2");
             p.Type(1010, "0.5");
             p.Type(1011, "2.5");
         },
         UNSET, 2, 0.5, 2.5},
        // Numbers typed before Yes/No? are kept as they are: no range is asked for.
        {"YesNoAfterAFraction",
         [](HeadlessPlatform& p) {
             p.Click(1008);
             p.Type(1009, "2.5");
             p.Type(1010, "x");
             p.Click(1007);
         },
         1, UNSET, 999999.0, 999999.0},
    };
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

TEST_F(NewParameterDialog, RefusedOkKeepsTheDialogOpenInTheTranscript) {
    OpenSetIn(ids::kParameterization);
    const std::string before = FileBytes(dsc);

    platform.Queue([this] { platform.Type(1006, " Leading"); });
    platform.QueueOk();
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
        if (IsFreeSlot(StoredSlot(dsc, k))) {
            ASSERT_EQ(WriteParameterSlot(dsc.string(), k, InSlot(YesNoParameter("Filler"), k)),
                      IoStatus::Ok);
        }
    }
    OpenSet();
    const std::string before = FileBytes(dsc);
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(1006, "Latecomer");
    platform.Click(1007);

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{"A set holds at most 100 parameters, and all 100 are in use. "
                                     "Delete a parameter before you add another one."});
    EXPECT_FALSE(Ended(dialog));
    EXPECT_EQ(FileBytes(dsc), before);

    // Once a slot is free, the same OK stores what was typed.
    ASSERT_EQ(WriteParameterSlot(dsc.string(), 42, FreeSlot(42)), IoStatus::Ok);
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
    fs::remove(dsc);

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::CannotWrite(dsc.string())});
    EXPECT_FALSE(Ended(dialog));
    EXPECT_FALSE(fs::exists(dsc));
}

TEST_F(NewParameterDialog, OkWithoutADescriptionSetSaysSoAndStaysOpen) {
    QuilletDlg& dialog = OpenNewDialog();
    platform.Type(1006, "Pressure");

    platform.Ok();

    EXPECT_EQ(NewMessages(), Strings{messages::kNoDescriptionSet});
    EXPECT_FALSE(Ended(dialog));
    platform.Cancel();
    EXPECT_EQ(Result(dialog), kIdCancel);
}

} // namespace
} // namespace quillet::testing
