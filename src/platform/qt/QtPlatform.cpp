/*
 * Carries out the program's requests about dialogs, controls, settings, files and help on Qt
 * widgets. RunModal keeps a Dialog paired with its DialogWindow in m_windows while the window
 * runs; control operations look the window up there, then the widget by its number, and do nothing
 * or return a neutral value when either is missing. Texts set in a listing inside a handler wait
 * to be shown, so calls that open a dialog, a question or the help first run ApplyPendingTexts.
 * Work run aside uses a thread pool, and its result comes back through m_asideEvents to be
 * delivered when the owner is free.
 */
#include "platform/qt/QtPlatform.h"

#include "platform/qt/ApplicationIcon.h"
#include "platform/qt/Controls.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/HelpViewer.h"
#include "platform/qt/ListingView.h"
#include "platform/qt/ScreenPlace.h"
#include "platform/qt/SummaryWindow.h"
#include "resources/Resources.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTimer>

namespace quillet {

namespace {

// These two names decide which INI files QSettings opens. Changing either one leaves stored recent
// sets, window places and profile entries behind in the old file.
const QString kOrganisation = QStringLiteral("quillet");
const QString kApplication = QStringLiteral("quillet");
const QString kRecentSetsKey = QStringLiteral("RecentSets/Paths");
// The profile entry that names the folder of the help guide.
const QString kHelpFolderKey = QStringLiteral("InstallSettings/InstallPath");

// The bytes are read as UTF-8, so a byte position in the std::string and a position in the QString
// differ after the first non-ASCII character.
QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// A filter as Qt's file dialog takes it. The label is shown as it stands (the
// dialog hides the pattern that follows it); "*.*" means every file, also one without
// a dot, and patterns separated by ";" become Qt's space-separated list.
QString NameFilter(const FileFilter& filter) {
    // With the label "Texts" and the pattern "*.txt;*.*" the list becomes "*.txt" and "*", and the
    // result is "Texts (*.txt *)". Empty parts are skipped, so a doubled or trailing ";" adds no
    // pattern.
    QString patterns = ToQt(filter.pattern);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& pattern : list)
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
    return ToQt(filter.label) + QStringLiteral(" (") + list.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

} // namespace

QtPlatform::QtPlatform() {
    // At most two pieces of work run at once; further ones wait in the pool's queue.
    m_asidePool.setMaxThreadCount(2);
}

QtPlatform::~QtPlatform() {
    // Running work holds this object and posts to m_asideEvents, so both must outlive it. Results
    // posted but not yet delivered are dropped when m_asideEvents is destroyed.
    m_asidePool.waitForDone();
}

// The lookup goes by the dialog's address. Null is a normal answer: it is what callers get before
// RunModal has entered the dialog and after it has left.
DialogWindow* QtPlatform::WindowOf(const Dialog& dialog) const {
    const auto it = m_windows.find(&dialog);
    return it == m_windows.end() ? nullptr : it->second;
}

// The active modal widget comes first, so a dialog opened from another dialog lies over that one
// and not over the main window. The result is null when no modal widget is active and the main
// dialog is not running.
QWidget* QtPlatform::OwnerWindow() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return m_mainDialog ? WindowOf(*m_mainDialog) : nullptr;
}

// Goes through all running windows, not just the asking one, because the outer ones can stay in
// sight while an inner dialog runs its event loop.
void QtPlatform::ApplyPendingTexts() {
    for (const auto& [dialog, window] : m_windows)
        window->ApplyPendingTexts();
}

