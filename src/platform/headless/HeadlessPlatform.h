#pragma once

#include "platform/Platform.h"
#include "resources/Resources.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

// A scripted step that cannot be carried out: an action the open windows cannot take,
// a message box or file dialog with nothing queued for it, a control the program
// addresses but its window lacks. It unwinds to the driver or fails the test; the
// program itself never catches it. line is the script line of the step (0 for none).
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& what, int line = 0)
        : std::runtime_error(what), m_line(line) {}
    int Line() const { return m_line; }

private:
    int m_line;
};

// The state of one control of an open window.
struct HeadlessControl {
    int id = kIdStatic;
    ControlKind kind = ControlKind::Static;
    unsigned style = 0;
    std::string text; // edit fields, statics and buttons
    bool visible = true;
    bool checked = false;             // check boxes and radio buttons
    std::vector<std::string> entries; // list boxes
    int selection = -1;               // list boxes; -1 for none
    int caret = 0;                    // edit fields
    int selected = 0;                 // edit fields: characters selected from the caret on
    int textLimit = 0;                // edit fields: most characters a user enters; 0 for none
    int shownLine = -1;  // edit boxes: the line the program last scrolled into view; -1 none
    int markedLine = -1; // edit boxes: the line the program marks as opened; -1 none
    // The listing: the lines it shows, and the caret among them. text and caret stay
    // unused while it has lines.
    std::shared_ptr<ListingLines> lines;
    LinePlace place;
};

// The text an edit field shows: its text, or the lines of a listing joined.
std::string ShownText(const HeadlessControl& control);

struct SystemMenuItem {
    int command;
    std::string text;
};

// An item of the window's menu bar as the program last set it.
struct HeadlessMenuItem {
    int command;
    std::string text;
    bool enabled;
    bool shown = true;
};

// One open window: the dialog, its template and the state of its controls.
struct HeadlessWindow {
    Dialog* dialog = nullptr;
    const DialogTemplate* layout = nullptr;
    std::string caption;
    std::vector<std::string> captions;     // every caption set by the program, in order
    std::vector<HeadlessControl> controls; // in template order
    std::vector<SystemMenuItem> systemMenu;
    std::vector<HeadlessMenuItem> menu; // the menu bar's items, in template order
    std::vector<int> icons;             // every icon set, in order
    int focus = 0;                      // the control that last received the focus by the user
    bool minimized = false;
    Size clientSize;
    bool ended = false; // EndDialog was called
    int result = 0;
    bool modalLoop = false; // run by RunModal rather than opened by a test
};

struct MessageRecord {
    std::string text;
    Buttons buttons;
    Answer answer;
};

struct FileDialogRecord {
    FileDialogOptions options;
    FileChoice choice;
};

struct PaintRecord {
    enum class Kind { Default, EraseBackground, Icon };
    Kind kind;
    int icon = 0;
    int x = 0;
    int y = 0;
};

// One piece of long work as the program reported it.
struct WorkRecord {
    std::string text;
    bool canStop = false;
    int reports = 0; // calls of WorkProgress
    std::int64_t done = 0;
    std::int64_t total = 0;
    bool stopped = false; // the user asked to stop it
    bool ended = false;
};

// The set summary window as the program last filled it.
struct HeadlessSummary {
    Dialog* owner = nullptr;
    SummaryContent content;
    std::function<void(int, int)> activate;
    int shown = 0;   // calls of ShowSummary
    int updates = 0; // calls of UpdateSummary while it was open
};

struct SystemCommandRecord {
    unsigned command;
    long argument;
};

// Whether a queued answer or file choice must be used. A required one that is still
// queued when the platform ends is reported (SetUnusedInputReport): the question it
// was meant for never came. An optional one serves a question that may or may not come.
enum class Need { Required, Optional };

// One thing the user saw happen, in the order it happened: a dialog opened or closed,
// a menu item the program changed, a message box, a file dialog, a help request, the
// set summary opened or closed. The driver writes them as its transcript.
struct HeadlessEvent {
    enum class Kind {
        DialogOpened,
        DialogClosed,
        MenuItemChanged,
        Message,
        FileDialog,
        Help,
        SummaryOpened,
        SummaryClosed
    };
    Kind kind = Kind::Message;
    int id = 0;          // the dialog's template, or the menu item's command
    int result = 0;      // DialogClosed: what the dialog ended with
    std::string text{};  // the menu item's or message's text, or the help file
    bool enabled = true; // MenuItemChanged: whether the item can be chosen
    bool shown = true;   // MenuItemChanged: whether the menu shows the item
    Buttons buttons = Buttons::Ok;
    Answer answer = Answer::Ok;
    FileDialogOptions fileDialog{}; // FileDialog: what was asked
    FileChoice choice{};            // FileDialog: what was chosen
};

