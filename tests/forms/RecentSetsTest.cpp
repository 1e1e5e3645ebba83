// The set named at start-up and the File menu's sets opened last.

#include "ComposeFixture.h"

#include "drive/Transcript.h"
#include "forms/Messages.h"

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

// Drives the main form through a HeadlessPlatform and checks which description set ends up open
// and how the list of recent sets changes with it. Sets come in by a name given before the form
// opens, by the Open and New commands with a queued file choice, or by a recent-set item of the
// File menu. The results are read back from the application state, the form's list, the platform's
// stored list and the menu texts. The start-up tests build a platform, state and form of their
// own, because the start name or the stored list has to be in place before the form opens.
class RecentSets : public ComposeFixture {
protected:
    // Opens the file at path with File, Open Description.
    void Open(const fs::path& path) {
        // Queued first, because the command asks for the file while it runs.
        platform.QueueFileChoice(path.string());
        platform.Command(ids::kOpenDescription);
    }
    // What the File menu shows of the sets opened last: the shown items' texts.
    Strings MenuOfSets() const {
        Strings texts;
        // Hidden items are skipped, so two listed sets give two strings and an empty list gives
        // none.
        for (int k = 0; k < kRecentSetCount; ++k) {
            const HeadlessMenuItem& item = platform.MenuItemOf(form, ids::kFirstRecentSet + k);
            if (item.shown)
                texts.push_back(item.text);
        }
        return texts;
    }
};

