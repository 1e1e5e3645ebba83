/*
 * Tests the script driver from its smallest parts up: splitting text into words and lines, the
 * printed manual, the names of controls and commands, then whole scripts. Script tests go through
 * DriverTest::Run, which hands the lines to RunScript and leaves the transcript in out and the
 * error text in err. Each Run empties both streams but not the folder, so files made by one run
 * are still there for the next one in the same test. Transcripts and errors are mostly compared as
 * whole texts, so a change of wording or order in the driver shows up here.
 */
#include "drive/Driver.h"
#include "drive/Manual.h"
#include "drive/ScriptWords.h"
#include "forms/Messages.h"
#include "platform/headless/HeadlessPlatform.h"
#include "resources/MainFormIds.h"
#include "resources/Resources.h"
#include "resources/ScriptNames.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;

using Words = std::vector<std::string>;

// Quotes and escapes count only where a word begins with a quote; a quote inside a word is an
// ordinary character. In the same way # starts a comment only as the first character after leading
// blanks, so "#1" as a later word is kept. A quoted empty word is still a word, while a blank line
// has none.
TEST(ScriptWords, SplitsBlanksQuotesAndEscapes) {
    struct Case {
        const char* line;
        Words words;
    };
    const Case cases[] = {
        {"click 1005", {"click", "1005"}},
        {"  type\t1006   \"a b\"  ", {"type", "1006", "a b"}},
        {R"(type 1006 "q\"x\\y\tz\r\n")", {"type", "1006", "q\"x\\y\tz\r\n"}},
        {R"("" x)", {"", "x"}},
        {R"(type 1006 a"b\t)", {"type", "1006", "a\"b\\t"}}, // no escapes outside quotes
        {"type 1006 #1", {"type", "1006", "#1"}},
        {"# click 1005", {}},
        {"   \t# indented comment", {}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitWords(c.line), c.words) << c.line;
}

// In order: a quote never closed, an escape that is not known, a character directly after the
// closing quote, and a backslash with nothing after it. The raw literals keep the backslashes as
// the script would hold them.
TEST(ScriptWords, RefusesBrokenQuotes) {
    for (const char* line :
         {R"(type 1006 "abc)", R"(type 1006 "a\qb")", R"(type 1006 "ab"c)", R"(type 1006 "ab\)"}) {
        EXPECT_THROW(SplitWords(line), ScriptError) << line;
    }
}

// Empty lines are kept, because errors name a line by its position in the script and dropping one
// would shift the numbers after it. A last line needs no newline, and an empty text gives no lines
// at all.
TEST(ScriptLines, DropsTheCarriageReturnOfEachLine) {
    EXPECT_EQ(SplitLines("dump\r\nstate\n\nok"), (Words{"dump", "state", "", "ok"}));
    EXPECT_EQ(SplitLines(""), Words{});
}

// The manual in the repository is the one the program prints: after a change to the
// words or the names, write it again with build/src/quillet-drive --help.
TEST(DriveManual, IsTheOneInTheRepository) {
    // Opened as binary so that line ends are compared exactly as they are stored.
    std::ifstream file(QUILLET_DRIVE_MANUAL, std::ios::binary);
    ASSERT_TRUE(file) << QUILLET_DRIVE_MANUAL;
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), DriveManual())
        << "write the manual again: quillet-drive --help > docs/quillet-drive.md";
}

// Every control a user acts on has a name, and every name stands for one control or
// command of its window.
TEST(ScriptNames, NameEachControlOfTheirWindowOnce) {
    for (const WindowScriptNames& window : AllScriptNames()) {
        SCOPED_TRACE(window.dialogId);
        const DialogTemplate* layout = FindDialogTemplate(window.dialogId);
        // The layout is dereferenced below, so a window without a template has to end the test
        // here.
        ASSERT_NE(layout, nullptr);
        std::set<int> named;
        for (const ScriptName& name : window.controls) {
            // Looking each name up again finds duplicates: if two controls shared a name, the
            // lookup would return one id for both and the check would fail for the other.
            EXPECT_EQ(IdOfScriptName(window.controls, name.name), name.id) << name.name;
            named.insert(name.id);
        }
        for (const ControlTemplate& control : layout->controls) {
            const bool actedOn = control.kind != ControlKind::Static &&
                                 control.kind != ControlKind::GroupBox &&
                                 control.kind != ControlKind::Icon && control.id != kIdStatic;
            // Checked in both directions: a control the user acts on fails without a name, and a
            // label, group box or icon fails with one.
            EXPECT_EQ(named.count(control.id) == 1, actedOn) << control.id << " " << control.text;
        }
        for (const ScriptName& name : window.commands)
            EXPECT_EQ(IdOfScriptName(window.commands, name.name), name.id) << name.name;
    }
    // Case and blanks do not matter in a name, but it has to be complete: "Delete All" is not
    // taken as short for "Delete All Lines". A lookup that finds nothing returns 0.
    const std::vector<ScriptName>& main = FindScriptNames(kMainFormTemplate)->controls;
    for (const char* spelling : {"Delete All Lines", "delete all lines", "DeleteAllLines"})
        EXPECT_EQ(IdOfScriptName(main, spelling), ids::kDeleteAllLines) << spelling;
    EXPECT_EQ(IdOfScriptName(main, "Training?"), ids::kTraining);
    EXPECT_EQ(IdOfScriptName(main, "Delete All"), 0);
    EXPECT_EQ(IdOfScriptName(main, ""), 0);
}

