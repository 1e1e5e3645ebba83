/*
 * Drives the headless platform from both sides, as the program calling it and as a user acting on
 * its windows, and checks the state, the events and the transcript that result. Probe dialogs on
 * real templates write each routed notification to a log, so a test can compare the exact order of
 * events, and a reaction tied to a log line lets a test act from inside a handler. User actions go
 * to the window on top, either directly or through a queue that modal runs pull from, nested runs
 * sharing that one queue. What the user cannot do is expected to throw ScriptError and to leave
 * the state as it was.
 */
#include "platform/headless/HeadlessPlatform.h"
#include "support/RecordFiles.h"
#include "support/TempFolder.h"

#include "drive/Transcript.h"
#include "resources/MainFormIds.h"
#include "resources/ParameterIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// A dialog that routes every notification of every control of its template to a log,
// and runs an extra reaction where a test asks for one.
class ProbeDialog : public Dialog {
public:
    // The handlers hold this, so a probe must stay where it was built. OK and Cancel get no route,
    // because they arrive through OnOK and OnCancel below and show up in the log as "ok" and
    // "cancel".
    ProbeDialog(Platform& platform, int templateId) : Dialog(platform, templateId) {
        for (const ControlTemplate& control : FindDialogTemplate(templateId)->controls) {
            if (control.id == kIdStatic || control.id == kIdOk || control.id == kIdCancel)
                continue;
            // The handlers run long after the loop has moved on, so they take their own copy of
            // the id as text, not a reference to control.
            const std::string id = std::to_string(control.id);
            Route(control.id, Notification::Command, [this, id] { Log("command " + id); });
            Route(control.id, Notification::SelectionChanged,
                  [this, id] { Log("selection " + id); });
            // The text is read when the notification arrives, so the log shows the field after the
            // change: typing "ab" into an empty field 1006 gives "edit 1006 a" and then "edit 1006
            // ab".
            Route(control.id, Notification::EditChanged,
                  [this, id] { Log("edit " + id + " " + Text(std::stoi(id))); });
            Route(control.id, Notification::FocusReceived, [this, id] { Log("focus " + id); });
        }
        Route(777, Notification::Command, [this] { Log("command 777"); });
    }

    void OnInitDialog() override { Log("init"); }
    // Logged before the base handler ends the dialog, so "ok" stands ahead of whatever the closing
    // brings about. OnCancel keeps the same order.
    void OnOK() override {
        Log("ok");
        Dialog::OnOK();
    }
    void OnCancel() override {
        Log("cancel");
        Dialog::OnCancel();
    }

    // The event is stored first and its reaction runs at once, inside the platform's call to the
    // handler. A reaction may call Log again, as "selection 1001" does to add "sees 1"; that inner
    // event is looked up too, so a reaction must not log its own key, or it would recurse without
    // end.
    void Log(const std::string& event) {
        log.push_back(event);
        auto it = reactions.find(event);
        if (it != reactions.end())
            it->second();
    }

    std::vector<std::string> log;
    // The key is the whole log line, not just the kind of event: "command 1005" matches a click on
    // control 1005, while an edit's key would need the text as well, as in "edit 1006 a".
    std::map<std::string, std::function<void()>> reactions;

    using Dialog::IsChecked;
    using Dialog::LimitText;
    using Dialog::ListAdd;
    using Dialog::ListCount;
    using Dialog::ListDelete;
    using Dialog::ListFindPrefix;
    using Dialog::ListInsert;
    using Dialog::ListReset;
    using Dialog::ListSelect;
    using Dialog::ListSelection;
    using Dialog::ListText;
    using Dialog::Message;
    using Dialog::SetCaption;
    using Dialog::SetChecked;
    using Dialog::SetText;
    using Dialog::Show;
    using Dialog::Text;
};

// Names the dialog explicitly, so it also works for a window that is not on top, and returns a
// copy that later list changes do not touch.
std::vector<std::string> Entries(HeadlessPlatform& platform, const Dialog& dialog, int id) {
    return platform.Control(dialog, id).entries;
}

// GoogleTest builds a new fixture for each test, so no log, queue or window carries over. The
// platform is declared first because both dialogs take a reference to it: it must exist before
// them and be destroyed after them. Neither dialog is open until a test opens or runs it.
class HeadlessPlatformTest : public ::testing::Test {
protected:
    HeadlessPlatform platform;
    ProbeDialog form{platform, kMainFormTemplate};
    ProbeDialog dialog{platform, kNewParameterTemplate};
};

TEST_F(HeadlessPlatformTest, BuildsControlsFromTheTemplate) {
    platform.Open(form);
    EXPECT_EQ(form.log, std::vector<std::string>{"init"});
    EXPECT_EQ(platform.Window(form).caption, "Quillet");
    EXPECT_EQ(platform.Control(ids::kCloseForm).text, "Close Form");
    // Nothing has set this label yet, so the text is the template's own. Edit fields differ: they
    // start empty, as checked below.
    EXPECT_EQ(platform.Control(ids::kDescriptionNumber).text, "56466");
    EXPECT_TRUE(platform.Control(ids::kAdd).visible);
    EXPECT_FALSE(platform.Control(ids::kTraining).checked);
    EXPECT_EQ(platform.Control(ids::kDescriptionList).selection, -1);

    platform.Open(dialog);
    EXPECT_EQ(platform.Top(), &dialog);
    EXPECT_EQ(platform.Window(dialog).caption, "Enter New Parameter");
    EXPECT_EQ(platform.Control(parameter_ids::kName).text, "") << "edit fields start empty";
    EXPECT_EQ(platform.Control(parameter_ids::kSubrangesLabel).text, "Quantity of Subranges :");
}

