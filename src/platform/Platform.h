#pragma once

#include "records/ListingLines.h"
#include "resources/StandardIds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

class Dialog;

// What a user event reports to a dialog's routing table.
enum class Notification {
    Command,          // button or check box clicked, menu item or key command
    SelectionChanged, // the user changed a list box's selection
    EditChanged,      // the user changed an edit field's text
    FocusReceived,    // a control received the input focus
    DoubleClicked,    // the user double-clicked into a control
};

enum class Buttons { Ok, OkCancel };
enum class Answer { Ok, Cancel };

// --- The default button of a message box (both platforms) ---
// The answer that the Enter key gives: OK where it is the only button, Cancel where
// OK would go ahead with what the question asks about, so that Enter pressed without
// reading never deletes, empties or overwrites anything.
constexpr Answer DefaultAnswer(Buttons buttons) {
    return buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
}

// --- System commands (both platforms and the forms) ---
// The commands of a window's system menu. The toolkit keeps the low four bits of a
// command for its own use: compare commands masked with kSysCommandMask.
constexpr unsigned kSysCommandMask = 0xFFF0;
constexpr unsigned kSysMinimize = 0xF020;
constexpr unsigned kSysClose = 0xF060;
constexpr unsigned kSysRestore = 0xF120;

struct FileFilter {
    std::string label;
    std::string pattern;
};

struct FileDialogOptions {
    bool save = false;
    std::string title;
    std::vector<FileFilter> filters; // the first is active
    bool confirmReplace = true;      // ask before an existing file is replaced (save)
    bool hideReadOnly = true;
};

struct FileChoice {
    bool confirmed = false;
    std::string path;     // full path
    std::string fileName; // its last component
};

struct Size {
    int width = 0;
    int height = 0;
};

// What the set summary window shows: counts as lines of text, bar charts, and lists
// whose items may name a stored line.
struct SummaryBar {
    std::string label;
    std::int64_t value = 0;
};
struct SummaryChart {
    std::string title;
    std::vector<SummaryBar> bars;
};
struct SummaryItem {
    std::string text;
    bool heading = false;  // a line that introduces the items after it
    bool training = false; // the set of the line: training, else recognition
    std::int64_t line = 0; // the stored line it names, from 1; 0 for none
};
struct SummaryList {
    std::string title;
    std::vector<SummaryItem> items;
};
struct SummaryContent {
    std::string caption;
    std::vector<std::string> counts;
    SummaryChart classes;                 // the assessments of the training set
    std::vector<SummaryChart> parameters; // one per parameter: its values
    std::vector<SummaryList> lists;
};

// Drawing while the window is minimized.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void DrawIcon(int iconId, int x, int y) = 0;
};

// What the forms need of a dialog toolkit. Controls are addressed by the dialog that
// owns them and their id. A change made through these operations is a change by
// program: it never reaches a user handler of the dialog.
class Platform {
public:
    virtual ~Platform() = default;

    // Builds the controls of the dialog's template, calls its initialisation and
    // delivers user events to it until it ends; returns the result it ended with.
    virtual int RunModal(Dialog& dialog) = 0;
    // Ends the modal run of the dialog with the result once the current handler returns.
    virtual void EndDialog(Dialog& dialog, int result) = 0;
    // The application's main window: the one later caption changes address.
    virtual void SetMainWindow(Dialog& dialog) = 0;

    // List boxes. Positions count from 0; -1 stands for none.
    virtual void ListReset(Dialog& dialog, int id) = 0;
    // Adds in sorted place (a sorted list: without regard to case) or at the end.
    virtual int ListAdd(Dialog& dialog, int id, const std::string& text) = 0;
    // Inserts at pos (at the end for -1), never sorting.
    virtual int ListInsert(Dialog& dialog, int id, int pos, const std::string& text) = 0;
    virtual void ListDelete(Dialog& dialog, int id, int pos) = 0;
    // The first entry after position after (from the top for -1, wrapping round) that
    // begins with prefix, compared without regard to case; -1 when none.
    virtual int ListFindPrefix(Dialog& dialog, int id, int after, const std::string& prefix) = 0;
    virtual int ListCount(Dialog& dialog, int id) = 0;
    virtual std::string ListText(Dialog& dialog, int id, int pos) = 0;
    virtual int ListSelection(Dialog& dialog, int id) = 0;
    // Selects pos; -1 or a position past the end selects nothing.
    virtual void ListSelect(Dialog& dialog, int id, int pos) = 0;

