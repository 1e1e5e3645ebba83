/*
 * Runs dialogs without a screen: each window is a record on a stack, and queued steps and answers
 * stand in for the user. RunModal pushes a window, lets the dialog initialise itself and then
 * takes steps one by one; a step usually calls a user action such as Click, which checks that the
 * topmost window allows it, changes the record and dispatches to the dialog. The dialog's handlers
 * come back through the control operations, which work on the same records. A handler may start
 * another RunModal, and that inner run draws on the same queue of steps. Message boxes and file
 * dialogs take their outcomes from queues of their own, which must be filled before a handler
 * asks. What cannot be done ends in Fail, which throws ScriptError.
 */
#include "platform/headless/HeadlessPlatform.h"

#include "platform/ListOrder.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

namespace quillet {

namespace fs = std::filesystem;

namespace {

// Client area of a window in pixels: dialog units of a font whose average character
// is 6 pixels wide and 13 pixels high.
Size ClientSizeOf(const DialogTemplate& layout) {
    // A dialog unit is a quarter of the character width and an eighth of its height. Multiplying
    // before dividing keeps the fraction as long as possible: 100 units of height give 1300 / 8 =
    // 162 pixels, while 100 / 8 * 13 would give 156.
    return {layout.width * 6 / 4, layout.height * 13 / 8};
}

std::string IdText(int id) {
    return std::to_string(id);
}

// Length in bytes of the UTF-8 character that begins at text[pos].
std::size_t CharLength(const std::string& text, std::size_t pos) {
    // Bytes of the form 10xxxxxx continue a character, so the scan stops at the first byte that is
    // not one. The result is at least 1 even for a stray continuation byte, so loops that advance
    // by it always end.
    std::size_t end = pos + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - pos;
}

// Start of the last UTF-8 character of a non-empty text.
std::size_t LastCharStart(const std::string& text) {
    // An empty text would make size() - 1 wrap round to a huge index, so Erase tests for emptiness
    // before each call. Stepping back over continuation bytes keeps a character of several bytes
    // from being cut in half.
    std::size_t pos = text.size() - 1;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        --pos;
    return pos;
}

bool IsButton(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton ||
           kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}

// Serves both the user's Focus and the program's SetFocus, so the two refuse the same kinds of
// control.
bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::Static && kind != ControlKind::GroupBox &&
           kind != ControlKind::Icon;
}

} // namespace

// Takes a window off the stack when its modal run ends, also when it unwinds.
class HeadlessPlatform::WindowGuard {
public:
    WindowGuard(HeadlessPlatform& platform, const Dialog& dialog)
        : m_platform(platform), m_dialog(dialog) {}
    // Remove does nothing for a window that is gone already and does not call Fail, which matters
    // here because this destructor also runs while an exception is passing.
    ~WindowGuard() { m_platform.Remove(m_dialog); }
    // A copy that died early would take the window off the stack while the run still uses it.
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;

private:
    HeadlessPlatform& m_platform;
    const Dialog& m_dialog;
};

// Turns drawing calls into entries of the list it was given, so icons appear there in the order
// they were drawn. It holds only a reference, so the list must outlive it.
class HeadlessPlatform::RecordingPainter : public Painter {
public:
    explicit RecordingPainter(std::vector<PaintRecord>& records) : m_records(records) {}
    void DrawIcon(int iconId, int x, int y) override {
        m_records.push_back({PaintRecord::Kind::Icon, iconId, x, y});
    }

private:
    std::vector<PaintRecord>& m_records;
};

HeadlessPlatform::HeadlessPlatform() = default;

namespace {
// One report shared by all platforms of the process, empty until SetUnusedInputReport sets it. A
// static inside the function is built on first use, so it does not depend on the order in which
// files are initialised.
std::function<void(const std::string&)>& UnusedInputReport() {
    static std::function<void(const std::string&)> report;
    return report;
}
} // namespace

// Passes on what UnusedInput finds once the platform is done with, and does nothing while no
// report is set. By default an exception leaving a destructor ends the program, so the report
// should return normally.
HeadlessPlatform::~HeadlessPlatform() {
    if (const auto& report = UnusedInputReport())
        for (const std::string& unused : UnusedInput())
            report(unused);
}

std::function<void(const std::string&)>
HeadlessPlatform::SetUnusedInputReport(std::function<void(const std::string&)> report) {
    // Hands back the previous report so that a caller can put it back later. An empty function
    // turns reporting off.
    return std::exchange(UnusedInputReport(), std::move(report));
}

void HeadlessPlatform::DiscardOptionalAnswers() {
    // The answers that remain keep their order. Queued file choices are not touched, not even
    // optional ones.
    std::erase_if(m_answers,
                  [](const QueuedAnswer& queued) { return queued.need == Need::Optional; });
}

// Lists required input that nothing asked for, answers first and then file choices, each in queue
// order. Optional input may be left over without mention, and steps still waiting in m_steps are
// not looked at.
std::vector<std::string> HeadlessPlatform::UnusedInput() const {
    std::vector<std::string> unused;
    for (const QueuedAnswer& queued : m_answers)
        if (queued.need == Need::Required)
            unused.push_back(std::string("the queued answer ") +
                             (!queued.answer                 ? "(the default button)"
                              : *queued.answer == Answer::Ok ? "OK"
                                                             : "Cancel") +
                             " was never used: no message box asked for it");
    for (const FileOutcome& outcome : m_fileChoices)
        if (outcome.need == Need::Required)
            unused.push_back(
                "the queued file choice " +
                (outcome.confirmed ? "\"" + outcome.path + "\"" : std::string("cancel")) +
                " was never used: no file dialog asked for it");
    return unused;
}

// Does not return. Functions such as ControlOf and MenuItemIn rely on this: they end with a call
// to it and have no return statement after it.
void HeadlessPlatform::Fail(const std::string& what) const {
    throw ScriptError(what, CurrentLine());
}

// The event is stored before the sink is called, so a sink that looks at the recorded events finds
// the new one among them.
void HeadlessPlatform::Emit(HeadlessEvent event) {
    m_events.push_back(std::move(event));
    if (m_sink)
        m_sink(m_events.back());
}

// --- Windows ---