// The platform kept in memory. Controls are built from the same templates as on the
// desktop; user actions come from a queue that a test or the driver fills, or are
// injected one at a time; message boxes and file dialogs are answered from queues.
// Only user actions reach a dialog's routing table: every change by program is silent.
class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform();
    ~HeadlessPlatform() override;

    // --- What the forms use ---
    // WindowControls
    int RunModal(Dialog& dialog) override;
    void EndDialog(Dialog& dialog, int result) override;
    void SetMainWindow(Dialog& dialog) override;

    void ListReset(Dialog& dialog, int id) override;
    int ListAdd(Dialog& dialog, int id, const std::string& text) override;
    int ListInsert(Dialog& dialog, int id, int pos, const std::string& text) override;
    void ListDelete(Dialog& dialog, int id, int pos) override;
    int ListFindPrefix(Dialog& dialog, int id, int after, const std::string& prefix) override;
    int ListCount(Dialog& dialog, int id) override;
    std::string ListText(Dialog& dialog, int id, int pos) override;
    int ListSelection(Dialog& dialog, int id) override;
    void ListSelect(Dialog& dialog, int id, int pos) override;

    void SetText(Dialog& dialog, int id, const std::string& text) override;
    std::string Text(Dialog& dialog, int id) override;
    int EditSelectionStart(Dialog& dialog, int id) override;
    int EditLineFromChar(Dialog& dialog, int id, int pos) override;
    void LimitText(Dialog& dialog, int id, int maxChars) override;

    void SetChecked(Dialog& dialog, int id, bool checked) override;
    bool IsChecked(Dialog& dialog, int id) override;
    void Show(Dialog& dialog, int id, bool visible) override;
    bool IsShown(Dialog& dialog, int id) override;

    void SetCaption(Dialog& dialog, const std::string& caption) override;
    void SetIcon(Dialog& dialog, int iconId) override;
    void AppendSystemMenuItem(Dialog& dialog, int command, const std::string& text) override;
    void DefaultSystemCommand(Dialog& dialog, unsigned command, long argument) override;
    // A change of a shown item's text or state is an event (HeadlessEvent).
    void SetMenuItem(Dialog& dialog, int command, const std::string& text, bool enabled) override;
    // Showing or hiding an item is an event (MenuItemChanged); a hidden item's text
    // changes without one.
    void ShowMenuItem(Dialog& dialog, int command, bool shown) override;

    bool IsMinimized(Dialog& dialog) override;
    void DefaultPaint(Dialog& dialog) override;
    Size SystemIconSize() override;
    Size ClientSize(Dialog& dialog) override;
    void PaintMinimized(Dialog& dialog, const std::function<void(Painter&)>& draw) override;

    void EditSetSelection(Dialog& dialog, int id, int anchor, int caret) override;
    void EditScrollToLine(Dialog& dialog, int id, int line) override;
    void EditMarkLine(Dialog& dialog, int id, int line) override;
    void SetFocus(Dialog& dialog, int id) override;

    void SetListingLines(Dialog& dialog, int id, std::shared_ptr<ListingLines> lines) override;
    int ListingCaretLine(Dialog& dialog, int id) override;
    void ListingSetCaretLine(Dialog& dialog, int id, int line) override;

    // ApplicationServices
    Answer MessageBox(const std::string& text, Buttons buttons) override;
    FileChoice ChooseFile(Dialog& owner, const FileDialogOptions& options) override;
    std::string ProfileString(const std::string& section, const std::string& entry,
                              const std::string& fallback) override;
    void ShowHelpContents(Dialog& owner, const std::string& helpFile) override;
    void ApplicationHelp(Dialog& owner) override;

    void BeginWork(Dialog& owner, const std::string& text, bool canStop) override;
    bool WorkProgress(std::int64_t done, std::int64_t total) override;
    void EndWork() override;
    // The work waits, in the order given, until the next user action or RunAsideWork.
    void RunAside(Dialog& owner, std::function<AsideResult()> work) override;
    // The list lives as long as the platform.
    std::vector<std::string> RecentSets() override { return m_recentSets; }
    void StoreRecentSets(const std::vector<std::string>& paths) override { m_recentSets = paths; }

    // SummaryView
    void ShowSummary(Dialog& owner, const SummaryContent& content,
                     std::function<void(int list, int item)> activate) override;
    void UpdateSummary(Dialog& owner, const SummaryContent& content) override;
    bool IsSummaryOpen(Dialog& owner) override;

    // --- Queued input ---
    // A step that a modal run pulls when it waits for the user: a user action or a
    // check. line names the step in errors (0 for none).
    void Queue(std::function<void()> step, int line = 0);
    void QueueClick(int id);
    void QueueSelect(int id, int index);
    void QueueFocus(int id);
    void QueueCaret(int id, int pos);
    void QueueDoubleClick(int id, int pos);
    void QueueType(int id, const std::string& text);
    void QueueErase(int id, int count);
    void QueueCommand(int id);
    void QueueSysCommand(unsigned id);
    void QueueOk();
    void QueueCancel();
    // A check run when the modal runs reach it among the actions.
    void QueueCheck(std::function<void()> check);
    // The answer to the next message box with OK and Cancel (first in, first out).
    void QueueAnswer(Answer answer, Need need = Need::Required);
    // The Enter key at the next message box with OK and Cancel: its default button
    // (DefaultAnswer) answers, in the same queue as QueueAnswer.
    void QueueDefaultAnswer(Need need = Need::Required);
    // The outcome of the next file dialog: confirmed with path, or cancelled.
    void QueueFileChoice(const std::string& path, Need need = Need::Required);
    void QueueFileCancel(Need need = Need::Required);
    std::size_t PendingSteps() const { return m_steps.size(); }
    std::size_t PendingAnswers() const { return m_answers.size(); }
    std::size_t PendingFileChoices() const { return m_fileChoices.size(); }
    // Drops the optional answers still queued: a step that may or may not ask leaves
    // none for the next.
    void DiscardOptionalAnswers();
    // The required answers and file choices still queued, one text each.
    std::vector<std::string> UnusedInput() const;
    // Receives, when a platform ends, each text of its UnusedInput: the tests set it to
    // fail the test. Returns the report it replaces. Use only for testing.
    static std::function<void(const std::string&)>
    SetUnusedInputReport(std::function<void(const std::string&)> report);

    // --- User actions, carried out at once on the topmost window ---
    void Click(int id);                    // toggles, checks or presses
    void Select(int id, int index);        // a list entry chosen by the user
    void Focus(int id);                    // the input focus moves to the control
    void Caret(int id, int pos);           // moves the caret only
    void CaretAt(int id, LinePlace place); // moves the caret of a listing only
    void DoubleClick(int id, int pos);     // double-clicks edit box id at pos
    // One change per character of an edit field; in a list box, one typed character
    // each (Dialog::OnCharTyped).
    void Type(int id, const std::string& text);
    void Erase(int id, int count); // removes the last characters, one at a time
    void Command(int id);          // a menu or key command; not a disabled item
    void SysCommand(unsigned id);  // a command of the window menu
    void Ok();                     // OK of an open dialog (not the main window)
    void Cancel();                 // Cancel of an open dialog (not the main window)
    // The user activates item of list in the set summary window, or closes it.
    void ActivateSummaryItem(int list, int item);
    void CloseSummary();
    // Window messages.
    void Paint();
    int QueryDragIcon();

    // Opens the dialog without waiting for the user: builds its controls and calls its
    // initialisation. It stays open, also after it ended, until Close.
    void Open(Dialog& dialog);
    void Close(Dialog& dialog);

    // --- Settings ---
    void SetProfileString(const std::string& section, const std::string& entry,
                          const std::string& value);
    // The help file that the toolkit's own help command shows.
    void SetDefaultHelpFile(const std::string& path) { m_defaultHelpFile = path; }
    void SetMinimized(const Dialog& dialog, bool minimized);
    // The user asks to stop the next work that can stop, once it has reported progress
    // this many times.
    void StopWorkAfter(int reports) { m_stopWorkAfter = reports; }
    void SetClientSize(const Dialog& dialog, Size size);
    // While held, work handed to RunAside waits for RunAsideWork instead of running
    // before the next user action. Use only for testing.
    void HoldAsideWork(bool hold) { m_holdAside = hold; }
    // Runs the work handed to RunAside whose owner is the topmost window, and each
    // result on its owner, until none is left (a result may hand on more work); drops
    // the work of an owner that has closed.
    void RunAsideWork();
    std::size_t PendingAsideWork() const { return m_aside.size(); }
    // Receives every event as it happens.
    void SetEventSink(std::function<void(const HeadlessEvent&)> sink) { m_sink = std::move(sink); }

    // --- Queries ---
    // The set summary window; nullptr while it is not open.
    const HeadlessSummary* Summary() const { return m_summary.owner ? &m_summary : nullptr; }
    bool IsOpen(const Dialog& dialog) const;
    Dialog* Top() const;
    Dialog* MainWindow() const { return m_mainWindow; }
    const HeadlessWindow& Window(const Dialog& dialog) const;
    const HeadlessWindow& TopWindow() const;
    const HeadlessControl& Control(const Dialog& dialog, int id) const;
    const HeadlessControl& Control(int id) const; // of the topmost window
    // The menu bar item of the dialog's window with the command.
    const HeadlessMenuItem& MenuItemOf(const Dialog& dialog, int command) const;
    const std::vector<MessageRecord>& Messages() const { return m_messages; }
    const std::vector<FileDialogRecord>& FileDialogs() const { return m_fileDialogs; }
    const std::vector<std::string>& HelpRequests() const { return m_helpRequests; }
    const std::vector<SystemCommandRecord>& DefaultSystemCommands() const {
        return m_defaultSystemCommands;
    }
    const std::vector<PaintRecord>& PaintRecords() const { return m_paintRecords; }
    // Every piece of long work reported, in the order begun.
    const std::vector<WorkRecord>& Work() const { return m_work; }
    // Every event so far: message boxes, file dialogs, dialogs opened and closed, help
    // requests, menu items the program changed, the set summary opened and closed.
    const std::vector<HeadlessEvent>& Events() const { return m_events; }

    // The script line of the step being carried out (innermost), 0 for none.
    int CurrentLine() const { return m_lines.empty() ? 0 : m_lines.back(); }
    // Throws a ScriptError for the current step.
    [[noreturn]] void Fail(const std::string& what) const;
    // Records an event and hands it to the sink.
    void Emit(HeadlessEvent event);
    // The event of a menu item as it now is.
    void EmitMenuItem(const HeadlessMenuItem& item);