int QtPlatform::RunModal(Dialog& dialog) {
    // An unknown template ends the call with -1 before any window is made, and OnInitDialog is not
    // called.
    const DialogTemplate* layout = FindDialogTemplate(dialog.TemplateId());
    if (!layout)
        return -1;
    // The caller may be a handler that returns only after this dialog ends; a text waiting for
    // that return would stay unseen all the while.
    ApplyPendingTexts();
    // A window with a taskbar entry of its own has no owner.
    DialogWindow window(*this, dialog, *layout, layout->ownTaskbarEntry ? nullptr : OwnerWindow());
    // This must come before OnInitDialog: that handler fills its controls through this class,
    // which finds them by way of m_windows.
    m_windows[&dialog] = &window;
    window.Invoke([&dialog] { dialog.OnInitDialog(); });
    const int result = window.Run();
    // The window is a local of this function, so its entry has to go before the function returns,
    // or later lookups would reach a destroyed window.
    m_windows.erase(&dialog);
    return result;
}

// This only passes the request on. The dialog still counts as running until Run returns in
// RunModal.
void QtPlatform::EndDialog(Dialog& dialog, int result) {
    if (DialogWindow* window = WindowOf(dialog))
        window->RequestEnd(result);
}

void QtPlatform::SetMainWindow(Dialog& dialog) {
    // Only the address is kept. OwnerWindow looks the window up each time, so the main dialog may
    // be named before it runs.
    m_mainDialog = &dialog;
}

namespace {

// The control of a running dialog as the widget class the operation needs, with the
// window's controls silenced while the program changes them.
template <class Widget> struct ProgramTarget {
    // The widget is null when there is no window, no control of that number, or a control of
    // another class. Callers test for this before they use it.
    ProgramTarget(DialogWindow* window, int id)
        : widget(window ? qobject_cast<Widget*>(window->Control(id)) : nullptr) {
        if (widget)
            change.emplace(*window);
    }
    explicit operator bool() const { return widget != nullptr; }
    Widget* operator->() const { return widget; }

    Widget* widget;
    // The controls stay silenced as long as this object lives. Keep the target in a variable or in
    // the condition of an if, so that it covers every call made on the widget.
    std::optional<DialogWindow::ProgramChange> change;
};

} // namespace

void QtPlatform::ListReset(Dialog& dialog, int id) {
    if (ProgramTarget<ListBox> list{WindowOf(dialog), id})
        list->Reset();
}

// Without a running dialog or a list box of that number the answer is -1, as in the other
// operations that return a position. ListCount answers 0 instead, so a loop over the items simply
// does not run.
int QtPlatform::ListAdd(Dialog& dialog, int id, const std::string& text) {
    ProgramTarget<ListBox> list{WindowOf(dialog), id};
    return list ? list->Add(text) : -1;
}

int QtPlatform::ListInsert(Dialog& dialog, int id, int pos, const std::string& text) {
    ProgramTarget<ListBox> list{WindowOf(dialog), id};
    return list ? list->Insert(pos, text) : -1;
}

void QtPlatform::ListDelete(Dialog& dialog, int id, int pos) {
    if (ProgramTarget<ListBox> list{WindowOf(dialog), id})
        list->Delete(pos);
}

int QtPlatform::ListFindPrefix(Dialog& dialog, int id, int after, const std::string& prefix) {
    ProgramTarget<ListBox> list{WindowOf(dialog), id};
    return list ? list->FindPrefix(after, prefix) : -1;
}

int QtPlatform::ListCount(Dialog& dialog, int id) {
    ProgramTarget<ListBox> list{WindowOf(dialog), id};
    return list ? list->Count() : 0;
}

std::string QtPlatform::ListText(Dialog& dialog, int id, int pos) {
    ProgramTarget<ListBox> list{WindowOf(dialog), id};
    return list ? list->Text(pos) : std::string();
}

int QtPlatform::ListSelection(Dialog& dialog, int id) {
    ProgramTarget<ListBox> list{WindowOf(dialog), id};
    return list ? list->Selection() : -1;
}

void QtPlatform::ListSelect(Dialog& dialog, int id, int pos) {
    if (ProgramTarget<ListBox> list{WindowOf(dialog), id})
        list->Select(pos);
}