HeadlessWindow& HeadlessPlatform::Push(Dialog& dialog, bool modalLoop) {
    // Windows are looked up by the address of their dialog, so a dialog can be on the stack only
    // once. Both checks come before anything is built, and a failure leaves the stack as it was.
    if (Find(dialog))
        Fail("dialog " + IdText(dialog.TemplateId()) + " is open already");
    const DialogTemplate* layout = FindDialogTemplate(dialog.TemplateId());
    if (!layout)
        Fail("there is no dialog template " + IdText(dialog.TemplateId()));
    auto window = std::make_unique<HeadlessWindow>();
    window->dialog = &dialog;
    window->layout = layout;
    window->caption = layout->caption;
    window->clientSize = ClientSizeOf(*layout);
    window->modalLoop = modalLoop;
    for (const ControlTemplate& item : layout->controls) {
        HeadlessControl control;
        control.id = item.id;
        control.kind = item.kind;
        control.style = item.style;
        // Edit fields and list boxes start empty whatever text the template gives them; for the
        // other kinds the text is their label.
        if (item.kind != ControlKind::Edit && item.kind != ControlKind::ListBox)
            control.text = item.text;
        window->controls.push_back(std::move(control));
    }
    // A menuId of 0 means the window has no menu. The popups are flattened into one list, because
    // items are looked up by command alone; separators have no command to look up and are left
    // out.
    if (const MenuTemplate* menu = layout->menuId ? FindMenu(layout->menuId) : nullptr)
        for (const MenuPopup& popup : menu->popups)
            for (const MenuItem& item : popup.items)
                if (item.command != kMenuSeparator)
                    window->menu.push_back({item.command, item.text, item.enabled, item.shown});
    // The window is allocated on its own, so references to it stay valid when nested dialogs make
    // m_windows grow. RunModal and the user actions hold such references while handlers run.
    m_windows.push_back(std::move(window));
    return *m_windows.back();
}

void HeadlessPlatform::Remove(const Dialog& dialog) {
    // The summary goes with its owner, so that its activate function is not called for a window
    // that has closed. No SummaryClosed event is sent on this path, unlike in CloseSummary.
    if (m_summary.owner == &dialog)
        m_summary = HeadlessSummary();
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [&](const auto& window) { return window->dialog == &dialog; });
    if (it != m_windows.end())
        m_windows.erase(it);
}

// Searches from the top of the stack and returns null for a dialog that is not open. Callers that
// need an open window use WindowOf, which fails instead.
HeadlessWindow* HeadlessPlatform::Find(const Dialog& dialog) const {
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        if ((*it)->dialog == &dialog)
            return it->get();
    return nullptr;
}

// Several operations call this only for its check and ignore the result, so that a request for a
// closed dialog fails rather than being recorded.
HeadlessWindow& HeadlessPlatform::WindowOf(const Dialog& dialog) const {
    HeadlessWindow* window = Find(dialog);
    if (!window)
        Fail("dialog " + IdText(dialog.TemplateId()) + " is not open");
    return *window;
}

HeadlessWindow& HeadlessPlatform::Topmost() const {
    if (m_windows.empty())
        Fail("no window is open");
    return *m_windows.back();
}

HeadlessControl& HeadlessPlatform::ControlOf(HeadlessWindow& window, int id,
                                             const char* use) const {
    // kIdStatic is refused even when the window has controls with that id, so the search falls
    // through to the failure below. For other ids the first match in template order is returned.
    if (id != kIdStatic)
        for (HeadlessControl& control : window.controls)
            if (control.id == id)
                return control;
    Fail(std::string(use) + ": dialog " + IdText(window.layout->id) + " has no control " +
         IdText(id));
}

HeadlessControl& HeadlessPlatform::ListOf(Dialog& dialog, int id) {
    HeadlessControl& control = ControlOf(WindowOf(dialog), id, "list box");
    if (control.kind != ControlKind::ListBox)
        Fail("control " + IdText(id) + " is no list box");
    return control;
}

HeadlessControl& HeadlessPlatform::EditOf(Dialog& dialog, int id) {
    HeadlessControl& control = ControlOf(WindowOf(dialog), id, "edit field");
    if (control.kind != ControlKind::Edit)
        Fail("control " + IdText(id) + " is no edit field");
    return control;
}

// Finds a control as a user could reach it: in the topmost window only, and only while it is
// visible. Operations of the program go through ControlOf and may address hidden controls and
// windows lower down.
HeadlessControl& HeadlessPlatform::UserControl(int id, const char* action) {
    HeadlessWindow& window = Topmost();
    // A window that has ended stays on the stack until its modal loop notices, so a step that
    // makes two actions could otherwise act on a dialog the first one closed.
    if (window.ended)
        Fail(std::string(action) + ": dialog " + IdText(window.layout->id) + " has closed");
    HeadlessControl& control = ControlOf(window, id, action);
    if (!control.visible)
        Fail(std::string(action) + ": control " + IdText(id) + " is hidden");
    return control;
}

HeadlessControl& HeadlessPlatform::UserEdit(int id, const char* action) {
    HeadlessControl& control = UserControl(id, action);
    if (control.kind != ControlKind::Edit)
        Fail(std::string(action) + ": control " + IdText(id) + " is no edit field");
    return control;
}

bool HeadlessPlatform::IsOpen(const Dialog& dialog) const {
    return Find(dialog) != nullptr;
}

// Returns null when no window is open, whereas TopWindow fails in that case.
Dialog* HeadlessPlatform::Top() const {
    return m_windows.empty() ? nullptr : m_windows.back()->dialog;
}

const HeadlessWindow& HeadlessPlatform::Window(const Dialog& dialog) const {
    return WindowOf(dialog);
}

const HeadlessWindow& HeadlessPlatform::TopWindow() const {
    return Topmost();
}

const HeadlessControl& HeadlessPlatform::Control(const Dialog& dialog, int id) const {
    return ControlOf(WindowOf(dialog), id, "control");
}

const HeadlessControl& HeadlessPlatform::Control(int id) const {
    return ControlOf(Topmost(), id, "control");
}

HeadlessMenuItem& HeadlessPlatform::MenuItemIn(HeadlessWindow& window, int command) const {
    for (HeadlessMenuItem& item : window.menu)
        if (item.command == command)
            return item;
    Fail("menu: dialog " + IdText(window.layout->id) + " has no menu item " + IdText(command));
}

const HeadlessMenuItem& HeadlessPlatform::MenuItemOf(const Dialog& dialog, int command) const {
    return MenuItemIn(WindowOf(dialog), command);
}

// --- Modal runs ---