TEST_F(HeadlessPlatformTest, ListBoxesByProgram) {
    platform.Open(form);
    // The sorted description list ignores case; equal texts keep their order of adding.
    EXPECT_EQ(form.ListAdd(ids::kDescriptionList, "b"), 0);
    EXPECT_EQ(form.ListAdd(ids::kDescriptionList, "POSITIVE"), 1);
    EXPECT_EQ(form.ListAdd(ids::kDescriptionList, "A"), 0);
    // The list is A, b, POSITIVE at this point. B equals b when case is ignored, so it goes behind
    // it, at 2, and pushes POSITIVE to 3.
    EXPECT_EQ(form.ListAdd(ids::kDescriptionList, "B"), 2);
    EXPECT_EQ(Entries(platform, form, ids::kDescriptionList),
              (std::vector<std::string>{"A", "b", "B", "POSITIVE"}));
    // The name list keeps the order of adding.
    form.ListAdd(ids::kNameList, "b");
    form.ListAdd(ids::kNameList, "A");
    EXPECT_EQ(Entries(platform, form, ids::kNameList), (std::vector<std::string>{"b", "A"}));

    // The search starts at the entry after the given index, so -1 starts at the top. With A, b, B,
    // POSITIVE, a search from 1 begins at 2 and finds B, while one from 2 looks at POSITIVE, then
    // A, and stops at b, index 1.
    EXPECT_EQ(form.ListFindPrefix(ids::kDescriptionList, -1, "pos"), 3);
    EXPECT_EQ(form.ListFindPrefix(ids::kDescriptionList, 1, "b"), 2);
    EXPECT_EQ(form.ListFindPrefix(ids::kDescriptionList, 2, "b"), 1) << "wraps round";
    EXPECT_EQ(form.ListFindPrefix(ids::kDescriptionList, -1, "NEG"), -1);
    EXPECT_EQ(form.ListText(ids::kDescriptionList, 3), "POSITIVE");
    EXPECT_EQ(form.ListText(ids::kDescriptionList, 4), "");

    // Selection follows its entry through insertions and deletions.
    form.ListSelect(ids::kDescriptionList, 1);
    // The list becomes zz, A, b, B, POSITIVE, and the selected b moves from 1 to 2.
    EXPECT_EQ(form.ListInsert(ids::kDescriptionList, 0, "zz"), 0) << "insertion never sorts";
    EXPECT_EQ(form.ListSelection(ids::kDescriptionList), 2);
    // Five entries leave no place 9, so nothing is added and the result is -1. As an argument,
    // however, -1 means the end, which makes the next entry number 5.
    EXPECT_EQ(form.ListInsert(ids::kDescriptionList, 9, "out"), -1);
    EXPECT_EQ(form.ListInsert(ids::kDescriptionList, -1, "end"), 5);
    // Removing zz, above the selection, moves b back to 1. Removing entry 3, below it, leaves the
    // selection alone, and index 42 removes nothing, so A, b, B, end remain.
    form.ListDelete(ids::kDescriptionList, 0);
    EXPECT_EQ(form.ListSelection(ids::kDescriptionList), 1);
    form.ListDelete(ids::kDescriptionList, 3);
    EXPECT_EQ(form.ListSelection(ids::kDescriptionList), 1);
    form.ListDelete(ids::kDescriptionList, 42);
    EXPECT_EQ(form.ListCount(ids::kDescriptionList), 4);
    form.ListDelete(ids::kDescriptionList, 1);
    EXPECT_EQ(form.ListSelection(ids::kDescriptionList), -1)
        << "deleting the selected entry clears it";

    form.ListSelect(ids::kDescriptionList, 0);
    // Three entries are left, so 4 is past the end. The program's call clears the earlier
    // selection instead of throwing, unlike a user's Select on a missing entry.
    form.ListSelect(ids::kDescriptionList, 4);
    EXPECT_EQ(form.ListSelection(ids::kDescriptionList), -1) << "past the end selects nothing";
    form.ListSelect(ids::kDescriptionList, 0);
    form.ListSelect(ids::kDescriptionList, -1);
    EXPECT_EQ(form.ListSelection(ids::kDescriptionList), -1);
    form.ListSelect(ids::kDescriptionList, 0);
    form.ListReset(ids::kDescriptionList);
    EXPECT_EQ(form.ListCount(ids::kDescriptionList), 0);
    EXPECT_EQ(form.ListSelection(ids::kDescriptionList), -1);

    EXPECT_EQ(form.log, std::vector<std::string>{"init"}) << "no change by program is reported";
}