void QtPlatform::SetText(Dialog& dialog, int id, const std::string& text) {
    DialogWindow* window = WindowOf(dialog);
    ProgramTarget<QWidget> control{window, id};
    if (!control)
        return;
    // The listing takes the bytes as they are, because its positions count bytes. The other
    // widgets get the converted QString, and a widget of a class not tested for here stays
    // unchanged.
    if (auto* listing = qobject_cast<ListingView*>(control.widget)) {
        // Within a handler the text is shown once the handler returns.
        listing->SetSourceText(text);
        // Outside a handler there is no return to wait for, so the text must be shown now. Inside
        // one, several texts set in a row cost a single update.
        if (!window->InHandler())
            listing->Apply();
        return;
    }
    const QString shown = ToQt(text);
    if (auto* line = qobject_cast<QLineEdit*>(control.widget)) {
        // Setting the same text again would move the caret to the end while the user
        // types.
        if (line->text() != shown)
            line->setText(shown);
    } else if (auto* label = qobject_cast<QLabel*>(control.widget)) {
        label->setText(shown);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control.widget)) {
        // The program's text does not say which letter is the mnemonic, so the button keeps it in
        // a property and it is marked again in each new text. Without that property the letter
        // passed on is '\0'.
        const QChar letter = button->property(kMnemonicProperty).toChar();
        button->setText(MarkMnemonic(shown, static_cast<char>(letter.toLatin1())));
    } else if (auto* group = qobject_cast<QGroupBox*>(control.widget)) {
        group->setTitle(shown);
    }
}

std::string QtPlatform::Text(Dialog& dialog, int id) {
    ProgramTarget<QWidget> control{WindowOf(dialog), id};
    if (!control)
        return {};
    // SourceText reads the lines last set, so a handler gets back the text it has just set
    // although the screen does not show it yet.
    if (auto* listing = qobject_cast<ListingView*>(control.widget))
        return listing->SourceText();
    if (auto* line = qobject_cast<QLineEdit*>(control.widget))
        return line->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control.widget))
        return label->text().toStdString();
    // SetText puts a mnemonic mark into a button's text, so the text goes through ShownText before
    // the program gets it.
    if (auto* button = qobject_cast<QAbstractButton*>(control.widget))
        return ShownText(button->text()).toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(control.widget))
        return group->title().toStdString();
    return {};
}

int QtPlatform::EditSelectionStart(Dialog& dialog, int id) {
    ProgramTarget<QWidget> control{WindowOf(dialog), id};
    if (auto* listing = qobject_cast<ListingView*>(control.widget))
        return listing->SelectionStart();
    // QLineEdit gives -1 as the selection start when nothing is selected, so the caret is used
    // then, as the listing does. Positions here count UTF-16 units, while those of a listing count
    // bytes.
    if (auto* line = qobject_cast<QLineEdit*>(control.widget))
        return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    return 0;
}

int QtPlatform::EditLineFromChar(Dialog& dialog, int id, int pos) {
    ProgramTarget<ListingView> listing{WindowOf(dialog), id};
    // A single-line edit has only line 0.
    return listing ? listing->LineFromChar(pos) : 0;
}