    // Texts of edit fields, statics and buttons.
    virtual void SetText(Dialog& dialog, int id, const std::string& text) = 0;
    virtual std::string Text(Dialog& dialog, int id) = 0;
    // Edit boxes: start of the selection (the caret) and the line holding a position.
    virtual int EditSelectionStart(Dialog& dialog, int id) = 0;
    virtual int EditLineFromChar(Dialog& dialog, int id, int pos) = 0;
    // The most characters the user can enter into an edit field.
    virtual void LimitText(Dialog& dialog, int id, int maxChars) = 0;

    // Check boxes and radio buttons.
    virtual void SetChecked(Dialog& dialog, int id, bool checked) = 0;
    virtual bool IsChecked(Dialog& dialog, int id) = 0;

    virtual void Show(Dialog& dialog, int id, bool visible) = 0;
    virtual bool IsShown(Dialog& dialog, int id) = 0;

    // Window chrome.
    virtual void SetCaption(Dialog& dialog, const std::string& caption) = 0;
    virtual void SetIcon(Dialog& dialog, int iconId) = 0;
    // Appends a separator and the item to the window's system menu.
    virtual void AppendSystemMenuItem(Dialog& dialog, int command, const std::string& text) = 0;
    virtual void DefaultSystemCommand(Dialog& dialog, unsigned command, long argument) = 0;

    // Items of the window's menu bar, by command: the program names what an item will
    // do and enables it only while it can.
    virtual void SetMenuItem(Dialog& dialog, int command, const std::string& text,
                             bool enabled) = 0;
    // Shows or hides an item of the window's menu bar. A hidden item cannot be chosen,
    // by the mouse or by its keys.
    virtual void ShowMenuItem(Dialog& dialog, int command, bool shown) = 0;

    // Painting.
    virtual bool IsMinimized(Dialog& dialog) = 0;
    virtual void DefaultPaint(Dialog& dialog) = 0;
    virtual Size SystemIconSize() = 0;
    virtual Size ClientSize(Dialog& dialog) = 0;
    // Begins painting, erases the icon background, lets draw paint, ends painting.
    virtual void PaintMinimized(Dialog& dialog, const std::function<void(Painter&)>& draw) = 0;

    // A modal message box with the program's caption and the warning icon.
    virtual Answer MessageBox(const std::string& text, Buttons buttons) = 0;
    // A modal file dialog. On confirmation the chosen folder becomes the working
    // directory, as with the toolkit's own file dialog.
    virtual FileChoice ChooseFile(Dialog& owner, const FileDialogOptions& options) = 0;
    // A string of the application profile, or fallback when it has none.
    virtual std::string ProfileString(const std::string& section, const std::string& entry,
                                      const std::string& fallback) = 0;
    // Shows the contents of a help file in the help viewer.
    virtual void ShowHelpContents(Dialog& owner, const std::string& helpFile) = 0;
    // The toolkit's own handling of the standard help command.
    virtual void ApplicationHelp(Dialog& owner) = 0;

    // Moving about a long multi-line edit box. Positions and lines count as
    // EditSelectionStart and EditLineFromChar count them. None of these runs a handler.
    // Selects from anchor to caret (the caret alone when both are equal) and scrolls
    // the caret into view.
    virtual void EditSetSelection(Dialog& dialog, int id, int anchor, int caret) = 0;
    // Scrolls so that the line is in view; the caret stays where it is.
    virtual void EditScrollToLine(Dialog& dialog, int id, int line) = 0;
    // Shows the line as the one the program has opened, until another is marked; -1
    // marks none.
    virtual void EditMarkLine(Dialog& dialog, int id, int line) = 0;
    // Moves the input focus to the control.
    virtual void SetFocus(Dialog& dialog, int id) = 0;