// Runs scripts in a folder of their own, since file dialogs change the working folder.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the change further down, since the working folder belongs to the whole
        // process and later tests need the old one back.
        m_saved = fs::current_path();
        // The process id keeps runs of the same test in other builds apart.
        m_folder = fs::temp_directory_path() /
                   ("quillet-drive-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "-" + std::to_string(::getpid()));
        // Clears what an aborted run with the same process id may have left, so that each test
        // starts in an empty folder.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        fs::current_path(m_folder);
    }
    void TearDown() override {
        // Leaves the folder before deleting it; otherwise the process would be left in a working
        // folder that no longer exists.
        fs::current_path(m_saved);
        fs::remove_all(m_folder);
    }

    // Returns RunScript's status: 0 for a script that ran to its end, 1 for one stopped by an
    // error. The streams are emptied first, so a caller that needs an earlier transcript has to
    // copy it before the next Run.
    int Run(const Words& lines) {
        out.str("");
        err.str("");
        return RunScript(lines, out, err);
    }

    std::ostringstream out;
    std::ostringstream err;

private:
    fs::path m_saved;
    fs::path m_folder;
};

TEST_F(DriverTest, ALineThatCannotBeCarriedOutStopsTheRun) {
    const std::string deleteAll = messages::kDeleteAllParameters;
    struct Case {
        Words script;
        std::string error;
    };
    const Case cases[] = {
        {{"dump", "frobnicate 1"}, "line 2: unknown word 'frobnicate'"},
        {{"# comment", "", "  ", "Dump"}, "line 4: unknown word 'Dump'"},
        {{"ok"}, "line 1: ok: no dialog is open"},
        {{"cancel"}, "line 1: cancel: no dialog is open"},
        {{"click 4242"}, "line 1: click: dialog 102 has no control 4242"},
        {{"click 1005"}, "line 1: click: control 1005 is hidden"},
        {{"select 1001 0"}, "line 1: select: list 1001 has 0 entries, no entry 0"},
        {{"focus 1027"}, "line 1: focus: control 1027 cannot take the input focus"},
        {{"type 1033 x"}, "line 1: type: edit field 1033 is read-only"},
        {{"caret 1033 1"}, "line 1: caret: edit field 1033 holds 0 characters, no position 1"},
        {{"command 57601"},
         "line 1: a file dialog with no queued choice: open \"Select file with description of "
         "parameters\""},
        {{"choose s", "command 32773", "click 1007", "click 1009"},
         "line 4: a message box with OK and Cancel and no queued answer: " + deleteAll},
        {{"choose missing/s.dsc", "command 57601"},
         "line 2: choose: the folder " + (fs::current_path() / "missing").string() +
             " does not exist"},
        {{"command 32775", "click 1005"}, "line 2: click: dialog 100 has no control 1005"},
        {{"command 32775", "ok", "ok"}, "line 3: ok: no dialog is open"},
        {{"click"}, "line 1: expected: click ID"},
        {{"select 1001"}, "line 1: expected: select ID INDEX"},
        {{"type 1006 a b"}, "line 1: expected: type ID TEXT"},
        {{"click 10x5"},
         "line 1: click: '10x5' is neither a number nor a control's name of dialog 102"},
        {{"click \"\""},
         "line 1: click: '' is neither a number nor a control's name of dialog 102"},
        {{"command 32775", "click Add"},
         "line 2: click: 'Add' is neither a number nor a control's name of dialog 100"},
        {{"command Frobnicate"},
         "line 1: command: 'Frobnicate' is neither a number nor a command's name of dialog 102"},
        {{"select Name x"}, "line 1: 'x' is no number"},
        {{"answer maybe"}, "line 1: answer: 'maybe' is neither ok, cancel nor enter"},
        {{"dump", "type 1006 \"abc"}, "line 2: a quoted word is not closed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script), 1) << c.error;
        EXPECT_EQ(err.str(), "error: " + c.error + "\n");
        // The closing "end" line marks a complete run, so a transcript without it can be told from
        // a finished one.
        EXPECT_EQ(out.str().find("end\n"), std::string::npos) << c.error;
    }
}

// A script may name controls and commands; the run is the one their numbers give, and
// the transcript shows numbers.
TEST_F(DriverTest, NamesStandForTheirNumbers) {
    // A name is looked up in the window open at that moment, so one word may give different
    // numbers: Name is 1006 while the parameter is typed in and 1001 in the later select. Line, in
    // the dialog for going to a line, is 1001 again.
    const Words named = {"choose run1.dsc",
                         "command New",
                         "click Parameterization",
                         "click Add",
                         "type Name Width",
                         "click Range",
                         "type Subranges 4",
                         "type Low 0",
                         "type Upper 8",
                         "erase Upper 1",
                         "type Upper 10",
                         "ok",
                         "click Parameterization",
                         "click training?",
                         "select Name 0",
                         "select Value 1",
                         "click \"Value Selected\"",
                         "click Positive",
                         "click Complete",
                         "command Undo",
                         "command \"Go to Line\"",
                         "type Line 1",
                         "cancel",
                         "dump"};
    const Words numbered = {"choose run1.dsc", "command 32773", "click 1007",    "click 1005",
                            "type 1006 Width", "click 1008",    "type 1009 4",   "type 1010 0",
                            "type 1011 8",     "erase 1011 1",  "type 1011 10",  "ok",
                            "click 1007",      "click 1002",    "select 1001 0", "select 1004 1",
                            "click 1016",      "click 1018",    "click 1017",    "command 32780",
                            "command 32782",   "type 1001 1",   "cancel",        "dump"};
    ASSERT_EQ(Run(named), 0) << err.str();
    const std::string byName = out.str();
    // The second run has to start as the first did. With the files of run1 still there it would
    // begin with stored data and its transcript could differ for reasons that have nothing to do
    // with names.
    fs::remove_all(fs::current_path() / "run1.dsc");
    for (const char* file : {"run1.exp", "run1.trn"})
        fs::remove(fs::current_path() / file);
    ASSERT_EQ(Run(numbered), 0) << err.str();
    EXPECT_EQ(byName, out.str());
    // Two runs that both did nothing would be equal as well; these lines show that the dialogs
    // were really opened and closed.
    EXPECT_NE(byName.find("dialog 129 opened\ndialog 129 closed OK\n"), std::string::npos);
    EXPECT_NE(byName.find("dialog 131 opened\ndialog 131 closed Cancel\n"), std::string::npos)
        << byName;
}

TEST_F(DriverTest, CdNamesTheFolderItCannotEnter) {
    EXPECT_EQ(Run({"dump", "cd no-such-folder"}), 1);
    // Only the start of the message is compared, as the text after the folder name may vary.
    EXPECT_EQ(err.str().rfind("error: line 2: cd: cannot enter no-such-folder", 0), 0u)
        << err.str();
}

TEST_F(DriverTest, TheRunEndsWhenTheFormClosesOrTheScriptDoes) {
    // The unknown word after the closing command would give status 1 if it were carried out, so 0
    // proves that the run had ended before it.
    EXPECT_EQ(Run({"command 2", "frobnicate"}), 0) << "lines after the form closed never run";
    EXPECT_EQ(out.str(), "end\n");
    EXPECT_EQ(err.str(), "");

    // A dialog still open when the script ends closes as if cancelled.
    EXPECT_EQ(Run({"command 32775"}), 0);
    EXPECT_EQ(out.str(), "dialog 100 opened\ndialog 100 closed Cancel\nend\n");

    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(out.str(), "end\n");
}

// Answers and file choices wait in two separate queues, filled before anything asks for them. The
// three file commands take cancel, first and second in turn, and the two clicks on 1009 take
// Cancel, then OK. The order between an answer and a choice therefore has no effect.
TEST_F(DriverTest, AnswersAndChoicesAreTakenInTheOrderQueued) {
    EXPECT_EQ(Run({"answer cancel", "answer ok", "choose cancel", "choose first", "choose second",
                   "command 57601", "command 32773", "command 57601", "click 1007", "click 1009",
                   "click 1009", "command 1"}),
              0)
        << err.str();
    const std::string folder = fs::current_path().string();
    const std::string deleteAll = messages::kDeleteAllParameters;
    const std::string open = "file dialog: open \"Select file with description of parameters\" -> ";
    const std::string save =
        "file dialog: save \"Name file that will contain description of parameters\" -> ";
    std::string expected = open + "cancel\n";
    expected += save + folder + "/first\n";
    expected += "menu 32790: 1 " + folder + "/first.dsc\n";
    expected += open + folder + "/second\n";
    // The file used last moves to the top of the menu: first.dsc is entry 1 until second.dsc is
    // opened and pushes it to 2. The cancelled dialog adds no entry, and the extension missing
    // from the choice shows up here.
    expected += "menu 32790: 1 " + folder + "/second.dsc\n";
    expected += "menu 32791: 2 " + folder + "/first.dsc\n";
    expected += "message: " + deleteAll + " [OK Cancel] -> Cancel\n";
    expected += "message: " + deleteAll + " [OK Cancel] -> OK\n";
    expected += "end\n";
    EXPECT_EQ(out.str(), expected);
}

} // namespace
} // namespace quillet