TEST_F(HeadlessPlatformTest, UserSelectsListEntries) {
    platform.Open(form);
    form.ListAdd(ids::kNameList, "00 Temperature");
    form.ListAdd(ids::kNameList, "01 Pressure");
    // Reads the selection from inside the handler: it must already be the new entry when the
    // notification arrives, since handlers look it up there.
    form.reactions["selection 1001"] = [&] {
        form.Log("sees " + std::to_string(form.ListSelection(ids::kNameList)));
    };
    platform.Select(ids::kNameList, 1);
    EXPECT_EQ(form.log, (std::vector<std::string>{"init", "selection 1001", "sees 1"}));
    // Two entries make 0 and 1 the valid choices. The refused ones neither report a selection nor
    // move it: the last check still finds entry 1.
    EXPECT_THROW(platform.Select(ids::kNameList, 2), ScriptError);
    EXPECT_THROW(platform.Select(ids::kNameList, -1), ScriptError);
    EXPECT_THROW(platform.Select(ids::kValueList, 0), ScriptError)
        << "an empty list has no entry 0";
    EXPECT_THROW(platform.Select(ids::kListing, 0), ScriptError) << "an edit box is no list";
    EXPECT_EQ(platform.Control(ids::kNameList).selection, 1);
}

TEST_F(HeadlessPlatformTest, EditFields) {
    platform.Open(dialog);
    dialog.LimitText(parameter_ids::kName, 3);
    // Typing goes in character by character, with a notification after each one accepted. The
    // fourth character is over the limit of 3, so it changes nothing and logs nothing.
    platform.Type(parameter_ids::kName, "abcd");
    EXPECT_EQ(platform.Control(parameter_ids::kName).text, "abc")
        << "a character past the limit is refused";
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{"init", "edit 1006 a", "edit 1006 ab", "edit 1006 abc"}));
    EXPECT_EQ(platform.Control(parameter_ids::kName).caret, 3);

    dialog.log.clear();
    // Erasing takes characters from the end, one notification for each: "abc" passes through "ab"
    // to "a". Asking for two more is then refused as a whole, so the one character left is not
    // taken either.
    platform.Erase(parameter_ids::kName, 2);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"edit 1006 ab", "edit 1006 a"}));
    EXPECT_THROW(platform.Erase(parameter_ids::kName, 2), ScriptError);
    EXPECT_EQ(platform.Control(parameter_ids::kName).text, "a")
        << "a refused erase changes nothing";

    dialog.log.clear();
    // A text set by the program ignores the limit of 3, puts the caret back at 0 and sends no edit
    // notification.
    dialog.SetText(parameter_ids::kName, "longer than the limit");
    EXPECT_EQ(dialog.Text(parameter_ids::kName), "longer than the limit")
        << "the limit binds the user only";
    EXPECT_EQ(platform.Control(parameter_ids::kName).caret, 0);
    EXPECT_TRUE(dialog.log.empty());

    platform.Type(parameter_ids::kSubranges, "4\xC3\xA9"); // a two-byte character is one change
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"edit 1009 4", "edit 1009 4\xC3\xA9"}));
    // Erase counts characters, not bytes: one step takes both bytes of the last character and
    // leaves "4", not a broken UTF-8 sequence.
    platform.Erase(parameter_ids::kSubranges, 1);
    EXPECT_EQ(dialog.Text(parameter_ids::kSubranges), "4");
    EXPECT_THROW(platform.Type(parameter_ids::kSubrangesLabel, "x"), ScriptError)
        << "a static is no edit field";
}

