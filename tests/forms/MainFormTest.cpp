// Start-up, opening the main form, its refresh and listing, closing, help, the about
// box and the minimized window.

#include "ComposeFixture.h"
#include "MainFormChecks.h"

#include "app/Vormex.h"
#include "drive/Transcript.h"
#include "resources/Resources.h"

#include <algorithm>

namespace quillet::testing {
namespace {

using Strings = std::vector<std::string>;

// These tests put values straight into the state, the form's texts or the set's files, then call
// RefreshForm or send a platform command, and compare the controls, state and files that result.
// OpenSet leaves a single space in the listing. That space tells "never refreshed" apart from
// "refreshed and empty", so several tests compare against it.
class MainForm : public ComposeFixture {
protected:
    // Compares whole lines, so a text that is just part of a transcript line does not match.
    bool TranscriptHas(const std::string& line) const {
        const auto& lines = Transcript(platform);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Uses no fixture, because the application object opens the main form itself. InitInstance runs
// that form until it closes, so everything the user does has to be queued before the call. It
// returns false for OK and for Cancel alike, and each pass gets a fresh platform and application.
TEST(StartUp, RunsTheMainFormUntilItClosesAndEnds) {
    for (int command : {kIdOk, kIdCancel}) {
        SCOPED_TRACE("closed by command " + std::to_string(command));
        HeadlessPlatform platform;
        Vormex app(platform);
        bool ran = false;
        // Runs inside InitInstance while the form is open. The flag `ran` guards against a check
        // that was never reached, which would otherwise pass unnoticed.
        platform.QueueCheck([&] {
            const AppState& s = app.State();
            EXPECT_EQ(platform.MainWindow(), platform.Top());
            EXPECT_EQ(platform.TopWindow().caption, "Quillet");
            EXPECT_EQ(s.assessmentChoice, UNSET);
            EXPECT_EQ(s.selectedParameter, UNSET);
            EXPECT_EQ(s.selectedValue, UNSET);
            EXPECT_EQ(s.selectedLine, UNSET);
            EXPECT_EQ(s.trainingMode + s.parameterizationMode + s.recognitionMode, 0);
            EXPECT_EQ(s.listingFocused, 0);
            EXPECT_EQ(s.completedCount, 0);
            for (const std::string* path :
                 {&s.dscPath, &s.expPath, &s.trnPath, &s.tmpPath, &s.currentPath})
                EXPECT_EQ(*path, "");
            // Strings built with an explicit length keep their NUL bytes, so the padding is
            // compared too. A label fills its four bytes with two characters and two NULs; an
            // unset value is a space and a NUL.
            for (int k = 0; k < kParameterSlots; ++k) {
                const PickCell& cell = s.pickTable[static_cast<std::size_t>(k)];
                EXPECT_EQ(std::string(cell.label, 4),
                          std::string(ParameterLabels[k]) + '\0' + '\0');
                EXPECT_EQ(cell.reserved, 0);
                EXPECT_EQ(std::string(cell.value, 2), std::string(" \0", 2));
            }
            ran = true;
        });
        // Queued after the check, so the form is still open when the state is looked at.
        platform.QueueCommand(command);

        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(ran);
        // An empty queue shows that the closing command was used up by this form and that no
        // further window was waiting for input.
        EXPECT_EQ(platform.PendingSteps(), 0u);
        EXPECT_EQ(platform.Top(), nullptr);
    }
}

TEST_F(MainForm, OpensWithNoModeAndTheModeControlsHidden) {
    const HeadlessWindow& window = platform.Window(form);
    EXPECT_EQ(window.caption, "Quillet");
    EXPECT_EQ(ShownGroups(platform, form), "");
    EXPECT_EQ(CheckedModes(platform, form), std::vector<int>{});
    // Everything outside the three groups stays visible, and the template's number text
    // never shows.
    for (const HeadlessControl& control : window.controls) {
        // The three counts add up to zero just for a control in none of the groups. Comparing
        // `visible` with `!grouped` then tests both directions: grouped controls are hidden and
        // the rest are shown.
        const bool grouped = std::ranges::count(kParameterButtons, control.id) +
                                 std::ranges::count(kCompositionButtons, control.id) +
                                 std::ranges::count(kAssessmentGroup, control.id) !=
                             0;
        EXPECT_EQ(control.visible, !grouped) << "control " << control.id;
    }
    EXPECT_EQ(Number(), "");
    EXPECT_EQ(Listing(), "");
    ASSERT_EQ(window.systemMenu.size(), 1u);
    EXPECT_EQ(window.systemMenu[0].command, 16);
    EXPECT_EQ(window.systemMenu[0].text, "&About Vormex...");
    EXPECT_EQ(window.icons, std::vector<int>{kApplicationIcon});
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(state.currentPath, "");
    EXPECT_EQ(state.assessmentChoice, UNSET);

    // The listing's focus is what Select Line asks for; it is set each time.
    platform.Focus(ids::kListing);
    EXPECT_EQ(state.listingFocused, 1);
    // Cleared by hand, as Select Line leaves it after use. The next Focus call goes to the control
    // that was focused last, and must set the flag all the same.
    state.listingFocused = 0;
    platform.Focus(ids::kListing);
    EXPECT_EQ(state.listingFocused, 1);
}

// Each place a refresh might touch gets a leftover first. The lists, listing, number and record
// buffer must be cleared, while the caption and the pick table stay as they were.
TEST_F(MainForm, RefreshWithNoSetOpenOnlyClearsTheForm) {
    platform.ListAdd(form, ids::kNameList, "00    Colour");
    platform.ListAdd(form, ids::kValueList, "0    YES");
    platform.ListAdd(form, ids::kDescriptionList, "001");
    platform.SetCaption(form, "before");
    form.listingText = "1)   001,\r\n";
    form.descriptionNumberText = "1";
    // Two bytes are copied, the digit and its NUL, which fills the value field.
    std::memcpy(state.pickTable[4].value, "7", 2);
    std::memset(&state.recordBuffer, 0, sizeof state.recordBuffer);

    form.RefreshForm();

    for (int id : {ids::kNameList, ids::kValueList, ids::kDescriptionList})
        EXPECT_EQ(Entries(id), Strings{}) << "list " << id;
    EXPECT_EQ(Listing(), "");
    EXPECT_EQ(Number(), "");
    EXPECT_EQ(platform.Window(form).caption, "before");
    EXPECT_EQ(state.pickTable[4].value[0], '7');
    const ExperimentRecord reset = MakeRecord({});
    // Compares the record byte for byte, so the refresh has to leave the buffer exactly as a
    // record made with no codes.
    EXPECT_EQ(std::memcmp(&state.recordBuffer, &reset, sizeof reset), 0);
}

TEST_F(MainForm, ListingHasOneLinePerWholeRecord) {
    // The last record is kept in a variable because the refresh must leave that very record in the
    // state. The others cover two codes with an assessment, a code without one, no codes at all,
    // which still takes a numbered line, and an assessment of 7, which is listed without a word.
    const ExperimentRecord last = MakeRecord({"001"}, kNegative);
    WriteRecords(exp, {MakeRecord({"00a", "02j"}, kPositive), MakeRecord({"011"}), MakeRecord({}),
                       MakeRecord({"013", "99|"}, 7), last});
    OpenSet();
    EXPECT_EQ(Listing(), " ");

    form.RefreshForm();

    EXPECT_EQ(Listing(), "1)   00a,02j,  POSITIVE\r\n"
                         "2)   011,\r\n"
                         "3)   \r\n"
                         "4)   013,99|,\r\n"
                         "5)   001,  NEGATIVE\r\n");
    EXPECT_EQ(std::memcmp(&state.recordBuffer, &last, sizeof last), 0);
    EXPECT_EQ(platform.Window(form).caption, "Quillet / " + exp.string());
}

TEST_F(MainForm, ListingIgnoresBytesAfterTheLastWholeRecord) {
    const ExperimentRecord second = MakeRecord({"021"});
    WriteRecords(exp, {MakeRecord({"000"}), second});
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before its size is read. Two records of 1200 bytes and 100 more make 2500, which holds two
    // whole records.
    std::ofstream(exp, std::ios::binary | std::ios::app) << std::string(100, 'x');
    ASSERT_EQ(fs::file_size(exp), 2500u);
    OpenSet();

    form.RefreshForm();

    EXPECT_EQ(Listing(), "1)   000,\r\n2)   021,\r\n");
    EXPECT_EQ(std::memcmp(&state.recordBuffer, &second, sizeof second), 0);
    // A refresh passes over the incomplete tail and leaves it in the file; cutting it off is left
    // to operations that write, such as Complete.
    EXPECT_EQ(fs::file_size(exp), 2500u);
}

TEST_F(MainForm, ListingNumbersRecordsPast999InFull) {
    WriteRecords(exp, std::vector<ExperimentRecord>(1001, MakeRecord({"010"})));
    OpenSet();
    form.RefreshForm();

    const std::string listing = Listing();
    // Each record ends in one line feed, so the count gives the number of lines. The ending
    // checked next shows the number growing from three digits to four with the same three spaces
    // after it.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 1001);
    EXPECT_TRUE(listing.ends_with("\r\n999)   010,\r\n1000)   010,\r\n1001)   010,\r\n"));
}

TEST_F(MainForm, RefreshListsUsedSlotsAndTheSelectedParametersValues) {
    // Slot 1 is made free in the file before the set is opened, so list rows and slot numbers
    // differ: slot 0 is row 0, but slot 2 is row 1.
    ASSERT_EQ(WriteParameterSlot(NoHistory(), dsc.string(), 1, FreeSlot(1)), IoStatus::Ok);
    OpenSet();
    struct Case {
        std::int32_t parameter;
        std::int32_t value;
        // A row of the name list, not a slot number; -1 means no row is selected.
        int nameSelection;
        Strings firstValues; // the first entries of the value list
        std::size_t valueCount;
        int valueSelection;
    };
    // Temperature has 25 values, so its valid indexes run from 0 to 24 and 25 is the first one
    // past the end.
    const Case cases[] = {
        {2, 3, 1, {"0     0.00", "1     2.00"}, 25, 3},
        {2, 25, 1, {"0     0.00"}, 25, -1}, // past the end: nothing selected
        {2, UNSET, 1, {"0     0.00"}, 25, -1},
        {0, 1, 0, {"0    YES", "1    NO"}, 2, 1},
        {0, UNSET, 0, {"0    YES", "1    NO"}, 2, -1},
        {1, 0, -1, {}, 0, -1}, // a free slot: nothing selected, no values
        {UNSET, 0, -1, {}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.parameter) + ", value " +
                     std::to_string(c.value));
        state.selectedParameter = c.parameter;
        state.selectedValue = c.value;
        // Set again in each pass, so the space found after the refresh shows that this refresh
        // reset the pick table.
        std::memcpy(state.pickTable[0].value, "1", 2);

        form.RefreshForm();

        EXPECT_EQ(Entries(ids::kNameList), (Strings{"00    Colour", "02    Temperature"}));
        EXPECT_EQ(platform.Control(form, ids::kNameList).selection, c.nameSelection);
        const Strings values = Entries(ids::kValueList);
        // Has to stop the test on a mismatch: the comparison below reads as many entries as
        // `firstValues` holds and would run past the end of a shorter list.
        ASSERT_EQ(values.size(), c.valueCount);
        EXPECT_TRUE(std::equal(c.firstValues.begin(), c.firstValues.end(), values.begin()));
        EXPECT_EQ(platform.Control(form, ids::kValueList).selection, c.valueSelection);
        EXPECT_EQ(state.pickTable[0].value[0], ' ');
        // The selection in the state is left alone even where the lists can't show it, such as
        // value 25 or the free slot 1.
        EXPECT_EQ(state.selectedParameter, c.parameter);
        EXPECT_EQ(state.selectedValue, c.value);
    }
}

TEST_F(MainForm, RefreshNeverShowsParametersItCouldNotRead) {
    OpenSet();
    state.selectedParameter = 0;
    form.RefreshForm();
    ASSERT_EQ(Entries(ids::kNameList).size(), 3u);
    // A copy to compare with later: when the description file can't be read, the lists are emptied
    // but the table in the state keeps its earlier contents.
    const ParameterTable before = state.parameters;

    fs::remove(dsc);
    form.RefreshForm();

    EXPECT_EQ(Entries(ids::kNameList), Strings{});
    EXPECT_EQ(Entries(ids::kValueList), Strings{});
    EXPECT_EQ(std::memcmp(&state.parameters, &before, sizeof before), 0);
    // A missing description file is not created by the refresh, unlike a missing experiment file.
    EXPECT_FALSE(fs::exists(dsc));
}

TEST_F(MainForm, RefreshCreatesAMissingExperimentFileAndMarksParameterization) {
    OpenSet();
    fs::remove(exp);
    form.RefreshForm();
    ASSERT_TRUE(fs::exists(exp));
    EXPECT_EQ(fs::file_size(exp), 0u);
    EXPECT_EQ(Listing(), "");

    // In parameterization the caption names the description file, also for a training set.
    state.parameterizationMode = 1;
    state.currentPath = trn.string();
    form.RefreshForm();
    EXPECT_EQ(platform.Window(form).caption, "Quillet / " + (dir / "run1.dsc").string());
}

TEST_F(MainForm, CloseFormRefreshesFirstAndExitDoesNot) {
    WriteRecords(exp, {MakeRecord({"001"}), MakeRecord({"000"})});
    OpenSet();
    state.selectedLine = 0;
    form.descriptionNumberText = "1";
    // Empties the buffer, so the code found in it after closing must come from the refresh that
    // Cancel runs.
    ResetExperimentRecord(state.recordBuffer);

    platform.Command(kIdCancel);

    // The refresh keeps the last record in the state, but a closing window's listing is
    // not filled again.
    EXPECT_EQ(CodeText(state.recordBuffer.cells[0]), "000");
    EXPECT_EQ(Listing(), "");
    EXPECT_EQ(state.selectedLine, UNSET);
    EXPECT_EQ(Number(), "");
    EXPECT_TRUE(platform.Window(form).ended);
    EXPECT_EQ(platform.Window(form).result, kIdCancel);
}

TEST_F(MainForm, ExitClosesAtOnce) {
    WriteRecords(exp, {MakeRecord({"000"})});
    OpenSet();
    state.selectedLine = 0;

    platform.Command(kIdOk);

    // The space left by OpenSet and the line still selected show that OK closes the form without a
    // refresh, where Cancel clears both.
    EXPECT_EQ(Listing(), " ");
    EXPECT_EQ(state.selectedLine, 0);
    EXPECT_TRUE(platform.Window(form).ended);
    EXPECT_EQ(platform.Window(form).result, kIdOk);
}

TEST_F(MainForm, HelpContentsOpensTheHelpFileOfTheInstallFolder) {
    // With no install path in the profile, the folder part is empty and the slash still goes in
    // front of the name. The second request finds the new path, so the setting is read at each
    // command and not kept from the first.
    platform.Command(ids::kHelpContents);
    platform.SetProfileString("InstallSettings", "InstallPath", "/opt/quillet");
    platform.Command(ids::kHelpContents);
    platform.Command(kCommandHelp); // the toolkit's own help

    EXPECT_EQ(platform.HelpRequests(),
              (Strings{"/QUILLETHELPFILE.HLP", "/opt/quillet/QUILLETHELPFILE.HLP",
                       "QUILLETHELPFILE.HLP"}));
    EXPECT_EQ(NewMessages(), Strings{});
}

TEST_F(MainForm, AboutBoxOpensFromTheMenuAndTheSystemMenu) {
    OpenSet();
    const std::string caption = platform.Window(form).caption;
    struct Case {
        const char* how;
        std::function<void()> open;
    };
    // The low four bits of a system command belong to the system and are masked off before
    // comparing: 16 | 0xF is 31, and 31 & 0xFFF0 is 16 again.
    const Case cases[] = {
        {"Help, About Quillet", [&] { platform.Command(ids::kAbout); }},
        {"system command 16", [&] { platform.SysCommand(16); }},
        {"system command 16 with the low bits set", [&] { platform.SysCommand(16 | 0xF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::size_t before = Transcript(platform).size();
        // The about box is modal, so its OK must be waiting before `c.open()` is called.
        platform.QueueOk();
        c.open();
        // One copy supplies both iterators below; taking the lines from `before` onward leaves out
        // what earlier cases added.
        const Strings all = Transcript(platform);
        const Strings lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(lines, (Strings{"dialog 100 opened", "dialog 100 closed OK"}));
        EXPECT_EQ(platform.Top(), &form);
        EXPECT_EQ(platform.Window(form).caption, caption);
        EXPECT_EQ(Listing(), " ");
    }
    EXPECT_EQ(platform.DefaultSystemCommands().size(), 0u);
}

// Calls the handler directly so that the second argument can be checked as well. 0xF063 must
// arrive with its low bits intact: masking serves the comparison with the about item and must not
// change what is passed on.
TEST_F(MainForm, OtherSystemCommandsReachTheDefaultHandlingUnchanged) {
    form.OnSysCommand(0xF020, 7);  // minimize
    form.OnSysCommand(0xF063, 42); // close, with the system's own low bits
    form.OnSysCommand(0x0020, 0);  // 32 is not the about item

    const auto& passed = platform.DefaultSystemCommands();
    ASSERT_EQ(passed.size(), 3u);
    EXPECT_EQ(passed[0].command, 0xF020u);
    EXPECT_EQ(passed[0].argument, 7);
    EXPECT_EQ(passed[1].command, 0xF063u);
    EXPECT_EQ(passed[1].argument, 42);
    EXPECT_EQ(passed[2].command, 0x0020u);
    EXPECT_FALSE(TranscriptHas("dialog 100 opened"));
}

TEST_F(MainForm, MinimizedWindowDrawsTheIconCentred) {
    // The system icon is 32 x 32 on this platform.
    struct Case {
        Size client;
        int x, y;
    };
    // Each position is (client - 32 + 1) / 2. For 100 x 50 that gives 69 / 2 = 34 and 19 / 2 = 9.
    // A window smaller than the icon can give a negative position.
    const Case cases[] = {
        {{33, 33}, 1, 1},
        {{32, 32}, 0, 0},
        {{100, 50}, 34, 9},
        {{30, 29}, 0, -1}, // the quotient is cut toward zero: -1 / 2 is 0, -2 / 2 is -1
    };
    platform.SetMinimized(form, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.client.width) + " x " + std::to_string(c.client.height));
        platform.SetClientSize(form, c.client);
        // Paint records pile up over the cases, so each case looks at the two added after this
        // count: the background is erased first, then the icon is drawn over it.
        const std::size_t before = platform.PaintRecords().size();
        platform.Paint();
        const auto& records = platform.PaintRecords();
        ASSERT_EQ(records.size(), before + 2);
        EXPECT_EQ(records[before].kind, PaintRecord::Kind::EraseBackground);
        EXPECT_EQ(records[before + 1].kind, PaintRecord::Kind::Icon);
        EXPECT_EQ(records[before + 1].icon, kApplicationIcon);
        EXPECT_EQ(records[before + 1].x, c.x);
        EXPECT_EQ(records[before + 1].y, c.y);
    }

    platform.SetMinimized(form, false);
    platform.Paint();
    EXPECT_EQ(platform.PaintRecords().back().kind, PaintRecord::Kind::Default);
    EXPECT_EQ(platform.QueryDragIcon(), kApplicationIcon);
}

} // namespace
} // namespace quillet::testing