int HeadlessPlatform::RunModal(Dialog& dialog) {
    // Push comes before the guard. If it fails because the dialog is open already, no guard exists
    // yet that could take the earlier window off the stack.
    HeadlessWindow& window = Push(dialog, true);
    WindowGuard guard(*this, dialog);
    // Decided once, before OnInitDialog can call SetMainWindow, so that an opened event is matched
    // by a closed event when the run ends normally.
    const bool reported = &dialog != m_mainWindow;
    if (reported)
        Emit({.kind = HeadlessEvent::Kind::DialogOpened, .id = dialog.TemplateId()});
    // Initialisation may already call EndDialog. The loop is then not entered, and no queued step
    // is used up.
    dialog.OnInitDialog();
    while (!window.ended) {
        if (m_steps.empty()) {
            // Nobody is left to act: the run ends as if the window were closed.
            window.ended = true;
            // Only the result says Cancel: the dialog's own Cancel handler is not called. When the
            // steps run out inside a nested dialog, that run ends this way first, and the outer
            // runs follow as control returns to them.
            window.result = kIdCancel;
            break;
        }
        // The step leaves the queue before it runs, because it may open a dialog that takes the
        // next ones. With "click A", "ok" and "click B" queued, where A opens a dialog, the outer
        // run takes "click A", the inner run takes "ok" and closes, and the outer run goes on with
        // "click B".
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        RunStep(std::move(step));
    }
    // Read while the window still exists; the guard removes it when the function returns. The
    // closed event below is therefore sent with the window still on the stack.
    const int result = window.result;
    if (reported)
        Emit({.kind = HeadlessEvent::Kind::DialogClosed,
              .id = dialog.TemplateId(),
              .result = result});
    return result;
}

void HeadlessPlatform::RunStep(Step step) {
    // The lines form a stack because steps nest: a step that opens a dialog is still running while
    // the dialog's own steps run.
    m_lines.push_back(step.line);
    // Takes the line off again even when the step throws, so that the enclosing step's line is on
    // top once more.
    struct Pop {
        std::vector<int>& lines;
        ~Pop() { lines.pop_back(); }
    } pop{m_lines};
    step.run();
}

void HeadlessPlatform::EndDialog(Dialog& dialog, int result) {
    HeadlessWindow& window = WindowOf(dialog);
    // Only marks the window. It stays on the stack with its controls, so the handler that called
    // this can go on reading and changing them; a second call replaces the result.
    window.ended = true;
    window.result = result;
}

void HeadlessPlatform::SetMainWindow(Dialog& dialog) {
    m_mainWindow = &dialog;
}

// Opens a window without a modal loop: the call returns after initialisation and the caller makes
// the user actions itself. No opened event is sent, and the window stays until Close.
void HeadlessPlatform::Open(Dialog& dialog) {
    Push(dialog, false);
    dialog.OnInitDialog();
}

void HeadlessPlatform::Close(Dialog& dialog) {
    // Called for its check: closing a dialog that is not open is an error here, while Remove would
    // ignore it.
    WindowOf(dialog);
    Remove(dialog);
}

// --- Queued input ---

void HeadlessPlatform::Queue(std::function<void()> step, int line) {
    // Nothing is checked when a step is queued, so a hidden or unknown control shows up only when
    // the step runs. The steps below capture their arguments by value, since the caller's
    // variables may be gone by then.
    m_steps.push_back({std::move(step), line});
}

void HeadlessPlatform::QueueClick(int id) {
    Queue([this, id] { Click(id); });
}

void HeadlessPlatform::QueueSelect(int id, int index) {
    Queue([this, id, index] { Select(id, index); });
}

void HeadlessPlatform::QueueFocus(int id) {
    Queue([this, id] { Focus(id); });
}

void HeadlessPlatform::QueueDoubleClick(int id, int pos) {
    Queue([this, id, pos] { DoubleClick(id, pos); });
}

void HeadlessPlatform::QueueCaret(int id, int pos) {
    Queue([this, id, pos] { Caret(id, pos); });
}

void HeadlessPlatform::QueueType(int id, const std::string& text) {
    Queue([this, id, text] { Type(id, text); });
}

void HeadlessPlatform::QueueErase(int id, int count) {
    Queue([this, id, count] { Erase(id, count); });
}

void HeadlessPlatform::QueueCommand(int id) {
    Queue([this, id] { Command(id); });
}

void HeadlessPlatform::QueueSysCommand(unsigned id) {
    Queue([this, id] { SysCommand(id); });
}

void HeadlessPlatform::QueueOk() {
    Queue([this] { Ok(); });
}

void HeadlessPlatform::QueueCancel() {
    Queue([this] { Cancel(); });
}

// The check runs in its place among the user actions and sees the state they left. Queue does not
// call FollowFiles for it, as the actions do for themselves.
void HeadlessPlatform::QueueCheck(std::function<void()> check) {
    Queue(std::move(check));
}

void HeadlessPlatform::QueueDefaultAnswer(Need need) {
    // An empty answer stands for the default button, which MessageBox works out from the buttons
    // of the box that takes it.
    m_answers.push_back({std::nullopt, need});
}

void HeadlessPlatform::QueueAnswer(Answer answer, Need need) {
    m_answers.push_back({answer, need});
}

void HeadlessPlatform::QueueFileChoice(const std::string& path, Need need) {
    m_fileChoices.push_back({true, path, need});
}

void HeadlessPlatform::QueueFileCancel(Need need) {
    m_fileChoices.push_back({false, {}, need});
}

// --- User actions ---

void HeadlessPlatform::Click(int id) {
    // Comes before any control is looked up, because finished work may run handlers that close
    // windows or hide controls. The checks below must see the state after that. The other actions
    // that call it keep the same order.
    FollowFiles();
    HeadlessControl& control = UserControl(id, "click");
    if (!IsButton(control.kind))
        Fail("click: control " + IdText(id) + " is no button");
    HeadlessWindow& window = Topmost();
    if (control.kind == ControlKind::CheckBox) {
        // The new state is set before the dispatch, so a handler that calls IsChecked reads the
        // state after the click.
        control.checked = !control.checked;
    } else if (control.kind == ControlKind::RadioButton) {
        // Exactly the clicked button of the group ends up checked: in a group of 10, 11 and 12, a
        // click on 11 clears 10 and 12.
        for (int other : RadioGroupOf(*window.layout, id))
            ControlOf(window, other, "click").checked = other == id;
    }
    window.dialog->Dispatch(id, Notification::Command);
}

