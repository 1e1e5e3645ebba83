#pragma once

#include "platform/Platform.h"
#include "platform/qt/SummaryWindow.h"
#include "platform/qt/WorkIndicator.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <map>
#include <optional>

class QWidget;

namespace quillet {

class DialogWindow;

// The desktop platform on Qt Widgets: every modal run is a QDialog built from the
// dialog's template, message boxes and file dialogs are Qt's, the profile is an INI
// file read through QSettings.
class QtPlatform : public Platform {
public:
    QtPlatform();
    // Waits for work still running aside: it holds nothing of the windows.
    ~QtPlatform() override;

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
    // Close, minimize and restore act on the window; Qt handles every other window
    // command itself, so the rest need nothing here.
    void DefaultSystemCommand(Dialog& dialog, unsigned command, long argument) override;
    void SetMenuItem(Dialog& dialog, int command, const std::string& text, bool enabled) override;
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
    // The user's profile, the installed one, the system-wide one; without any, the
    // help folder is that of DefaultHelpFile.
    std::string ProfileString(const std::string& section, const std::string& entry,
                              const std::string& fallback) override;
    void ShowHelpContents(Dialog& owner, const std::string& helpFile) override;
    void ApplicationHelp(Dialog& owner) override;

    void BeginWork(Dialog& owner, const std::string& text, bool canStop) override;
    bool WorkProgress(std::int64_t done, std::int64_t total) override;
    void EndWork() override;
    // The work runs on a thread of a pool of the platform's own; its result comes back
    // through the user interface thread's event queue.
    void RunAside(Dialog& owner, std::function<AsideResult()> work) override;
    // Kept in the user's profile (QSettings), section RecentSets.
    std::vector<std::string> RecentSets() override;
    void StoreRecentSets(const std::vector<std::string>& paths) override;

    // SummaryView
    void ShowSummary(Dialog& owner, const SummaryContent& content,
                     std::function<void(int list, int item)> activate) override;
    void UpdateSummary(Dialog& owner, const SummaryContent& content) override;
    bool IsSummaryOpen(Dialog& owner) override;
    // The set summary window while it is open, else nullptr.
    SummaryWindow* Summary() const { return m_summary.data(); }

    // The size and place a window that the user may resize had when it last closed, as
    // QWidget::saveGeometry gives them (empty when it never closed), in the user's
    // settings.
    QByteArray WindowPlace(int templateId) const;
    void StoreWindowPlace(int templateId, const QByteArray& place);

    // True while a command's long work runs: the windows take no user input then.
    bool Working() const { return m_work.Active(); }
    // How long work runs before the busy cursor and before the progress window show, in
    // milliseconds. Use only for testing.
    void SetWorkDelays(int busy, int progress) { m_work.SetDelays(busy, progress); }

    // The window of a dialog while it runs, else nullptr.
    DialogWindow* WindowOf(const Dialog& dialog) const;

    // Sets the answer of the next message box, which is then not shown. Use only for
    // testing.
    void SetNextAnswer(Answer answer) { m_nextAnswer = answer; }
    // Sets the result of the next file dialog, which is then not shown: a path confirms
    // it, an empty text cancels it. Use only for testing.
    void SetNextFileName(const QString& path) { m_nextFileName = path; }
    // The text of the last message box, shown or answered in advance.
    const QString& LastMessage() const { return m_lastMessage; }

    // The caption of message boxes: the program file's name without its extension.
    static QString ProgramCaption();
    // The help file of the standard help command, found from the program's folder: the
    // installed one in the data folder, else the build tree's copy beside the program.
    static QString DefaultHelpFile();
    // The profile that installing the program writes into its prefix's configuration
    // folder (an installation under /usr writes the system-wide one instead).
    static QString InstalledProfile();

private:
    // The window to own a new modal window: the topmost modal one, else the main one.
    QWidget* OwnerWindow() const;
    // Shows the latest texts of every window before a nested modal loop runs.
    void ApplyPendingTexts();
    // Runs the result of work done aside on its owner once the owner takes events.
    void DeliverAside(const Dialog* owner, std::shared_ptr<AsideResult> result);

    std::map<const Dialog*, DialogWindow*> m_windows;
    const Dialog* m_mainDialog = nullptr;
    std::optional<Answer> m_nextAnswer;
    std::optional<QString> m_nextFileName;
    QString m_lastMessage;
    WorkIndicator m_work;
    QPointer<SummaryWindow> m_summary;
    const Dialog* m_summaryOwner = nullptr;
    // Results of work done aside arrive as events of this object; the pool, destroyed
    // first, waits for its work.
    QObject m_asideEvents;
    QThreadPool m_asidePool;
};

} // namespace quillet