    // The listing: a long read-only text shown from its lines. The control asks for the
    // lines it shows when it shows them, never for the whole text, and keeps following
    // where they come from (ListingLines::Check): the headless platform looks before
    // each user action, the Qt platform when the file changes. SetText on the control
    // shows the text's lines the same way. Lines count as in ListingLines.
    // Shows lines from now on (again, when they are the ones shown): the caret goes to
    // the start and nothing is selected. The program calls it after changing the lines
    // itself; it reaches the screen as a text set by SetText does.
    virtual void SetListingLines(Dialog& dialog, int id, std::shared_ptr<ListingLines> lines) = 0;
    // The line of the caret.
    virtual int ListingCaretLine(Dialog& dialog, int id) = 0;
    // Puts the caret at the start of line (the last line for one past it) and scrolls
    // it into view.
    virtual void ListingSetCaretLine(Dialog& dialog, int id, int line) = 0;

    // Long work. A command brackets file work that may take long with BeginWork and
    // EndWork and reports how far it got. The platform shows the user that the program
    // is busy once the work has run for about half a second, and how much of it is done
    // once it has run for about a second. Work begun inside other work continues it.
    // canStop offers the user to stop the work; only work that loses nothing when it
    // stops halfway offers it.
    virtual void BeginWork(Dialog& owner, const std::string& text, bool canStop) = 0;
    // done of total parts are done (total 0: unknown). False once the user asked to stop.
    virtual bool WorkProgress(std::int64_t done, std::int64_t total) = 0;
    virtual void EndWork() = 0;

    // The set summary: a window of its own beside the owner that stays open while the
    // user works on in the owner, until the user closes it or the owner closes. The
    // platform draws the content; the owner keeps it current.
    // Opens the window with content, or shows the open one with content and brings it
    // to the front. activate runs when the user activates an item of a list that
    // names a line (SummaryItem::line not 0), with the list's and the item's index.
    virtual void ShowSummary(Dialog& owner, const SummaryContent& content,
                             std::function<void(int list, int item)> activate) = 0;
    // Replaces the content of the open window, leaving it where it is; nothing when
    // the window is not open.
    virtual void UpdateSummary(Dialog& owner, const SummaryContent& content) = 0;
    virtual bool IsSummaryOpen(Dialog& owner) = 0;

    // Work away from the user interface thread. work runs on a thread of its own, so
    // that the windows answer the user while it runs; the function it returns then runs
    // on the user interface thread as a handler of owner runs: between user events,
    // never inside a handler, nor while a question or long work stands over owner. work
    // touches no control, dialog or state of the program: it holds what it needs by
    // value. When owner has ended first, the function it returned is dropped. The
    // headless platform runs the work before the next user action (or when a test asks).
    using AsideResult = std::function<void()>;
    virtual void RunAside(Dialog& owner, std::function<AsideResult()> work) = 0;

    // The description sets opened last, for the File menu to offer again. The platform
    // keeps the list between runs of the program (the headless platform for its own
    // lifetime); the forms decide what goes into it.
    // The paths as last stored, newest first; empty when none were stored.
    virtual std::vector<std::string> RecentSets() = 0;
    virtual void StoreRecentSets(const std::vector<std::string>& paths) = 0;
};

// Work reported to the platform for as long as it lives.
class LongWork {
public:
    LongWork(Platform& platform, Dialog& owner, const std::string& text, bool canStop)
        : m_platform(platform) {
        m_platform.BeginWork(owner, text, canStop);
    }
    ~LongWork() { m_platform.EndWork(); }
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;
    // False once the user asked to stop.
    bool Progress(std::int64_t done, std::int64_t total) {
        return m_platform.WorkProgress(done, total);
    }

private:
    Platform& m_platform;
};