void HeadlessPlatform::Select(int id, int index) {
    FollowFiles();
    HeadlessControl& control = UserControl(id, "select");
    if (control.kind != ControlKind::ListBox)
        Fail("select: control " + IdText(id) + " is no list box");
    const int count = static_cast<int>(control.entries.size());
    if (index < 0 || index >= count)
        Fail("select: list " + IdText(id) + " has " + std::to_string(count) +
             (count == 1 ? " entry" : " entries") + ", no entry " + std::to_string(index));
    // Choosing the entry that is selected already still notifies the dialog.
    control.selection = index;
    // A list box without the kNotify style changes its selection silently.
    if (control.style & kNotify)
        Topmost().dialog->Dispatch(id, Notification::SelectionChanged);
}

void HeadlessPlatform::Focus(int id) {
    FollowFiles();
    HeadlessControl& control = UserControl(id, "focus");
    if (!TakesFocus(control.kind))
        Fail("focus: control " + IdText(id) + " cannot take the input focus");
    HeadlessWindow& window = Topmost();
    // Set before the dispatch, so the handler finds the focus already moved. Unlike DoubleClick,
    // this notifies even when the control had the focus.
    window.focus = id;
    window.dialog->Dispatch(id, Notification::FocusReceived);
}

void HeadlessPlatform::PutCaret(HeadlessControl& control, int pos, const char* action) {
    if (control.lines) {
        // Positions of a listing count from the lengths of its lines, only when asked.
        const std::int64_t size =
            CharacterOf(*control.lines, {control.lines->Count() - 1, INT_MAX});
        // The position after the last character is valid too: a text of 3 characters has positions
        // 0 to 3. The size is a 64-bit number because the positions of a long listing may exceed
        // an int.
        if (pos < 0 || pos > size)
            Fail(std::string(action) + ": edit field " + IdText(control.id) + " holds " +
                 std::to_string(size) + " characters, no position " + std::to_string(pos));
        // While a control shows lines, its caret is this place of line and column; the caret field
        // below belongs to plain texts.
        control.place = PlaceOfCharacter(*control.lines, pos);
        return;
    }
    // Positions in a plain text count bytes, as size() does, so a character of two bytes takes up
    // two positions.
    if (pos < 0 || pos > static_cast<int>(control.text.size()))
        Fail(std::string(action) + ": edit field " + IdText(control.id) + " holds " +
             std::to_string(control.text.size()) + " characters, no position " +
             std::to_string(pos));
    control.caret = pos;
    control.selected = 0;
}

void HeadlessPlatform::Caret(int id, int pos) {
    FollowFiles();
    // Moving the caret dispatches nothing; the dialog learns of it only when it asks.
    PutCaret(UserEdit(id, "caret"), pos, "caret");
}

void HeadlessPlatform::CaretAt(int id, LinePlace place) {
    FollowFiles();
    HeadlessControl& control = UserEdit(id, "caret");
    if (!control.lines)
        Fail("caret: edit field " + IdText(id) + " shows no lines");
    if (place.line < 0 || place.line >= control.lines->Count())
        Fail("caret: edit field " + IdText(id) + " shows " +
             std::to_string(control.lines->Count()) + " lines, no line " +
             std::to_string(place.line));
    // The line must exist, but the column is brought into range: column 9 on a line of 5
    // characters becomes 5, the end of the line.
    control.place = {
        place.line,
        std::clamp(place.column, 0, static_cast<int>(control.lines->Line(place.line).size()))};
}

void HeadlessPlatform::DoubleClick(int id, int pos) {
    FollowFiles();
    // The caret is moved before any handler runs, so the double-click handler can ask
    // EditSelectionStart where the user clicked.
    PutCaret(UserEdit(id, "doubleclick"), pos, "doubleclick");
    // The first click of the two gives the field the focus.
    HeadlessWindow& window = Topmost();
    // The focus is reported only when it really moves. A field that has it already gets the double
    // click alone.
    if (window.focus != id) {
        window.focus = id;
        window.dialog->Dispatch(id, Notification::FocusReceived);
    }
    // The focus handler may have ended the dialog; the second click then has no window to go to.
    if (!window.ended)
        window.dialog->Dispatch(id, Notification::DoubleClicked);
}

void HeadlessPlatform::Type(int id, const std::string& text) {
    FollowFiles();
    if (UserControl(id, "type").kind == ControlKind::ListBox) {
        // Keys pressed in a list: each character goes to the dialog, in order.
        HeadlessWindow& window = Topmost();
        // The window is tested before each character, because the handler of the previous one may
        // have ended the dialog. The rest of the text is then dropped.
        for (std::size_t pos = 0; pos < text.size() && !window.ended;) {
            const std::size_t length = CharLength(text, pos);
            // A message box is answered before the handler returns, so it can be noticed
            // afterwards only by the growth of the record of messages.
            const std::size_t shown = m_messages.size();
            window.dialog->DispatchChar(id, text.substr(pos, length));
            pos += length;
            // A message box that a key brought up takes the keys typed after it, as on
            // the desktop: they never reach the list.
            if (m_messages.size() != shown)
                break;
        }
        return;
    }
    HeadlessControl& control = UserEdit(id, "type");
    if (control.style & kReadOnly)
        Fail("type: edit field " + IdText(id) + " is read-only");
    HeadlessWindow& window = Topmost();
    // Characters are entered one at a time, each with its own EditChanged, so the dialog sees
    // every intermediate text. A handler that ends the dialog stops the typing.
    for (std::size_t pos = 0; pos < text.size() && !window.ended;) {
        const std::size_t length = CharLength(text, pos);
        // A limit of 0 means none. With a limit of 3, typing "abcd" enters "abc"; the "d" would
        // make 3 + 1 = 4, so it is skipped and no EditChanged is sent for it. The current text is
        // measured each time, because a handler may have replaced it.
        const bool fits = control.textLimit <= 0 || control.text.size() + length <=
                                                        static_cast<std::size_t>(control.textLimit);
        if (fits) {
            // Typing appends to the end of the text, wherever the caret was, and takes the caret
            // there.
            control.text.append(text, pos, length);
            control.caret = static_cast<int>(control.text.size());
            control.selected = 0;
            window.dialog->Dispatch(id, Notification::EditChanged);
        }
        pos += length;
    }
}