TEST_F(HeadlessPlatformTest, MultiLineListing) {
    platform.Open(form);
    form.SetText(ids::kListing, "1) 00a\r\n2) 01b\r\n");
    struct Case {
        int pos;
        int line;
    };
    const Case cases[] = {{0, 0}, {6, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2}, {99, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(platform.EditLineFromChar(form, ids::kListing, c.pos), c.line)
            << "position " << c.pos;

    platform.Caret(ids::kListing, 9);
    EXPECT_EQ(platform.EditSelectionStart(form, ids::kListing), 9);
    EXPECT_EQ(platform.EditLineFromChar(form, ids::kListing, -1), 1) << "-1: the line of the caret";
    // The text ends at 16, so 17 is the first place the user cannot reach. The program's question
    // about position 99 above was answered with the last line instead of an error.
    EXPECT_THROW(platform.Caret(ids::kListing, 17), ScriptError);
    EXPECT_THROW(platform.Type(ids::kListing, "x"), ScriptError) << "the listing is read-only";
    // Focusing a control that already has the focus is reported again, so a handler for it has to
    // stand being run repeatedly. Moving the caret, by contrast, logged nothing.
    platform.Focus(ids::kListing);
    platform.Focus(ids::kListing);
    EXPECT_EQ(form.log, (std::vector<std::string>{"init", "focus 1033", "focus 1033"}));
    EXPECT_THROW(platform.Focus(ids::kParametersGroup), ScriptError)
        << "a group box takes no focus";
}

TEST_F(HeadlessPlatformTest, ListingLinesByLineAndFollowingTheirFile) {
    test::TempFolder folder;
    const std::string path = folder.PathOf("run1.exp");
    test::WriteFileBytes(path, test::RecordsBytes({test::MakeRecord({"000"}),
                                                   test::MakeRecord({"011"}, kPositive)}));
    platform.Open(form);
    platform.SetListingLines(form, ids::kListing, std::make_shared<ExperimentLines>(path));
    EXPECT_EQ(ShownText(platform.Control(ids::kListing)), "1)   000,\r\n2)   011,  POSITIVE\r\n");
    platform.ListingSetCaretLine(form, ids::kListing, 1);
    EXPECT_EQ(platform.ListingCaretLine(form, ids::kListing), 1);
    EXPECT_EQ(platform.Control(ids::kListing).shownLine, 1);
    // Character positions are counted from the lines when asked for.
    EXPECT_EQ(platform.EditSelectionStart(form, ids::kListing), 11);
    platform.Caret(ids::kListing, 13);
    EXPECT_EQ(platform.ListingCaretLine(form, ids::kListing), 1);
    EXPECT_EQ(platform.Control(ids::kListing).place.column, 2);
    EXPECT_THROW(platform.CaretAt(ids::kListing, {3, 0}), ScriptError);

    // Cut back by another program: the next user action sees it; the caret stays in
    // the lines there are.
    std::filesystem::resize_file(path, sizeof(ExperimentRecord));
    platform.Focus(ids::kListing);
    EXPECT_EQ(ShownText(platform.Control(ids::kListing)), "1)   000,\r\n");
    EXPECT_EQ(platform.ListingCaretLine(form, ids::kListing), 1);
    // A text set by the program is shown as lines too.
    form.SetText(ids::kListing, " ");
    EXPECT_EQ(platform.Control(ids::kListing).lines->Count(), 1);
    EXPECT_EQ(platform.Text(form, ids::kListing), " ");
}

TEST_F(HeadlessPlatformTest, CheckBoxesAndRadioButtons) {
    platform.Open(form);
    form.reactions["command 1002"] = [&] {
        form.Log(form.IsChecked(ids::kTraining) ? "on" : "off");
    };
    platform.Click(ids::kTraining);
    platform.Click(ids::kTraining);
    EXPECT_EQ(form.log,
              (std::vector<std::string>{"init", "command 1002", "on", "command 1002", "off"}))
        << "a check box toggles before its click is reported";

    form.log.clear();
    form.SetChecked(ids::kTraining, true);
    form.SetChecked(ids::kPositive, true);
    form.SetChecked(ids::kNegative, true);
    EXPECT_TRUE(form.log.empty()) << "setting by program runs no handler";
    EXPECT_TRUE(platform.Control(ids::kPositive).checked)
        << "a radio set by program leaves the others";

    // Both radios are checked here, which the program can bring about but a user cannot. The
    // user's click restores the rule of one checked button in the group.
    platform.Click(ids::kNegative);
    EXPECT_FALSE(platform.Control(ids::kPositive).checked);
    EXPECT_TRUE(platform.Control(ids::kNegative).checked);
    platform.Click(ids::kPositive);
    EXPECT_TRUE(platform.Control(ids::kPositive).checked);
    EXPECT_FALSE(platform.Control(ids::kNegative).checked);
    platform.Click(ids::kPositive);
    EXPECT_TRUE(platform.Control(ids::kPositive).checked)
        << "clicking a checked radio keeps it checked";
    // The third click changed nothing, as Positive was already checked, but it is still reported,
    // so "command 1018" appears twice.
    EXPECT_EQ(form.log, (std::vector<std::string>{"command 1019", "command 1018", "command 1018"}));
    EXPECT_THROW(platform.Click(ids::kNameList), ScriptError) << "a list box is no button";
    EXPECT_THROW(form.SetChecked(ids::kNameList, true), ScriptError);

    // The form stays open beneath, but the dialog is now on top, so a click given just an id looks
    // for its control there.
    platform.Open(dialog);
    platform.Click(parameter_ids::kYesNo);
    platform.Click(parameter_ids::kRange);
    EXPECT_FALSE(platform.Control(parameter_ids::kYesNo).checked);
    EXPECT_TRUE(platform.Control(parameter_ids::kRange).checked);
}

TEST_F(HeadlessPlatformTest, HiddenAndMissingControlsRefuseTheUser) {
    platform.Open(form);
    // The entry is added before the list is hidden, so that the Select below is refused because
    // the list is hidden and not because it is empty.
    form.ListAdd(ids::kValueList, "0    YES");
    for (int id : {ids::kAdd, ids::kValueList, ids::kListing, ids::kPositive})
        form.Show(id, false);
    EXPECT_FALSE(platform.IsShown(form, ids::kAdd));
    EXPECT_THROW(platform.Click(ids::kAdd), ScriptError);
    EXPECT_THROW(platform.Click(ids::kPositive), ScriptError);
    EXPECT_THROW(platform.Select(ids::kValueList, 0), ScriptError);
    EXPECT_THROW(platform.Focus(ids::kListing), ScriptError);
    EXPECT_THROW(platform.Caret(ids::kListing, 0), ScriptError);
    EXPECT_THROW(platform.Click(4242), ScriptError);
    EXPECT_EQ(form.log, std::vector<std::string>{"init"});
    form.Show(ids::kAdd, true);
    platform.Click(ids::kAdd);
    EXPECT_EQ(form.log.back(), "command 1005");

    platform.Open(dialog);
    dialog.Show(parameter_ids::kName, false);
    EXPECT_THROW(platform.Type(parameter_ids::kName, "x"), ScriptError);
    // Erasing no characters would change nothing, but a hidden field refuses the action itself,
    // whatever the count.
    EXPECT_THROW(platform.Erase(parameter_ids::kName, 0), ScriptError);
    // The program addressing a control its window lacks is a fault too.
    EXPECT_THROW(dialog.SetText(ids::kNameList, "x"), ScriptError);
    // The control exists in its window here but is not a list box, so the kind of control is
    // checked as well as its id.
    EXPECT_THROW(dialog.ListAdd(parameter_ids::kName, "x"), ScriptError);
    EXPECT_THROW(form.ListAdd(ids::kListing, "x"), ScriptError);
}

TEST_F(HeadlessPlatformTest, ModalRunsPullQueuedActions) {
    platform.SetMainWindow(form);
    // DoModal runs inside the form's click handler, so the dialog's run is nested in the form's
    // and both pull from the same queue. The form's run takes the first click; the dialog's run
    // takes the typing, the check and OK; DoModal then returns 1 (kIdOk), and the form's run goes
    // on with the second check and Close Form.
    form.reactions["command 1005"] = [&] {
        form.Log("dialog " + std::to_string(dialog.DoModal()));
    };
    platform.QueueClick(ids::kAdd);
    platform.QueueType(parameter_ids::kName, "Temp");
    platform.QueueCheck([&] {
        EXPECT_EQ(platform.Top(), &dialog);
        EXPECT_EQ(platform.Control(parameter_ids::kName).text, "Temp");
    });
    platform.QueueOk();
    platform.QueueCheck([&] { EXPECT_EQ(platform.Top(), &form); });
    platform.QueueClick(ids::kCloseForm);

    // Close Form arrives as the form's OnCancel, which gives the run its result and the log its
    // last "cancel".
    EXPECT_EQ(platform.RunModal(form), kIdCancel);
    EXPECT_EQ(form.log, (std::vector<std::string>{"init", "command 1005", "dialog 1", "cancel"}));
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"init", "edit 1006 T", "edit 1006 Te",
                                                    "edit 1006 Tem", "edit 1006 Temp", "ok"}));
    EXPECT_EQ(Transcript(platform),
              (std::vector<std::string>{"dialog 129 opened", "dialog 129 closed OK"}))
        << "the main window is not reported";
    EXPECT_EQ(platform.PendingSteps(), 0u);
    EXPECT_FALSE(platform.IsOpen(form));
}