// A negative limit is treated like 0. Lowering the limit also cuts a text that is already longer.
void QtPlatform::LimitText(Dialog& dialog, int id, int maxChars) {
    // 0 lifts the limit to the most a line edit takes.
    if (ProgramTarget<QLineEdit> line{WindowOf(dialog), id})
        line->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void QtPlatform::SetChecked(Dialog& dialog, int id, bool checked) {
    DialogWindow* window = WindowOf(dialog);
    ProgramTarget<QAbstractButton> button{window, id};
    if (!button || button->isChecked() == checked)
        return;
    // Null for a button outside a radio group, which then takes the plain path below, both for
    // checking and for clearing.
    QButtonGroup* group = window->RadioGroup(id);
    // An exclusive group keeps one button checked; the program may clear it all the same.
    if (group && !checked) {
        // Qt refuses to uncheck the checked button of an exclusive group, so the rule is lifted
        // for this one call. Afterwards the group has no checked button until one is checked
        // again.
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
        return;
    }
    button->setChecked(checked);
}

bool QtPlatform::IsChecked(Dialog& dialog, int id) {
    ProgramTarget<QAbstractButton> button{WindowOf(dialog), id};
    return button && button->isChecked();
}

void QtPlatform::Show(Dialog& dialog, int id, bool visible) {
    if (ProgramTarget<QWidget> control{WindowOf(dialog), id})
        control->setVisible(visible);
}

bool QtPlatform::IsShown(Dialog& dialog, int id) {
    ProgramTarget<QWidget> control{WindowOf(dialog), id};
    // isHidden tells whether the control itself is hidden. isVisible would also be false for a
    // shown control whose window is not on the screen yet.
    return control && !control->isHidden();
}

void QtPlatform::SetCaption(Dialog& dialog, const std::string& caption) {
    if (DialogWindow* window = WindowOf(dialog))
        window->setWindowTitle(ToQt(caption));
}

void QtPlatform::SetIcon(Dialog& dialog, int iconId) {
    DialogWindow* window = WindowOf(dialog);
    // Any other icon number leaves the window's icon as it is.
    if (window && iconId == kApplicationIcon)
        window->setWindowIcon(ApplicationIcon());
}

void QtPlatform::AppendSystemMenuItem(Dialog& dialog, int command, const std::string& text) {
    if (DialogWindow* window = WindowOf(dialog))
        window->AppendSystemMenuItem(command, ToQt(text));
}

void QtPlatform::SetMenuItem(Dialog& dialog, int command, const std::string& text, bool enabled) {
    if (DialogWindow* window = WindowOf(dialog))
        window->SetMenuItem(command, ToQt(text), enabled);
}

void QtPlatform::ShowMenuItem(Dialog& dialog, int command, bool shown) {
    if (DialogWindow* window = WindowOf(dialog))
        window->ShowMenuItem(command, shown);
}

std::vector<std::string> QtPlatform::RecentSets() {
    // Fallbacks stay on here, so a list in the system-wide settings is used while the user has
    // none. With no list anywhere the result is empty.
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    std::vector<std::string> paths;
    for (const QString& path : user.value(kRecentSetsKey).toStringList())
        paths.push_back(path.toStdString());
    return paths;
}

// Places are kept by template: number 7 is stored under "Windows/7", and dialogs made from the
// same template share it. A place not stored yet comes back as an empty array.
QByteArray QtPlatform::WindowPlace(int templateId) const {
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    return user.value(QStringLiteral("Windows/%1").arg(templateId)).toByteArray();
}

void QtPlatform::StoreWindowPlace(int templateId, const QByteArray& place) {
    QSettings user(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    user.setValue(QStringLiteral("Windows/%1").arg(templateId), place);
}

// The list given replaces the stored one as a whole, and RecentSets returns it in the same order.
void QtPlatform::StoreRecentSets(const std::vector<std::string>& paths) {
    QSettings user(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    QStringList list;
    for (const std::string& path : paths)
        list << ToQt(path);
    user.setValue(kRecentSetsKey, list);
}

void QtPlatform::DefaultSystemCommand(Dialog& dialog, unsigned command, long /*argument*/) {
    DialogWindow* window = WindowOf(dialog);
    if (!window)
        return;
    // The mask drops the bits that do not belong to the command's number, so the cases compare
    // only what is left. Other commands have no effect.
    switch (command & kSysCommandMask) {
    case kSysClose:
        // close() sends the window a close event, so this takes the same way as the user closing
        // it.
        window->close();
        break;
    case kSysMinimize:
        window->showMinimized();
        break;
    case kSysRestore:
        window->showNormal();
        break;
    default:
        break;
    }
}

bool QtPlatform::IsMinimized(Dialog& dialog) {
    DialogWindow* window = WindowOf(dialog);
    // The window state is a set of flags; a window can be minimised and maximised at once, so the
    // one bit is tested instead of comparing the whole value.
    return window && (window->windowState() & Qt::WindowMinimized);
}

void QtPlatform::DefaultPaint(Dialog& dialog) {
    if (DialogWindow* window = WindowOf(dialog))
        window->DefaultPaint();
}

Size QtPlatform::SystemIconSize() {
    const int size = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    return {size, size};
}

Size QtPlatform::ClientSize(Dialog& dialog) {
    DialogWindow* window = WindowOf(dialog);
    if (!window)
        return {};
    return {window->Client()->width(), window->Client()->height()};
}

void QtPlatform::PaintMinimized(Dialog& dialog, const std::function<void(Painter&)>& draw) {
    if (DialogWindow* window = WindowOf(dialog))
        window->PaintMinimized(draw, SystemIconSize().width);
}

QString QtPlatform::ProgramCaption() {
    // Only the last suffix is dropped: "tool.exe" gives "tool" and "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

Answer QtPlatform::MessageBox(const std::string& text, Buttons buttons) {
    m_lastMessage = ToQt(text);
    // An answer set beforehand is given without opening a box. It is cleared first, so it serves
    // one question and the next one is asked on the screen; m_lastMessage is kept either way.
    if (m_nextAnswer) {
        const Answer answer = *m_nextAnswer;
        m_nextAnswer.reset();
        return answer;
    }
    ApplyPendingTexts();
    const QMessageBox::StandardButtons shown =
        buttons == Buttons::Ok ? QMessageBox::Ok : (QMessageBox::Ok | QMessageBox::Cancel);
    QMessageBox box(QMessageBox::Warning, ProgramCaption(), m_lastMessage, shown, OwnerWindow());
    box.setObjectName(QStringLiteral("messageBox"));
    // Otherwise Qt guesses the format, and a message with tags in it could be drawn as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(DefaultAnswer(buttons) == Answer::Ok ? QMessageBox::Ok
                                                              : QMessageBox::Cancel);
    // Escape and the box's close button count as a click on this button. A box with OK alone
    // therefore answers Ok when closed, and one with both buttons answers Cancel.
    box.setEscapeButton(buttons == Buttons::Ok ? QMessageBox::Ok : QMessageBox::Cancel);
    box.exec();
    // Only OK is consent; closing the box any other way is not.
    return box.clickedButton() == box.button(QMessageBox::Ok) ? Answer::Ok : Answer::Cancel;
}

FileChoice QtPlatform::ChooseFile(Dialog& owner, const FileDialogOptions& options) {
    QString path;
    // A name set beforehand is used once in place of the dialog. An empty one stands for a
    // cancelled dialog, which differs from no name being set at all.
    if (m_nextFileName) {
        path = *m_nextFileName;
        m_nextFileName.reset();
        if (path.isEmpty())
            return {};
        path = QFileInfo(path).absoluteFilePath();
    } else {
        ApplyPendingTexts();
        QWidget* parent = WindowOf(owner);
        QFileDialog dialog(parent ? parent : OwnerWindow(), ToQt(options.title),
                           QDir::currentPath());
        dialog.setObjectName(QStringLiteral("fileDialog"));
        // Qt's own dialog on every desktop, so that tests can drive it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // This goes with NameFilter, which appends the patterns in brackets to each label; here
        // they are kept out of sight.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmReplace);
        dialog.setAcceptMode(options.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // The open dialog takes a name that does not exist yet: it starts a new set.
        dialog.setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const FileFilter& filter : options.filters)
            filters << NameFilter(filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        // A cancelled dialog returns before the working directory is changed.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        path = dialog.selectedFiles().first();
    }
    // The path is absolute on both routes by now, and has to be because the working directory
    // changes next. A relative "sets/a.txt" could otherwise be resolved a second time, inside
    // "sets".
    const QFileInfo chosen(path);
    // As with the toolkit's own dialog, the chosen folder becomes the working directory.
    QDir::setCurrent(chosen.absolutePath());
    FileChoice choice;
    choice.confirmed = true;
    choice.path = QDir::toNativeSeparators(chosen.absoluteFilePath()).toStdString();
    choice.fileName = chosen.fileName().toStdString();
    return choice;
}

namespace {

// A path relative to the program's own folder, made full.
QString BesideProgram(const QString& relative) {
    // cleanPath removes ".." steps by text alone: "/opt/app/bin" with "../etc/x.ini" gives
    // "/opt/app/etc/x.ini". ProfileString relies on this form when it compares two such paths.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative);
}

} // namespace

// The path is returned whether or not the file exists; ProfileString checks that itself.
QString QtPlatform::InstalledProfile() {
    return BesideProgram(QStringLiteral(QUILLET_PROFILE_FROM_BIN));
}

// The first profile that contains the entry decides, even when its value is empty, so a user can
// blank out an installed entry. The caller's fallback is used only when no profile has it and the
// help folder rule does not apply.
std::string QtPlatform::ProfileString(const std::string& section, const std::string& entry,
                                      const std::string& fallback) {
    const QString key = ToQt(section) + QLatin1Char('/') + ToQt(entry);
    // The user's own profile first, then the one installed with the program (in the
    // configuration folder of its prefix), then the system-wide one.
    QSettings user(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
    // With fallbacks on, the system-wide settings would answer through this object and so come
    // before the installed profile.
    user.setFallbacksEnabled(false);
    if (user.contains(key))
        return user.value(key).toString().toStdString();
    QStringList profiles{InstalledProfile()};
    // For most prefixes the two ways to the profile end at the same file: it is read once.
    const QString fullProfile = BesideProgram(QStringLiteral(QUILLET_FULL_PROFILE_FROM_BIN));
    if (fullProfile != profiles.front())
        profiles << fullProfile;
    for (const QString& path : profiles) {
        if (!QFileInfo::exists(path))
            continue;
        const QSettings installed(path, QSettings::IniFormat);
        if (installed.contains(key))
            return installed.value(key).toString().toStdString();
    }
    QSettings system(QSettings::IniFormat, QSettings::SystemScope, kOrganisation, kApplication);
    // Keeps the answer to this one file, without the organisation's general settings behind it.
    system.setFallbacksEnabled(false);
    if (system.contains(key))
        return system.value(key).toString().toStdString();
    // Without a profile the help folder is the one where the standard help command
    // finds the guide, so that Help > Contents shows what F1 shows.
    if (key == kHelpFolderKey) {
        // The folder is given only when the guide is really there; otherwise the caller's fallback
        // stands.
        const QFileInfo guide(DefaultHelpFile());
        if (guide.isFile())
            return guide.absolutePath().toStdString();
    }
    return fallback;
}

void QtPlatform::ShowHelpContents(Dialog& owner, const std::string& helpFile) {
    ApplyPendingTexts();
    QWidget* parent = WindowOf(owner);
    // The viewer then belongs to the window OwnerWindow finds, and it may have no parent at all.
    if (!parent)
        parent = OwnerWindow();
    // One viewer per window, shown beside it: it does not block the window.
    auto* viewer =
        parent ? parent->findChild<HelpViewer*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // A viewer with a parent is found again by later calls and is deleted along with that parent.
    // One without a parent has nobody to delete it, so it deletes itself when closed, and each
    // such call makes a new one.
    if (!viewer) {
        viewer = new HelpViewer(parent);
        if (!parent)
            viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->ShowFile(ToQt(helpFile));
    viewer->show();
    // This follows show() because the size of a window's frame is not reliably known before the
    // window is on the screen.
    KeepFrameOnScreen(viewer);
    viewer->raise();
    viewer->activateWindow();
}

QString QtPlatform::DefaultHelpFile() {
    const QString name = QStringLiteral(QUILLET_HELP_FILE_NAME);
    // Installed, the guide lies in the data folder; in the build tree, beside the program.
    const QString installed = BesideProgram(QStringLiteral(QUILLET_HELP_FROM_BIN "/") + name);
    const QString beside = BesideProgram(name);
    // The place beside the program is used only when the guide is there and not in the data
    // folder. If it is in neither, the installed path is returned, so callers can get the name of
    // a file that does not exist.
    if (!QFileInfo(installed).isFile() && QFileInfo(beside).isFile())
        return beside;
    return installed;
}

void QtPlatform::ApplicationHelp(Dialog& owner) {
    ShowHelpContents(owner, DefaultHelpFile().toStdString());
}

void QtPlatform::EditSetSelection(Dialog& dialog, int id, int anchor, int caret) {
    ProgramTarget<QWidget> control{WindowOf(dialog), id};
    if (auto* listing = qobject_cast<ListingView*>(control.widget)) {
        listing->SetSelection(anchor, caret);
    } else if (auto* line = qobject_cast<QLineEdit*>(control.widget)) {
        // QLineEdit takes a start and a length, and a negative length selects backwards: anchor 7
        // and caret 3 give start 7 and length -4, with the caret at 3. Equal positions just place
        // the caret and drop the selection.
        if (anchor == caret)
            line->setCursorPosition(caret);
        else
            line->setSelection(anchor, caret - anchor);
    }
}

void QtPlatform::EditScrollToLine(Dialog& dialog, int id, int line) {
    if (ProgramTarget<ListingView> listing{WindowOf(dialog), id})
        listing->ScrollToLine(line);
}

void QtPlatform::EditMarkLine(Dialog& dialog, int id, int line) {
    if (ProgramTarget<ListingView> listing{WindowOf(dialog), id})
        listing->MarkLine(line);
}

void QtPlatform::SetListingLines(Dialog& dialog, int id, std::shared_ptr<ListingLines> lines) {
    DialogWindow* window = WindowOf(dialog);
    if (ProgramTarget<ListingView> listing{window, id}) {
        // Within a handler the lines are shown once the handler returns.
        listing->SetLines(std::move(lines));
        if (!window->InHandler())
            listing->Apply();
    }
}

int QtPlatform::ListingCaretLine(Dialog& dialog, int id) {
    ProgramTarget<ListingView> listing{WindowOf(dialog), id};
    if (!listing)
        return 0;
    // Lines set earlier in the same handler may not be shown yet, and the caret goes back to the
    // start only when they are. Without this the answer could be a line number from the former
    // listing.
    listing->Apply();
    return listing->CaretPlace().line;
}

void QtPlatform::ListingSetCaretLine(Dialog& dialog, int id, int line) {
    if (ProgramTarget<ListingView> listing{WindowOf(dialog), id})
        listing->SetCaretPlace({line, 0});
}

void QtPlatform::SetFocus(Dialog& dialog, int id) {
    if (ProgramTarget<QWidget> control{WindowOf(dialog), id})
        control->setFocus(Qt::OtherFocusReason);
}

void QtPlatform::BeginWork(Dialog& owner, const std::string& text, bool canStop) {
    QWidget* window = WindowOf(owner);
    m_work.Begin(window ? window : OwnerWindow(), ToQt(text), canStop);
}

bool QtPlatform::WorkProgress(std::int64_t done, std::int64_t total) {
    return m_work.Progress(done, total);
}

void QtPlatform::EndWork() {
    m_work.End();
}

void QtPlatform::ShowSummary(Dialog& owner, const SummaryContent& content,
                             std::function<void(int list, int item)> activate) {
    DialogWindow* window = WindowOf(owner);
    if (window == nullptr)
        return;
    // The user's activation reaches the owner as its other user events do.
    auto deliver = [this, &owner, activate = std::move(activate)](int list, int item) {
        // The window is looked up anew at each activation, since the owner may have stopped
        // running after the summary was opened.
        DialogWindow* ownerWindow = WindowOf(owner);
        // Not while a dialog or a question stands over the owner.
        const QWidget* modal = QApplication::activeModalWidget();
        // The activation is dropped here, not put off as DeliverAside does with a result. The
        // owner may itself be the active modal widget, and that must not count as something
        // standing over it.
        if (ownerWindow == nullptr || Working() || (modal != nullptr && modal != ownerWindow))
            return;
        ownerWindow->Invoke([&] { activate(list, item); });
    };
    // There is one summary at a time: a call for another owner deletes the former window and makes
    // a new one. For the same owner the window is kept where the user has put it.
    if (m_summary.isNull() || m_summaryOwner != &owner) {
        delete m_summary.data();
        m_summary = new SummaryWindow(window, deliver);
        m_summaryOwner = &owner;
        // It opens beside the window, whose controls it leaves in view.
        m_summary->SetContent(content);
        PlaceBeside(m_summary, window, m_summary->NarrowestWidth());
    } else {
        // The kept window still holds the callback of the earlier call, so it is replaced along
        // with the content.
        m_summary->SetActivate(deliver);
    }
    m_summary->SetContent(content);
    m_summary->show();
    KeepFrameOnScreen(m_summary);
    m_summary->raise();
    m_summary->activateWindow();
}

// Does nothing when the summary is closed or belongs to another owner, so an update does not bring
// back a window the user has closed.
void QtPlatform::UpdateSummary(Dialog& owner, const SummaryContent& content) {
    if (IsSummaryOpen(owner))
        m_summary->SetContent(content);
}

bool QtPlatform::IsSummaryOpen(Dialog& owner) {
    // Existing is not enough, because a closed summary can remain as a hidden window that
    // ShowSummary shows again.
    return !m_summary.isNull() && m_summaryOwner == &owner && m_summary->isVisible();
}

// The work runs on a pool thread and must not touch widgets. What has to be done to the window
// belongs in the function it returns, which DeliverAside calls later.
void QtPlatform::RunAside(Dialog& owner, std::function<AsideResult()> work) {
    const Dialog* target = &owner;
    m_asidePool.start([this, target, work = std::move(work)] {
        // The result is shared so that the queued call and any later retries pass on the same one
        // without copying it.
        auto result = std::make_shared<AsideResult>(work());
        QMetaObject::invokeMethod(
            &m_asideEvents, [this, target, result] { DeliverAside(target, result); },
            Qt::QueuedConnection);
    });
}

void QtPlatform::DeliverAside(const Dialog* owner, std::shared_ptr<AsideResult> result) {
    DialogWindow* window = WindowOf(*owner);
    // The result is discarded when the owner no longer runs, or when the work returned an empty
    // function because there is nothing to do.
    if (window == nullptr || !*result)
        return;
    // Not inside a handler of the owner (a question it asks runs events), nor while a
    // dialog, a question or long work stands over it: a little later.
    const QWidget* modal = QApplication::activeModalWidget();
    if (window->InHandler() || Working() || (modal != nullptr && modal != window)) {
        // The check repeats every 50 milliseconds until the owner is free or has ended. Results
        // put off this way may arrive in another order than they were finished. The timer is tied
        // to m_asideEvents and does not fire once that is destroyed.
        QTimer::singleShot(50, &m_asideEvents,
                           [this, owner, result] { DeliverAside(owner, result); });
        return;
    }
    // Going through Invoke makes the result run as the owner's other handlers do.
    window->Invoke([&] { (*result)(); });
}

} // namespace quillet