void HeadlessPlatform::Erase(int id, int count) {
    FollowFiles();
    HeadlessControl& control = UserEdit(id, "erase");
    if (control.style & kReadOnly)
        Fail("erase: edit field " + IdText(id) + " is read-only");
    // Characters are counted rather than bytes, so that the count asked for means what a user
    // would see. For "aé", 3 bytes long, the count is 2.
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < control.text.size(); pos += CharLength(control.text, pos))
        ++chars;
    if (count < 0 || static_cast<std::size_t>(count) > chars)
        Fail("erase: edit field " + IdText(id) + " holds " + std::to_string(chars) +
             " characters, cannot remove " + std::to_string(count));
    HeadlessWindow& window = Topmost();
    // Emptiness is tested each round, because an EditChanged handler may have replaced the text
    // with a shorter one since the count was made.
    for (int i = 0; i < count && !window.ended && !control.text.empty(); ++i) {
        // Removes whole characters from the end: for "aé" the last one starts at byte 1, which
        // leaves "a".
        control.text.erase(LastCharStart(control.text));
        control.caret = static_cast<int>(control.text.size());
        control.selected = 0;
        window.dialog->Dispatch(id, Notification::EditChanged);
    }
}

void HeadlessPlatform::Command(int id) {
    FollowFiles();
    HeadlessWindow& window = Topmost();
    if (window.ended)
        Fail("command: dialog " + IdText(window.layout->id) + " has closed");
    // A disabled or hidden menu item cannot be chosen, nor reached by its keys.
    for (const HeadlessMenuItem& item : window.menu) {
        // Only an item the menu has can refuse the command. An id without a menu item, such as a
        // key command, goes straight to the dialog.
        if (item.command == id && !item.enabled)
            Fail("command: menu item " + IdText(id) + " is disabled");
        if (item.command == id && !item.shown)
            Fail("command: menu item " + IdText(id) + " is hidden");
    }
    window.dialog->Dispatch(id, Notification::Command);
}

void HeadlessPlatform::SysCommand(unsigned id) {
    FollowFiles();
    HeadlessWindow& window = Topmost();
    if (window.ended)
        Fail("syscommand: dialog " + IdText(window.layout->id) + " has closed");
    // The command is passed on unmasked, low four bits included. The window changes only if the
    // dialog hands it to DefaultSystemCommand.
    window.dialog->OnSysCommand(id, 0);
}

void HeadlessPlatform::Ok() {
    FollowFiles();
    HeadlessWindow& window = Topmost();
    // The main window takes no part in this, so that a surplus "ok" fails instead of reaching it
    // once all dialogs have closed. No control is looked up: the command is sent even if the
    // dialog has no such button.
    if (window.dialog == m_mainWindow || window.ended)
        Fail("ok: no dialog is open");
    window.dialog->Dispatch(kIdOk, Notification::Command);
}

void HeadlessPlatform::Cancel() {
    FollowFiles();
    HeadlessWindow& window = Topmost();
    if (window.dialog == m_mainWindow || window.ended)
        Fail("cancel: no dialog is open");
    window.dialog->Dispatch(kIdCancel, Notification::Command);
}

void HeadlessPlatform::Paint() {
    Topmost().dialog->OnPaint();
}

int HeadlessPlatform::QueryDragIcon() {
    return Topmost().dialog->OnQueryDragIcon();
}

// --- List boxes ---

void HeadlessPlatform::ListReset(Dialog& dialog, int id) {
    HeadlessControl& list = ListOf(dialog, id);
    list.entries.clear();
    list.selection = -1;
}

int HeadlessPlatform::ListAdd(Dialog& dialog, int id, const std::string& text) {
    HeadlessControl& list = ListOf(dialog, id);
    // Chooses the position and leaves the insertion to ListInsert, which also keeps the selection
    // on its entry.
    const int pos = (list.style & kSorted) ? SortedInsertPosition(list.entries, text)
                                           : static_cast<int>(list.entries.size());
    return ListInsert(dialog, id, pos, text);
}

int HeadlessPlatform::ListInsert(Dialog& dialog, int id, int pos, const std::string& text) {
    HeadlessControl& list = ListOf(dialog, id);
    const int count = static_cast<int>(list.entries.size());
    if (pos == -1)
        pos = count;
    if (pos < 0 || pos > count)
        return -1; // the toolkit refuses a position outside the list
    list.entries.insert(list.entries.begin() + pos, text);
    // The selection follows its entry: with entry 2 selected, an insertion at 1 moves it to 3. A
    // selection of -1 is unaffected, since pos is at least 0 here.
    if (list.selection >= pos)
        ++list.selection;
    return pos;
}

void HeadlessPlatform::ListDelete(Dialog& dialog, int id, int pos) {
    HeadlessControl& list = ListOf(dialog, id);
    if (pos < 0 || pos >= static_cast<int>(list.entries.size()))
        return;
    list.entries.erase(list.entries.begin() + pos);
    // Deleting the selected entry leaves nothing selected. Deleting one above it moves the index
    // along: with 3 selected, removing entry 1 makes it 2.
    if (list.selection == pos)
        list.selection = -1;
    else if (list.selection > pos)
        --list.selection;
}

int HeadlessPlatform::ListFindPrefix(Dialog& dialog, int id, int after, const std::string& prefix) {
    return FindListPrefix(ListOf(dialog, id).entries, after, prefix);
}

int HeadlessPlatform::ListCount(Dialog& dialog, int id) {
    return static_cast<int>(ListOf(dialog, id).entries.size());
}

std::string HeadlessPlatform::ListText(Dialog& dialog, int id, int pos) {
    const HeadlessControl& list = ListOf(dialog, id);
    // A position outside the list gives an empty text, not a failure.
    if (pos < 0 || pos >= static_cast<int>(list.entries.size()))
        return {};
    return list.entries[static_cast<std::size_t>(pos)];
}

int HeadlessPlatform::ListSelection(Dialog& dialog, int id) {
    return ListOf(dialog, id).selection;
}

void HeadlessPlatform::ListSelect(Dialog& dialog, int id, int pos) {
    HeadlessControl& list = ListOf(dialog, id);
    list.selection = pos >= 0 && pos < static_cast<int>(list.entries.size()) ? pos : -1;
}

// --- Texts and edit fields ---

void HeadlessPlatform::SetText(Dialog& dialog, int id, const std::string& text) {
    HeadlessControl& control = ControlOf(WindowOf(dialog), id, "set text");
    if (control.kind == ControlKind::ListBox)
        Fail("set text: control " + IdText(id) + " is a list box");
    // A control that shows lines stays a listing: the text becomes a new set of lines and the text
    // field is left alone.
    if (control.lines) {
        control.lines = std::make_shared<TextLines>(text);
        control.place = {};
        return;
    }
    // The limit set by LimitText holds back typing only; a text set by the program is stored
    // whole.
    control.text = text;
    control.caret = 0;
    control.selected = 0;
}