// Work handed aside runs before the next user action of its window, not while a
// dialog stands over that window; a closed window's work is dropped.
TEST_F(HeadlessPlatformTest, WorkAsideComesBackBeforeTheNextUserAction) {
    platform.Open(form);
    auto aside = [&](const std::string& name) {
        // Two steps: the outer lambda is the work handed aside, and the function it returns is
        // what comes back to the window. The name is captured by value because the work outlives
        // this call, while the parameter is just a reference.
        platform.RunAside(form, [&form = form, name]() -> Platform::AsideResult {
            return [&form, name] { form.Log("back " + name); };
        });
    };
    aside("a");
    aside("b");
    EXPECT_EQ(platform.PendingAsideWork(), 2u);
    EXPECT_EQ(form.log, std::vector<std::string>{"init"});
    // Both results come back in the order they were handed over, and ahead of the focus
    // notification, so the handler of a user action sees their effect.
    platform.Focus(ids::kListing);
    EXPECT_EQ(form.log, (std::vector<std::string>{"init", "back a", "back b", "focus 1033"}));

    // Under a dialog it waits for the dialog to close.
    platform.Open(dialog);
    aside("c");
    platform.Type(parameter_ids::kName, "T");
    EXPECT_EQ(platform.PendingAsideWork(), 1u);
    platform.Close(dialog);
    platform.Focus(ids::kListing);
    // The last entry is the focus itself, so the one before it shows that c came back just ahead
    // of it.
    EXPECT_EQ(form.log.at(form.log.size() - 2), "back c");

    // While work is held, even an action on its own window does not bring it back: the focus is
    // logged without "back d". After the form is closed, asking for the work outright still
    // delivers nothing, though the count drops to 0.
    platform.HoldAsideWork(true);
    aside("d");
    platform.Focus(ids::kListing);
    EXPECT_EQ(form.log.back(), "focus 1033");
    platform.Close(form);
    platform.RunAsideWork();
    EXPECT_EQ(platform.PendingAsideWork(), 0u);
    EXPECT_EQ(form.log.back(), "focus 1033");
}

TEST_F(HeadlessPlatformTest, EndDialogTakesEffectWhenTheHandlerReturns) {
    // EndDialog marks the run as ended but does not cut the handler short: the field can still be
    // written and read. The run stops once the handler has returned, before pulling the next step.
    dialog.reactions["command 1007"] = [&] {
        dialog.EndDialog(kIdOk);
        dialog.SetText(parameter_ids::kName, "still open");
        dialog.Log(dialog.Text(parameter_ids::kName));
    };
    platform.QueueClick(parameter_ids::kYesNo);
    platform.QueueCheck([] { ADD_FAILURE() << "the ended run pulls no further action"; });
    EXPECT_EQ(platform.RunModal(dialog), kIdOk);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"init", "command 1007", "still open"}));
    // The one step left is the check that must not run; it stays queued instead of being dropped.
    EXPECT_EQ(platform.PendingSteps(), 1u);
}

