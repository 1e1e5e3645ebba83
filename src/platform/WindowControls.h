#pragma once

#include "records/ListingLines.h"
#include "resources/StandardIds.h"

#include <functional>
#include <memory>
#include <string>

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

// --- System commands (both platforms and the forms) ---
// The commands of a window's system menu. The toolkit keeps the low four bits of a
// command for its own use: compare commands masked with kSysCommandMask.
constexpr unsigned kSysCommandMask = 0xFFF0;
constexpr unsigned kSysMinimize = 0xF020;
constexpr unsigned kSysClose = 0xF060;
constexpr unsigned kSysRestore = 0xF120;

struct Size {
    int width = 0;
    int height = 0;
};

// Drawing while the window is minimized.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void DrawIcon(int iconId, int x, int y) = 0;
};

// What a window's controls need of a dialog toolkit: modal runs, the controls of a
// window by the dialog that owns them and their id, the window's chrome and menu, its
// painting and the listing. A change made through these operations is a change by
// program: it never reaches a user handler of the dialog.
class WindowControls {
public:
    virtual ~WindowControls() = default;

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
};

} // namespace quillet