std::string HeadlessPlatform::Text(Dialog& dialog, int id) {
    const HeadlessControl& control = ControlOf(WindowOf(dialog), id, "text");
    if (control.kind == ControlKind::ListBox)
        Fail("text: control " + IdText(id) + " is a list box");
    // For a listing this joins all its lines into one string, which is costly for a long one.
    return ShownText(control);
}

int HeadlessPlatform::EditSelectionStart(Dialog& dialog, int id) {
    HeadlessControl& edit = EditOf(dialog, id);
    if (edit.lines)
        return static_cast<int>(CharacterOf(*edit.lines, edit.place));
    return edit.caret;
}

int HeadlessPlatform::EditLineFromChar(Dialog& dialog, int id, int pos) {
    const HeadlessControl& edit = EditOf(dialog, id);
    // The place of a listing's caret already holds its line, so a negative position needs no
    // counting.
    if (edit.lines)
        return pos < 0 ? edit.place.line : PlaceOfCharacter(*edit.lines, pos).line;
    // -1 asks for the line of the caret. Lines count as those of a listing do.
    TextLines lines(edit.text);
    return PlaceOfCharacter(lines, pos < 0 ? edit.caret : pos).line;
}

void HeadlessPlatform::LimitText(Dialog& dialog, int id, int maxChars) {
    // Zero and negative limits are both stored as 0, which Type reads as no limit. A text that is
    // already longer is not cut.
    EditOf(dialog, id).textLimit = maxChars > 0 ? maxChars : 0;
}

// --- Buttons and visibility ---

void HeadlessPlatform::SetChecked(Dialog& dialog, int id, bool checked) {
    HeadlessControl& control = ControlOf(WindowOf(dialog), id, "set check");
    if (control.kind != ControlKind::CheckBox && control.kind != ControlKind::RadioButton)
        Fail("set check: control " + IdText(id) + " is no check box or radio button");
    // Only this control changes. Checking a radio button here does not clear the others of its
    // group, as a click does.
    control.checked = checked;
}

bool HeadlessPlatform::IsChecked(Dialog& dialog, int id) {
    const HeadlessControl& control = ControlOf(WindowOf(dialog), id, "check state");
    if (control.kind != ControlKind::CheckBox && control.kind != ControlKind::RadioButton)
        Fail("check state: control " + IdText(id) + " is no check box or radio button");
    return control.checked;
}

void HeadlessPlatform::Show(Dialog& dialog, int id, bool visible) {
    ControlOf(WindowOf(dialog), id, "show").visible = visible;
}

bool HeadlessPlatform::IsShown(Dialog& dialog, int id) {
    return ControlOf(WindowOf(dialog), id, "shown").visible;
}

// --- Window chrome and painting ---

void HeadlessPlatform::SetCaption(Dialog& dialog, const std::string& caption) {
    HeadlessWindow& window = WindowOf(dialog);
    window.caption = caption;
    // Besides the current caption, each one set is kept in order, so that passing captions can be
    // examined afterwards.
    window.captions.push_back(caption);
}

void HeadlessPlatform::SetIcon(Dialog& dialog, int iconId) {
    WindowOf(dialog).icons.push_back(iconId);
}

void HeadlessPlatform::SetMenuItem(Dialog& dialog, int command, const std::string& text,
                                   bool enabled) {
    HeadlessMenuItem& item = MenuItemIn(WindowOf(dialog), command);
    // Programs may set items again and again; only a real change reaches the events.
    if (item.text == text && item.enabled == enabled)
        return;
    item.text = text;
    item.enabled = enabled;
    // Changes to a hidden item send no event. None is lost: when ShowMenuItem shows the item, its
    // event carries the current text and enabled state.
    if (item.shown)
        EmitMenuItem(item);
}

void HeadlessPlatform::ShowMenuItem(Dialog& dialog, int command, bool shown) {
    HeadlessMenuItem& item = MenuItemIn(WindowOf(dialog), command);
    if (item.shown == shown)
        return;
    item.shown = shown;
    EmitMenuItem(item);
}

void HeadlessPlatform::EmitMenuItem(const HeadlessMenuItem& item) {
    Emit({.kind = HeadlessEvent::Kind::MenuItemChanged,
          .id = item.command,
          .text = item.text,
          .enabled = item.enabled,
          .shown = item.shown});
}

void HeadlessPlatform::AppendSystemMenuItem(Dialog& dialog, int command, const std::string& text) {
    WindowOf(dialog).systemMenu.push_back({command, text});
}

void HeadlessPlatform::DefaultSystemCommand(Dialog& dialog, unsigned command, long argument) {
    HeadlessWindow& window = WindowOf(dialog);
    m_defaultSystemCommands.push_back({command, argument});
    // Masking drops the low four bits the toolkit uses: 0xF063 & 0xFFF0 is 0xF060, so it still
    // counts as kSysClose.
    switch (command & kSysCommandMask) {
    case kSysClose: // the close box: the dialog's Cancel
        // Closing goes through the dialog's own handler, which decides whether the window ends.
        // This function does not mark it as ended.
        dialog.Dispatch(kIdCancel, Notification::Command);
        break;
    case kSysMinimize:
        window.minimized = true;
        break;
    case kSysRestore:
        window.minimized = false;
        break;
    default:
        break;
    }
}

bool HeadlessPlatform::IsMinimized(Dialog& dialog) {
    return WindowOf(dialog).minimized;
}

void HeadlessPlatform::DefaultPaint(Dialog& dialog) {
    WindowOf(dialog);
    m_paintRecords.push_back({PaintRecord::Kind::Default});
}

Size HeadlessPlatform::SystemIconSize() {
    return {32, 32};
}

Size HeadlessPlatform::ClientSize(Dialog& dialog) {
    return WindowOf(dialog).clientSize;
}

void HeadlessPlatform::PaintMinimized(Dialog& dialog, const std::function<void(Painter&)>& draw) {
    WindowOf(dialog);
    // The erase is recorded first and the painter adds to the same list, so the record shows the
    // background erased before any icon is drawn.
    m_paintRecords.push_back({PaintRecord::Kind::EraseBackground});
    RecordingPainter painter(m_paintRecords);
    draw(painter);
}