TEST_F(RecentSets, TheSetOnTheCommandLineOpensAsOpenOpensIt) {
    // The folder has to exist for the last row, which creates fresh.dsc in it.
    fs::create_directory(dir / "sub");
    struct Row {
        const char* given;
        std::string dscPath; // empty: nothing opened
        std::string title;
        Strings messages;
        std::vector<Answer> answers;
    };
    const std::string folder = dir.string() + "/";
    test::WriteFileBytes(dir / "notes.txt", "32 bytes of somebody else's text");
    const std::string fresh = folder + "sub/fresh.dsc";
    // The order of the two fresh.dsc rows matters: the Cancel row needs the file to be absent, and
    // the Ok row leaves it behind. In the second row dscPath gains the .dsc ending, while the
    // title keeps the name without it.
    const Row rows[] = {
        {"run1.dsc", dsc.string(), "Quillet / " + dsc.string(), {}, {}},
        {"./sub/../run1", dsc.string(), "Quillet / " + folder + "run1", {}, {}},
        {"run1.trn", "", "", {messages::HoldsExperiments(folder + "run1.trn")}, {}},
        {"notes.txt", "", "", {messages::NotADescriptionFile(folder + "notes.txt")}, {}},
        // A name that is not there makes a new set only when the user says so.
        {"sub/fresh.dsc", "", "", {messages::CreateMissingSet(fresh)}, {Answer::Cancel}},
        {"sub/fresh.dsc",
         fresh,
         "Quillet / " + fresh,
         {messages::CreateMissingSet(fresh)},
         {Answer::Ok}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        // A new platform for each row starts with no messages and no stored sets, so the list
        // checked below holds just the row's own set.
        HeadlessPlatform started;
        for (Answer answer : row.answers)
            started.QueueAnswer(answer);
        AppState startedState;
        VormexDlg startedForm{started, startedState};
        InitialiseAppState(startedState);
        startedForm.SetStartSet(row.given);
        started.SetMainWindow(startedForm);
        started.Open(startedForm);

        EXPECT_EQ(startedState.dscPath, row.dscPath);
        EXPECT_EQ(startedState.title, row.title);
        Strings shown;
        for (const MessageRecord& message : started.Messages())
            shown.push_back(message.text);
        EXPECT_EQ(shown, row.messages);
        EXPECT_EQ(started.FileDialogs().size(), 0u) << "no file dialog is asked";
        if (row.dscPath.empty()) {
            EXPECT_FALSE(fs::exists(fresh));
            EXPECT_EQ(FileBytes(dir / "notes.txt"), "32 bytes of somebody else's text");
        } else {
            EXPECT_TRUE(fs::exists(row.dscPath));
            EXPECT_EQ(startedForm.RecentSets(), Strings{row.dscPath});
            // The caption names the set's expPath, unlike the title, which names the set as it was
            // given.
            EXPECT_EQ(started.Window(startedForm).caption, "Quillet / " + startedState.expPath);
        }
        started.Close(startedForm);
    }
    EXPECT_EQ(Entries(ids::kNameList), Strings{}) << "the fixture's own form opened nothing";
}

TEST_F(RecentSets, TheMenuOffersTheLastFiveSetsNewestFirst) {
    EXPECT_EQ(MenuOfSets(), Strings{});
    Open(dsc);
    EXPECT_EQ(MenuOfSets(), Strings{"1 " + dsc.string()});
    // New names a set as well as Open does.
    platform.QueueFileChoice((dir / "a").string());
    platform.Command(ids::kNewDescription);
    // None of these files is made beforehand, yet each name opened joins the list.
    for (const char* name : {"b.dsc", "c.dsc", "d.dsc", "e.dsc"})
        Open(dir / name);
    const std::string folder = dir.string() + "/";
    // Six sets were named by now, so run1.dsc, the oldest, has dropped out. The name "a" was given
    // without an ending and is listed as a.dsc.
    EXPECT_EQ(MenuOfSets(),
              (Strings{"1 " + folder + "e.dsc", "2 " + folder + "d.dsc", "3 " + folder + "c.dsc",
                       "4 " + folder + "b.dsc", "5 " + folder + "a.dsc"}));
    // Opening one that is in the list again moves it to the top.
    Open(dir / "c.dsc");
    // c.dsc moves from third place to first without a second entry, and the other four keep their
    // order.
    EXPECT_EQ(form.RecentSets(), (Strings{folder + "c.dsc", folder + "e.dsc", folder + "d.dsc",
                                          folder + "b.dsc", folder + "a.dsc"}));
    EXPECT_EQ(platform.RecentSets(), form.RecentSets()) << "the platform keeps the list";
    // A list that another window stored meanwhile is the one the next set joins.
    platform.StoreRecentSets({"/elsewhere/x.dsc"});
    Open(dsc);
    // The five names the form held before are gone: the stored list is read again before the new
    // set goes in front.
    EXPECT_EQ(MenuOfSets(), (Strings{"1 " + dsc.string(), "2 /elsewhere/x.dsc"}));
    EXPECT_THROW(platform.Command(ids::kFirstRecentSet + 2), ScriptError)
        << "a hidden item cannot be chosen";
}

TEST_F(RecentSets, ChoosingASetOpensItAsOpenDoes) {
    WriteRecords(exp, {MakeRecord({"000"})});
    Open(dsc);
    Open(dir / "other.dsc");
    // Recognition is switched on while other.dsc is open, so the listing checked after the menu
    // choice must be refreshed by that choice alone.
    platform.Click(ids::kRecognition);
    EXPECT_EQ(Listing(), "");

    // other.dsc was opened last and is item 0, so item 1 is run1.dsc.
    platform.Command(ids::kFirstRecentSet + 1);
    EXPECT_EQ(state.dscPath, dsc.string());
    EXPECT_EQ(state.title, "Quillet / " + dsc.string());
    EXPECT_EQ(Entries(ids::kNameList),
              (Strings{"00    Colour", "01    Size", "02    Temperature"}));
    EXPECT_EQ(Listing(), "1)   000,\r\n") << "Recognition lists the set's recognition set";
    EXPECT_EQ(form.RecentSets(), (Strings{dsc.string(), (dir / "other.dsc").string()}));
    EXPECT_EQ(NewMessages(), Strings{});
    // Both dialogs belong to the two Open calls above.
    EXPECT_EQ(platform.FileDialogs().size(), 2u) << "no file dialog is asked";
}

TEST_F(RecentSets, ASetThatIsGoneIsReportedAndLeavesTheList) {
    const fs::path gone = dir / "gone.dsc";
    // Opened before run1.dsc, so that it stands second in the menu.
    Open(gone);
    Open(dsc);
    fs::remove(gone);

    // No answer is queued: a missing set chosen here is only reported, whereas a missing name
    // given at start-up brings a question about creating it.
    platform.Command(ids::kFirstRecentSet + 1);
    EXPECT_EQ(NewMessages(), Strings{messages::CannotRead(gone.string())});
    EXPECT_FALSE(fs::exists(gone)) << "no new set is made under its name";
    EXPECT_EQ(state.dscPath, dsc.string()) << "the open set stays open";
    EXPECT_EQ(MenuOfSets(), Strings{"1 " + dsc.string()});
    EXPECT_EQ(platform.RecentSets(), Strings{dsc.string()});
}

TEST_F(RecentSets, TheStoredListIsShownWhenTheFormOpens) {
    HeadlessPlatform started;
    // Six sets are stored, one more than the menu holds, so 6.dsc must be left out.
    started.StoreRecentSets(
        {"/data/1.dsc", "/data/2.dsc", "/data/3.dsc", "/data/4.dsc", "/data/5.dsc", "/data/6.dsc"});
    AppState startedState;
    VormexDlg startedForm{started, startedState};
    InitialiseAppState(startedState);
    started.SetMainWindow(startedForm);
    started.Open(startedForm);
    EXPECT_EQ(startedForm.RecentSets(),
              (Strings{"/data/1.dsc", "/data/2.dsc", "/data/3.dsc", "/data/4.dsc", "/data/5.dsc"}));
    EXPECT_EQ(started.MenuItemOf(startedForm, ids::kFirstRecentSet + 4).text, "5 /data/5.dsc");
    EXPECT_EQ(Transcript(started).front(), "menu 32790: 1 /data/1.dsc");
    started.Close(startedForm);
}

} // namespace
} // namespace quillet::testing