TEST_F(HeadlessPlatformTest, ARunWithNothingQueuedEndsAsCancelWithoutAHandler) {
    platform.SetMainWindow(form);
    form.reactions["command 1005"] = [&] {
        form.Log("dialog " + std::to_string(dialog.DoModal()));
    };
    platform.QueueClick(ids::kAdd);
    // The click is the single queued step. The dialog's run finds nothing more and ends with 2
    // (kIdCancel), then the form's run does the same. Neither log has "cancel", because OnCancel
    // is not called; a test that needs that handler must queue the action.
    EXPECT_EQ(platform.RunModal(form), kIdCancel);
    EXPECT_EQ(form.log, (std::vector<std::string>{"init", "command 1005", "dialog 2"}));
    EXPECT_EQ(dialog.log, std::vector<std::string>{"init"});
    EXPECT_EQ(Transcript(platform),
              (std::vector<std::string>{"dialog 129 opened", "dialog 129 closed Cancel"}));
}

TEST_F(HeadlessPlatformTest, OkAndCancelNeedAnOpenDialog) {
    platform.SetMainWindow(form);
    platform.Open(form);
    EXPECT_THROW(platform.Ok(), ScriptError);
    EXPECT_THROW(platform.Cancel(), ScriptError);
    // The form's own OnOK can still be reached by command, although Ok() is refused while just the
    // main window is open. The window is then marked as ended and can still be inspected, but
    // takes no more clicks.
    platform.Command(kIdOk);
    EXPECT_EQ(form.log, (std::vector<std::string>{"init", "ok"}));
    EXPECT_TRUE(platform.Window(form).ended);
    EXPECT_EQ(platform.Window(form).result, kIdOk);
    EXPECT_THROW(platform.Click(ids::kTraining), ScriptError) << "the form has closed";

    platform.Open(dialog);
    platform.Cancel();
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"init", "cancel"}));
    platform.Close(dialog);
    EXPECT_FALSE(platform.IsOpen(dialog));
}

TEST_F(HeadlessPlatformTest, ErrorsNameTheLineOfTheInnermostStep) {
    platform.SetMainWindow(form);
    form.reactions["command 1005"] = [&] { dialog.DoModal(); };
    platform.Queue([&] { platform.Click(ids::kAdd); }, 3);
    platform.Queue([&] { platform.Click(ids::kNameList); }, 4);
    try {
        platform.RunModal(form);
        FAIL() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_EQ(error.Line(), 4);
        EXPECT_STREQ(error.what(), "click: dialog 129 has no control 1001");
    }
    EXPECT_EQ(platform.Top(), nullptr) << "the windows are closed on the way out";
}

TEST_F(HeadlessPlatformTest, MessageBoxes) {
    // A box with just an OK button needs no queued answer and returns Ok. A question takes the
    // next queued answer in order, and with none left it throws an error that quotes the question.
    EXPECT_EQ(form.Message("Plain\ttab\\back\r\nline"), Answer::Ok);
    platform.QueueAnswer(Answer::Cancel);
    platform.QueueAnswer(Answer::Ok);
    EXPECT_EQ(form.Message("First?", Buttons::OkCancel), Answer::Cancel);
    EXPECT_EQ(form.Message("Second?", Buttons::OkCancel), Answer::Ok);
    try {
        form.Message("Third?", Buttons::OkCancel);
        FAIL() << "no error";
    } catch (const ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("Third?"), std::string::npos);
    }
    // The transcript escapes tabs, backslashes and line breaks so that a message stays on one
    // line, while Messages() keeps the text as given. The unanswered third question appears in
    // neither, hence three entries in both.
    EXPECT_EQ(Transcript(platform), (std::vector<std::string>{
                                        "message: Plain\\ttab\\\\back\\r\\nline [OK]",
                                        "message: First? [OK Cancel] -> Cancel",
                                        "message: Second? [OK Cancel] -> OK",
                                    }));
    ASSERT_EQ(platform.Messages().size(), 3u);
    EXPECT_EQ(platform.Messages()[0].text, "Plain\ttab\\back\r\nline");
    EXPECT_EQ(platform.Messages()[1].buttons, Buttons::OkCancel);
}