// Sets the state directly, without a system command and so without an entry in
// m_defaultSystemCommands.
void HeadlessPlatform::SetMinimized(const Dialog& dialog, bool minimized) {
    WindowOf(dialog).minimized = minimized;
}

void HeadlessPlatform::SetClientSize(const Dialog& dialog, Size size) {
    WindowOf(dialog).clientSize = size;
}

// --- Message boxes, file dialogs, profile, help ---

Answer HeadlessPlatform::MessageBox(const std::string& text, Buttons buttons) {
    Answer answer = Answer::Ok;
    // Only a box that offers a choice takes a queued answer. One with just an OK button answers Ok
    // and leaves the queue for later boxes.
    if (buttons == Buttons::OkCancel) {
        if (m_answers.empty())
            Fail("a message box with OK and Cancel and no queued answer: " + text);
        answer = m_answers.front().answer.value_or(DefaultAnswer(buttons));
        m_answers.pop_front();
    }
    // Recorded before the event is sent. Type compares the length of this list to tell whether a
    // key brought up a box.
    m_messages.push_back({text, buttons, answer});
    Emit(
        {.kind = HeadlessEvent::Kind::Message, .text = text, .buttons = buttons, .answer = answer});
    return answer;
}

FileChoice HeadlessPlatform::ChooseFile(Dialog& owner, const FileDialogOptions& options) {
    WindowOf(owner);
    const std::string kind = options.save ? "save" : "open";
    if (m_fileChoices.empty())
        Fail("a file dialog with no queued choice: " + kind + " \"" + options.title + "\"");
    const FileOutcome outcome = m_fileChoices.front();
    m_fileChoices.pop_front();

    FileChoice choice;
    if (outcome.confirmed) {
        std::error_code error;
        // A relative path counts from the working directory, which an earlier choice may have
        // moved: after "in/a.txt", the choice "b.txt" means in/b.txt. Normalising works on the
        // text alone, so in/../c.txt becomes c.txt without a look at the disk.
        const fs::path path = fs::absolute(fs::path(outcome.path), error).lexically_normal();
        // A path that ends in a separator has no file name and is refused here.
        if (error || outcome.path.empty() || !path.has_filename())
            Fail("choose: " + outcome.path + " names no file");
        // The forms that take an error code do not throw for a missing path but answer false, so a
        // file that does not exist yet passes. Only its folder must exist.
        if (fs::is_directory(path, error))
            Fail("choose: " + path.string() + " is a folder");
        const fs::path folder = path.parent_path();
        if (!fs::is_directory(folder, error))
            Fail("choose: the folder " + folder.string() + " does not exist");
        // The chosen folder becomes the working directory, as with the desktop's dialog.
        fs::current_path(folder, error);
        if (error)
            Fail("choose: cannot enter the folder " + folder.string());
        choice.confirmed = true;
        choice.path = path.string();
        choice.fileName = path.filename().string();
    }
    // A cancelled dialog is recorded too, with a choice left at its defaults.
    m_fileDialogs.push_back({options, choice});
    Emit({.kind = HeadlessEvent::Kind::FileDialog, .fileDialog = options, .choice = choice});
    return choice;
}

std::string HeadlessPlatform::ProfileString(const std::string& section, const std::string& entry,
                                            const std::string& fallback) {
    auto it = m_profile.find({section, entry});
    // The fallback is only for entries that were not set; one set to an empty text returns that
    // text.
    return it == m_profile.end() ? fallback : it->second;
}

void HeadlessPlatform::SetProfileString(const std::string& section, const std::string& entry,
                                        const std::string& value) {
    m_profile[{section, entry}] = value;
}

void HeadlessPlatform::ShowHelpContents(Dialog& owner, const std::string& helpFile) {
    WindowOf(owner);
    m_helpRequests.push_back(helpFile);
    Emit({.kind = HeadlessEvent::Kind::Help, .text = helpFile});
}

void HeadlessPlatform::ApplicationHelp(Dialog& owner) {
    ShowHelpContents(owner, m_defaultHelpFile);
}

// --- Moving about a multi-line edit box ---

void HeadlessPlatform::EditSetSelection(Dialog& dialog, int id, int anchor, int caret) {
    HeadlessControl& edit = EditOf(dialog, id);
    if (edit.lines) {
        // A listing keeps only the start of the selection, the smaller of the two positions. The
        // line scrolled to is that of the caret end.
        edit.place = PlaceOfCharacter(*edit.lines, std::min(anchor, caret));
        edit.shownLine = PlaceOfCharacter(*edit.lines, caret).line;
        return;
    }
    const int size = static_cast<int>(edit.text.size());
    // The caret field holds the start of the selection and selected its length, whichever way it
    // was made. In a text of 10, anchor 8 and caret 3 give a start of 3 and a length of 5; anchor
    // 3 and caret 50 give 3 and 10 - 3 = 7.
    edit.caret = std::clamp(std::min(anchor, caret), 0, size);
    edit.selected = std::clamp(std::max(anchor, caret), 0, size) - edit.caret;
    // Follows the caret argument, not the start of the selection, because that end is the one
    // scrolled into view.
    edit.shownLine = EditLineFromChar(dialog, id, std::clamp(caret, 0, size));
}

void HeadlessPlatform::EditScrollToLine(Dialog& dialog, int id, int line) {
    EditOf(dialog, id).shownLine = line;
}

void HeadlessPlatform::EditMarkLine(Dialog& dialog, int id, int line) {
    EditOf(dialog, id).markedLine = line < 0 ? -1 : line;
}

void HeadlessPlatform::SetListingLines(Dialog& dialog, int id,
                                       std::shared_ptr<ListingLines> lines) {
    HeadlessControl& edit = EditOf(dialog, id);
    // Null gives an empty set of lines, so the control is a listing after this call in either
    // case. The other operations test lines to choose between the two kinds.
    edit.lines = lines ? std::move(lines) : std::make_shared<TextLines>();
    edit.text.clear();
    edit.caret = 0;
    edit.place = {};
}

int HeadlessPlatform::ListingCaretLine(Dialog& dialog, int id) {
    HeadlessControl& edit = EditOf(dialog, id);
    return edit.lines ? edit.place.line : EditLineFromChar(dialog, id, -1);
}