// A modal dialog built from a template: a routing table from (id, notification) to a
// handler, and the replaceable initialisation, OK and Cancel.
class Dialog {
public:
    Dialog(Platform& platform, int templateId) : m_platform(platform), m_templateId(templateId) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    int TemplateId() const { return m_templateId; }
    Platform& GetPlatform() const { return m_platform; }
    int DoModal() { return m_platform.RunModal(*this); }

    // Called by the platform.
    virtual void OnInitDialog() {}
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }
    virtual void OnSysCommand(unsigned command, long argument) {
        m_platform.DefaultSystemCommand(*this, command, argument);
    }
    virtual void OnPaint() { m_platform.DefaultPaint(*this); }
    // The image shown while the minimized window is dragged; 0 for the toolkit's own.
    virtual int OnQueryDragIcon() { return 0; }
    // Called after a handler (or OK, or Cancel) took a user event: the place to bring
    // the state of menu items up to date with what the handler did.
    virtual void OnHandled() {}
    // A character the user typed into list box id (one UTF-8 character). Lists of
    // either platform do nothing else with typed characters: no search by what was
    // typed lasts from one key to the next.
    virtual void OnCharTyped(int /*id*/, const std::string& /*character*/) {}

    // Delivers one user event. Commands 1 and 2 that have no route of their own go to
    // OnOK and OnCancel. Returns whether a handler took the event.
    bool Dispatch(int id, Notification what);
    // Delivers a character typed into list box id to OnCharTyped.
    void DispatchChar(int id, const std::string& character) {
        OnCharTyped(id, character);
        OnHandled();
    }

    void EndDialog(int result) { m_platform.EndDialog(*this, result); }

protected:
    using Handler = std::function<void()>;
    void Route(int id, Notification what, Handler handler);
    template <class D> void Route(int id, Notification what, void (D::*member)()) {
        D* self = static_cast<D*>(this);
        Route(id, what, [self, member] { (self->*member)(); });
    }

    // The platform's control operations on this dialog.
    void ListReset(int id) { m_platform.ListReset(*this, id); }
    int ListAdd(int id, const std::string& text) { return m_platform.ListAdd(*this, id, text); }
    int ListInsert(int id, int pos, const std::string& text) {
        return m_platform.ListInsert(*this, id, pos, text);
    }
    void ListDelete(int id, int pos) { m_platform.ListDelete(*this, id, pos); }
    int ListFindPrefix(int id, int after, const std::string& prefix) {
        return m_platform.ListFindPrefix(*this, id, after, prefix);
    }
    int ListCount(int id) { return m_platform.ListCount(*this, id); }
    std::string ListText(int id, int pos) { return m_platform.ListText(*this, id, pos); }
    int ListSelection(int id) { return m_platform.ListSelection(*this, id); }
    void ListSelect(int id, int pos) { m_platform.ListSelect(*this, id, pos); }
    void SetText(int id, const std::string& text) { m_platform.SetText(*this, id, text); }
    std::string Text(int id) { return m_platform.Text(*this, id); }
    void LimitText(int id, int maxChars) { m_platform.LimitText(*this, id, maxChars); }
    void SetChecked(int id, bool checked) { m_platform.SetChecked(*this, id, checked); }
    bool IsChecked(int id) { return m_platform.IsChecked(*this, id); }
    void Show(int id, bool visible) { m_platform.Show(*this, id, visible); }
    void SetCaption(const std::string& caption) { m_platform.SetCaption(*this, caption); }
    Answer Message(const std::string& text, Buttons buttons = Buttons::Ok) {
        return m_platform.MessageBox(text, buttons);
    }

private:
    struct Route_ {
        int id;
        Notification what;
        Handler handler;
    };
    Platform& m_platform;
    int m_templateId;
    std::vector<Route_> m_routes;
};

} // namespace quillet