private:
    struct Step {
        std::function<void()> run;
        int line;
    };
    struct QueuedAnswer {
        std::optional<Answer> answer; // nullopt: the default button
        Need need;
    };
    struct FileOutcome {
        bool confirmed;
        std::string path;
        Need need;
    };
    class WindowGuard;
    class RecordingPainter;

    HeadlessWindow& Push(Dialog& dialog, bool modalLoop);
    void Remove(const Dialog& dialog);
    void RunStep(Step step);
    HeadlessWindow* Find(const Dialog& dialog) const;
    HeadlessWindow& WindowOf(const Dialog& dialog) const;
    HeadlessWindow& Topmost() const;
    HeadlessControl& ControlOf(HeadlessWindow& window, int id, const char* use) const;
    // The window's menu bar item with the command; fails when there is none.
    HeadlessMenuItem& MenuItemIn(HeadlessWindow& window, int command) const;
    HeadlessControl& ListOf(Dialog& dialog, int id);
    HeadlessControl& EditOf(Dialog& dialog, int id);
    // A control of the topmost window that the user can reach.
    HeadlessControl& UserControl(int id, const char* action);
    HeadlessControl& UserEdit(int id, const char* action);
    // Before a user action: the work handed aside runs (unless held) and every listing
    // looks again at the file it shows.
    void FollowFiles();
    // Moves the caret of edit control to character pos, failing for a position it
    // does not have.
    void PutCaret(HeadlessControl& control, int pos, const char* action);

    std::vector<std::unique_ptr<HeadlessWindow>> m_windows; // bottom to top
    Dialog* m_mainWindow = nullptr;
    std::deque<Step> m_steps;
    std::deque<QueuedAnswer> m_answers;
    std::deque<FileOutcome> m_fileChoices;
    std::vector<int> m_lines;
    std::map<std::pair<std::string, std::string>, std::string> m_profile;
    std::string m_defaultHelpFile = "QUILLETHELPFILE.HLP";
    std::vector<std::string> m_recentSets;
    std::function<void(const HeadlessEvent&)> m_sink;
    std::vector<MessageRecord> m_messages;
    std::vector<FileDialogRecord> m_fileDialogs;
    std::vector<std::string> m_helpRequests;
    std::vector<SystemCommandRecord> m_defaultSystemCommands;
    std::vector<PaintRecord> m_paintRecords;
    std::vector<WorkRecord> m_work;
    std::vector<std::size_t> m_openWork; // indexes into m_work, innermost last
    int m_stopWorkAfter = -1;
    std::vector<HeadlessEvent> m_events;
    HeadlessSummary m_summary;
    struct AsideWork {
        Dialog* owner;
        std::function<AsideResult()> work;
    };
    std::deque<AsideWork> m_aside;
    bool m_holdAside = false;
};

} // namespace quillet