void HeadlessPlatform::ListingSetCaretLine(Dialog& dialog, int id, int line) {
    HeadlessControl& edit = EditOf(dialog, id);
    // A plain edit field becomes a listing here, with its present text as the lines, because a
    // place of line and column has meaning only for lines.
    if (!edit.lines)
        SetListingLines(dialog, id, std::make_shared<TextLines>(edit.text));
    edit.place = {std::clamp(line, 0, edit.lines->Count() - 1), 0};
    edit.shownLine = edit.place.line;
}

void HeadlessPlatform::FollowFiles() {
    // Finished work comes first, since its results may open or close windows or give a listing new
    // lines. It must not do so during the walk over the windows below.
    if (!m_holdAside)
        RunAsideWork();
    for (const auto& window : m_windows)
        for (HeadlessControl& control : window->controls)
            if (control.lines && control.lines->Check())
                control.place.line = std::min(control.place.line, control.lines->Count() - 1);
}

std::string ShownText(const HeadlessControl& control) {
    return control.lines ? JoinedText(*control.lines) : control.text;
}

void HeadlessPlatform::SetFocus(Dialog& dialog, int id) {
    HeadlessWindow& window = WindowOf(dialog);
    const HeadlessControl& control = ControlOf(window, id, "set focus");
    if (!TakesFocus(control.kind))
        Fail("set focus: control " + IdText(id) + " cannot take the input focus");
    // Does not dispatch FocusReceived. A later double click on this control therefore sends none
    // either, because the focus is there already.
    window.focus = id;
}

// --- Long work ---

void HeadlessPlatform::BeginWork(Dialog& /*owner*/, const std::string& text, bool canStop) {
    WorkRecord record;
    record.text = text;
    record.canStop = canStop;
    m_work.push_back(record);
    // Open work is kept as indexes, since m_work may move its records when it grows. The last
    // index is the innermost work, the one WorkProgress and EndWork address.
    m_openWork.push_back(m_work.size() - 1);
}

bool HeadlessPlatform::WorkProgress(std::int64_t done, std::int64_t total) {
    if (m_openWork.empty())
        Fail("work progress: no work was begun");
    WorkRecord& work = m_work[m_openWork.back()];
    ++work.reports;
    work.done = done;
    work.total = total;
    // With m_stopWorkAfter at 2, two reports pass and the third stops the work. The setting is
    // then reset to -1, so it stops one work only; that work's later reports go on returning
    // false.
    if (work.canStop && m_stopWorkAfter >= 0 && work.reports > m_stopWorkAfter) {
        work.stopped = true;
        m_stopWorkAfter = -1;
    }
    return !work.stopped;
}

void HeadlessPlatform::EndWork() {
    if (m_openWork.empty())
        Fail("end work: no work was begun");
    m_work[m_openWork.back()].ended = true;
    m_openWork.pop_back();
}

// --- The set summary window ---

void HeadlessPlatform::ShowSummary(Dialog& owner, const SummaryContent& content,
                                   std::function<void(int list, int item)> activate) {
    WindowOf(owner);
    // Only the change from closed to open is an event. Showing the summary again, even for another
    // owner, replaces the content and handler and raises the count.
    if (m_summary.owner == nullptr)
        Emit({.kind = HeadlessEvent::Kind::SummaryOpened});
    m_summary.owner = &owner;
    m_summary.content = content;
    m_summary.activate = std::move(activate);
    ++m_summary.shown;
}

void HeadlessPlatform::UpdateSummary(Dialog& owner, const SummaryContent& content) {
    // Updates from a window that does not own the summary are ignored, as are those that arrive
    // after it has closed.
    if (m_summary.owner != &owner)
        return;
    m_summary.content = content;
    ++m_summary.updates;
}

bool HeadlessPlatform::IsSummaryOpen(Dialog& owner) {
    return m_summary.owner == &owner;
}

// --- Work away from the user interface thread ---

void HeadlessPlatform::RunAside(Dialog& owner, std::function<AsideResult()> work) {
    WindowOf(owner);
    // Nothing runs yet. The work waits for the next user action, whose FollowFiles runs it, unless
    // m_holdAside keeps it back.
    m_aside.push_back({&owner, std::move(work)});
}

void HeadlessPlatform::RunAsideWork() {
    // Work of a window under a dialog waits until the dialog has closed: its owner is
    // inside the handler that opened the dialog.
    for (std::size_t i = 0; i < m_aside.size();) {
        // The owner has closed, so its work is dropped without being run.
        if (Find(*m_aside[i].owner) == nullptr) {
            m_aside.erase(m_aside.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Topmost cannot fail here, because the owner was just found among the open windows.
        if (Topmost().dialog != m_aside[i].owner) {
            ++i;
            continue;
        }
        // The work is taken off the list before it runs. Its result may add work or open a dialog
        // whose user actions enter this function again, and the same work must not run twice.
        AsideWork next = std::move(m_aside[i]);
        m_aside.erase(m_aside.begin() + static_cast<std::ptrdiff_t>(i));
        const AsideResult result = next.work();
        // The work may return an empty function, which means there is nothing to pass on to the
        // window.
        if (result)
            result();
        i = 0; // the result may have handed on more work
    }
}

void HeadlessPlatform::ActivateSummaryItem(int list, int item) {
    FollowFiles();
    if (m_summary.owner == nullptr)
        Fail("activate: the set summary is not open");
    const std::vector<SummaryList>& lists = m_summary.content.lists;
    if (list < 0 || list >= static_cast<int>(lists.size()))
        Fail("activate: the set summary has no list " + std::to_string(list));
    const std::vector<SummaryItem>& items = lists[static_cast<std::size_t>(list)].items;
    if (item < 0 || item >= static_cast<int>(items.size()))
        Fail("activate: list " + std::to_string(list) + " of the set summary has no item " +
             std::to_string(item));
    // A line of 0 marks an item that leads nowhere, so a user could not activate it.
    if (items[static_cast<std::size_t>(item)].line == 0)
        Fail("activate: item " + std::to_string(item) + " of list " + std::to_string(list) +
             " names no line");
    // The handler may change the content: it runs on a copy of the function.
    const auto activate = m_summary.activate;
    activate(list, item);
}

void HeadlessPlatform::CloseSummary() {
    if (m_summary.owner == nullptr)
        Fail("close summary: the set summary is not open");
    // The whole state is reset, the counts included, before the event is sent, so a sink that
    // looks finds the summary closed.
    m_summary = HeadlessSummary();
    Emit({.kind = HeadlessEvent::Kind::SummaryClosed});
}

} // namespace quillet