TEST(HeadlessPlatformInput, RequiredAnswersAndFileChoicesLeftUnusedAreReported) {
    std::vector<std::string> reported;
    // The report function is shared by the whole program, not held by one platform. The old one is
    // put back at the end, as the one set here refers to a local vector that is gone after this
    // test.
    const auto previous = HeadlessPlatform::SetUnusedInputReport(
        [&](const std::string& unused) { reported.push_back(unused); });
    {
        HeadlessPlatform platform;
        ProbeDialog box{platform, kMainFormTemplate};
        platform.Open(box);
        platform.QueueAnswer(Answer::Cancel);
        platform.QueueAnswer(Answer::Ok, Need::Optional);
        platform.QueueAnswer(Answer::Ok);
        platform.QueueFileCancel(Need::Optional);
        platform.QueueFileChoice("run1.dsc");
        EXPECT_EQ(box.Message("First?", Buttons::OkCancel), Answer::Cancel);
        EXPECT_EQ(box.Message("Second?", Buttons::OkCancel), Answer::Ok);
        // The first question takes the Cancel and the second the optional OK, which leaves the
        // required OK. Of the two file inputs, the unused optional cancel is passed over, so one
        // answer and one file choice are listed.
        EXPECT_EQ(platform.UnusedInput(),
                  (std::vector<std::string>{
                      "the queued answer OK was never used: no message box asked for it",
                      "the queued file choice \"run1.dsc\" was never used: no file dialog "
                      "asked for it"}));
        EXPECT_TRUE(reported.empty()) << "reported only when the platform ends";

        // A step that may or may not ask leaves no optional answer for the next.
        platform.QueueAnswer(Answer::Cancel, Need::Optional);
        platform.DiscardOptionalAnswers();
        // Discarding removes the optional Cancel just queued but keeps the required OK, which is
        // still reported when the platform ends.
        EXPECT_EQ(platform.PendingAnswers(), 1u);
        platform.Close(box);
    }
    HeadlessPlatform::SetUnusedInputReport(previous);
    EXPECT_EQ(reported.size(), 2u);
}

// Choosing a file changes the working folder of the whole process, so these tests run in a folder
// of their own and return to the old one afterwards.
class FileDialogTest : public HeadlessPlatformTest {
protected:
    void SetUp() override {
        m_saved = fs::current_path();
        m_root = fs::temp_directory_path() /
                 ("quillet-platform-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The name can come up again in a later run with the same seed, so leftovers are cleared
        // before the folder is made. The old working folder has been saved by then, as it could
        // not be found again after the change.
        fs::remove_all(m_root);
        fs::create_directories(m_root / "data");
        fs::current_path(m_root);
        platform.Open(form);
    }
    void TearDown() override {
        // Leaves the folder before removing it: some systems refuse to delete the working folder,
        // and on others the process would be left without a valid one.
        fs::current_path(m_saved);
        fs::remove_all(m_root);
    }
    fs::path m_root;

private:
    fs::path m_saved;
};

TEST_F(FileDialogTest, GivesFullPathsAndEntersTheFolder) {
    FileDialogOptions save{true, "Name file", {{"Description Files(*.dsc)", "*.dsc"}}};
    FileDialogOptions open{false, "Select file", {}};
    platform.QueueFileChoice("data/run1.dsc");
    platform.QueueFileCancel();
    // This path is taken from the data folder, which the first choice made the working one, not
    // from the root: ".." leads up and "data" back in. The result must have its dots resolved, or
    // the parent's name checked below would be "." and not "data".
    platform.QueueFileChoice("../data/./a.b.dsc");

    const FileChoice first = platform.ChooseFile(form, save);
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, which would give one folder two spellings.
    const fs::path data = fs::canonical(m_root / "data");
    EXPECT_TRUE(first.confirmed);
    EXPECT_EQ(fs::path(first.path), fs::absolute(m_root / "data" / "run1.dsc"));
    EXPECT_EQ(first.fileName, "run1.dsc");
    EXPECT_EQ(fs::canonical(fs::current_path()), data) << "the chosen folder is the working one";

    const FileChoice cancelled = platform.ChooseFile(form, open);
    EXPECT_FALSE(cancelled.confirmed);
    EXPECT_EQ(fs::canonical(fs::current_path()), data);

    const FileChoice third = platform.ChooseFile(form, open);
    EXPECT_EQ(third.fileName, "a.b.dsc");
    EXPECT_EQ(fs::path(third.path).parent_path().filename(), "data");

    EXPECT_EQ(Transcript(platform), (std::vector<std::string>{
                                        "file dialog: save \"Name file\" -> " + first.path,
                                        "file dialog: open \"Select file\" -> cancel",
                                        "file dialog: open \"Select file\" -> " + third.path,
                                    }));
    ASSERT_EQ(platform.FileDialogs().size(), 3u);
    EXPECT_EQ(platform.FileDialogs()[0].options.filters.size(), 1u);
    EXPECT_THROW(platform.ChooseFile(form, open), ScriptError) << "nothing queued";
}

TEST_F(FileDialogTest, RefusesWhatNoFileDialogGives) {
    FileDialogOptions open{false, "Select file", {}};
    // A folder that does not exist and a path that is itself a folder are both refused, and the
    // working folder stays where it was. A file that does not exist yet is accepted, as the test
    // above shows with run1.dsc.
    for (const char* path : {"missing/run1.dsc", "data", ""}) {
        platform.QueueFileChoice(path);
        EXPECT_THROW(platform.ChooseFile(form, open), ScriptError) << path;
    }
    EXPECT_EQ(fs::current_path(), m_root);
}

TEST_F(HeadlessPlatformTest, ProfileHelpAndChrome) {
    platform.Open(form);
    EXPECT_EQ(platform.ProfileString("InstallSettings", "InstallPath", "fallback"), "fallback");
    platform.SetProfileString("InstallSettings", "InstallPath", "/opt/q");
    EXPECT_EQ(platform.ProfileString("InstallSettings", "InstallPath", ""), "/opt/q");

    platform.ShowHelpContents(form, "/opt/q\\QUILLETHELPFILE.HLP");
    platform.ApplicationHelp(form);
    platform.SetDefaultHelpFile("/usr/share/q/help.hlp");
    platform.ApplicationHelp(form);
    EXPECT_EQ(Transcript(platform), (std::vector<std::string>{
                                        "help: /opt/q\\QUILLETHELPFILE.HLP",
                                        "help: QUILLETHELPFILE.HLP",
                                        "help: /usr/share/q/help.hlp",
                                    }));

    form.SetCaption("Quillet / run1.dsc");
    platform.SetIcon(form, kApplicationIcon);
    platform.AppendSystemMenuItem(form, 16, "&About Vormex...");
    EXPECT_EQ(platform.Window(form).caption, "Quillet / run1.dsc");
    // The list holds captions set by the program; the template's first caption is not among them.
    EXPECT_EQ(platform.Window(form).captions, std::vector<std::string>{"Quillet / run1.dsc"});
    EXPECT_EQ(platform.Window(form).icons, std::vector<int>{kApplicationIcon});
    ASSERT_EQ(platform.Window(form).systemMenu.size(), 1u);
    EXPECT_EQ(platform.Window(form).systemMenu[0].command, 16);

    // The base dialog passes system commands on; the close box ends in Cancel.
    platform.SysCommand(0xF010);
    platform.SysCommand(0xF020);
    EXPECT_TRUE(platform.IsMinimized(form));
    platform.SysCommand(0xF060);
    // All three commands reach the default handling. The second also minimizes the form, and the
    // third ends in OnCancel, the one handler that appears in the log.
    ASSERT_EQ(platform.DefaultSystemCommands().size(), 3u);
    EXPECT_EQ(platform.DefaultSystemCommands()[0].command, 0xF010u);
    EXPECT_EQ(form.log, (std::vector<std::string>{"init", "cancel"}));
}

TEST_F(HeadlessPlatformTest, RecentSetsAndHiddenMenuItems) {
    EXPECT_EQ(platform.RecentSets(), std::vector<std::string>{});
    platform.StoreRecentSets({"/data/b.dsc", "/data/a.dsc"});
    EXPECT_EQ(platform.RecentSets(), (std::vector<std::string>{"/data/b.dsc", "/data/a.dsc"}));

    platform.Open(form);
    // The template hides the items of the sets; a hidden item takes no command.
    EXPECT_FALSE(platform.MenuItemOf(form, ids::kFirstRecentSet).shown);
    EXPECT_THROW(platform.Command(ids::kFirstRecentSet), ScriptError);
    // Naming a hidden item says nothing; showing it says what it is named.
    platform.SetMenuItem(form, ids::kFirstRecentSet, "1 /data/b.dsc", true);
    platform.ShowMenuItem(form, ids::kFirstRecentSet, true);
    // Showing an item that is already shown adds nothing to the transcript, whereas a new name on
    // a shown item does. Hence one line for b, one for c and none for d, which is set after the
    // item is hidden again.
    platform.ShowMenuItem(form, ids::kFirstRecentSet, true);
    platform.SetMenuItem(form, ids::kFirstRecentSet, "1 /data/c.dsc", true);
    platform.Command(ids::kFirstRecentSet);
    platform.ShowMenuItem(form, ids::kFirstRecentSet, false);
    platform.SetMenuItem(form, ids::kFirstRecentSet, "1 /data/d.dsc", true);
    EXPECT_EQ(Transcript(platform), (std::vector<std::string>{
                                        "menu 32790: 1 /data/b.dsc",
                                        "menu 32790: 1 /data/c.dsc",
                                        "menu 32790 hidden",
                                    }));
    EXPECT_THROW(platform.Command(ids::kFirstRecentSet), ScriptError);
    EXPECT_THROW(platform.ShowMenuItem(form, 32799, true), ScriptError) << "no such item";
}

TEST_F(HeadlessPlatformTest, PaintingRecordsTheIcon) {
    platform.Open(form);
    EXPECT_EQ(platform.SystemIconSize().width, 32);
    platform.SetClientSize(form, {33, 40});
    EXPECT_EQ(platform.ClientSize(form).width, 33);
    platform.Paint();
    // Painting a minimized window clears the background before the painter runs, so the erase is
    // recorded ahead of the icon. The icon's place is recorded just as the painter gives it. The
    // plain Paint() before it leaves a single Default record.
    platform.PaintMinimized(form, [](Painter& painter) { painter.DrawIcon(128, 1, 4); });
    const auto& records = platform.PaintRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, PaintRecord::Kind::Default);
    EXPECT_EQ(records[1].kind, PaintRecord::Kind::EraseBackground);
    EXPECT_EQ(records[2].kind, PaintRecord::Kind::Icon);
    EXPECT_EQ(records[2].icon, 128);
    EXPECT_EQ(records[2].x, 1);
    EXPECT_EQ(records[2].y, 4);
}

} // namespace
} // namespace quillet
