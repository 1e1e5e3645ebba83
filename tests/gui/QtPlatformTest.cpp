// The Qt platform's operations on real widgets: what reaches a dialog's routing table,
// and what the program reads back from the controls.

#include "GuiDriver.h"
#include "ListingSteps.h"

#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtPlatform.h"
#include "resources/GoToLineIds.h"
#include "resources/MainFormIds.h"
#include "resources/ParameterIds.h"
#include "resources/Resources.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTextBrowser>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace quillet {

namespace {

using gui::Click;
using gui::ClickRow;
using gui::Find;
using gui::ObjectName;

// Events as "id what" texts, so that a failed comparison shows them.
QString Describe(int id, Notification what) {
    static const char* const kNames[] = {"command", "selection", "edit", "focus"};
    return QStringLiteral("%1 %2").arg(id).arg(kNames[static_cast<int>(what)]);
}

// A dialog that records every event its template's controls and commands can send.
// Its body runs inside the modal loop; the run ends when the body returns.
class ProbeDialog : public Dialog {
public:
    ProbeDialog(Platform& platform, int templateId) : Dialog(platform, templateId) {
        std::vector<int> ids{kIdOk,
                             kIdCancel,
                             kCommandHelp,
                             ids::kEditCommand,
                             ids::kOpenDescription,
                             ids::kNewDescription,
                             ids::kFirstRecentSet,
                             ids::kTakeValueAndNext,
                             ids::kGoToValues,
                             ids::kCompleteAndRestart,
                             ids::kOpenCaretLine};
        for (const auto& control : FindDialogTemplate(templateId)->controls)
            ids.push_back(control.id);
        for (int id : ids)
            for (auto what : {Notification::Command, Notification::SelectionChanged,
                              Notification::EditChanged, Notification::FocusReceived})
                Route(id, what, [this, id, what] { Record(id, what); });
    }

    void OnInitDialog() override {
        QTimer::singleShot(0, [this] {
            if (body)
                body();
            EndDialog(kIdOk);
        });
    }

    void Record(int id, Notification what) {
        events << Describe(id, what);
        if (onEvent)
            onEvent(id, what);
        if (id == kIdCancel && what == Notification::Command && closeOnCancel)
            EndDialog(kIdCancel);
    }

    void OnCharTyped(int id, const std::string& character) override {
        typed << QStringLiteral("%1 %2").arg(id).arg(QString::fromStdString(character));
    }

    QString Take() { return std::exchange(events, QStringList()).join(", "); }
    QString TakeTyped() { return std::exchange(typed, QStringList()).join(", "); }

    std::function<void()> body;
    std::function<void(int, Notification)> onEvent;
    QStringList events;
    QStringList typed;
    bool closeOnCancel = false;
};

} // namespace

class QtPlatformTest : public QObject {
    Q_OBJECT

private:
    QtPlatform m_platform;
    gui::ThrowawaySettings m_settings;

    // Runs body inside a modal run of a probe of the template.
    void Run(ProbeDialog& probe, std::function<void(DialogWindow&)> body) {
        gui::Watchdog watchdog;
        probe.body = [&] {
            DialogWindow* window = m_platform.WindowOf(probe);
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // The first control in tab order has taken the focus; the test's own
            // events come after.
            QVERIFY(QTest::qWaitForWindowActive(window));
            QCoreApplication::processEvents();
            probe.Take();
            body(*window);
        };
        m_platform.RunModal(probe);
        gui::CheckNoModalPending();
        QVERIFY(!watchdog.Fired());
    }

private slots:
    void programChangesReachNoHandler() {
        ProbeDialog probe(m_platform, kMainFormTemplate);
        Run(probe, [&](DialogWindow& window) {
            auto* names = Find<QListWidget>(&window, ids::kNameList);
            for (const char* name : {"00    Colour", "01    Size", "02    Weight"})
                m_platform.ListAdd(probe, ids::kNameList, name);
            m_platform.ListSelect(probe, ids::kNameList, 1);
            m_platform.ListDelete(probe, ids::kNameList, 1); // the selected entry
            m_platform.ListSelect(probe, ids::kNameList, 0);
            m_platform.ListReset(probe, ids::kNameList);
            m_platform.SetChecked(probe, ids::kTraining, true);
            m_platform.SetChecked(probe, ids::kTraining, false);
            m_platform.SetText(probe, ids::kListing, "1)   00a,\r\n");
            m_platform.Show(probe, ids::kListing, false);
            m_platform.Show(probe, ids::kListing, true);
            QCOMPARE(probe.Take(), QString());

            // The user's own selection and click do reach it, the box already toggled.
            m_platform.ListAdd(probe, ids::kNameList, "00    Colour");
            m_platform.ListAdd(probe, ids::kNameList, "01    Size");
            bool checkedWhenReported = false;
            probe.onEvent = [&](int id, Notification) {
                if (id == ids::kTraining)
                    checkedWhenReported = m_platform.IsChecked(probe, ids::kTraining);
            };
            ClickRow(names, 1);
            QCOMPARE(m_platform.ListSelection(probe, ids::kNameList), 1);
            Click(Find(&window, ids::kTraining));
            QVERIFY(checkedWhenReported);
            // The name list has had the focus since the window opened.
            QCOMPARE(probe.Take(), QString("1001 selection, 1002 command"));
        });
    }

    void editsAndRadioButtons() {
        ProbeDialog probe(m_platform, kNewParameterTemplate);
        Run(probe, [&](DialogWindow& window) {
            auto* name = Find<QLineEdit>(&window, parameter_ids::kName);
            QTest::keyClicks(name, "ab");
            QCOMPARE(probe.Take(), QString("1006 edit, 1006 edit"));
            QCOMPARE(m_platform.Text(probe, parameter_ids::kName), std::string("ab"));

            // Putting back the text the field holds keeps the caret where the user has it.
            name->setCursorPosition(1);
            m_platform.SetText(probe, parameter_ids::kName, "ab");
            QCOMPARE(name->cursorPosition(), 1);
            m_platform.SetText(probe, parameter_ids::kName, "Temperature");
            QCOMPARE(name->text(), QStringLiteral("Temperature"));
            m_platform.LimitText(probe, parameter_ids::kName, 12);
            name->end(false);
            QTest::keyClicks(name, "xyz");
            QCOMPARE(name->text(), QStringLiteral("Temperaturex"));
            probe.Take();

            // One run of radio buttons: a click checks one and clears the other; the
            // program may clear both.
            Click(Find(&window, parameter_ids::kYesNo));
            Click(Find(&window, parameter_ids::kRange));
            QCOMPARE(probe.Take(), QString("1007 focus, 1007 command, 1008 focus, 1008 command"));
            QVERIFY(!m_platform.IsChecked(probe, parameter_ids::kYesNo));
            QVERIFY(m_platform.IsChecked(probe, parameter_ids::kRange));
            m_platform.SetChecked(probe, parameter_ids::kRange, false);
            QVERIFY(!m_platform.IsChecked(probe, parameter_ids::kYesNo) &&
                    !m_platform.IsChecked(probe, parameter_ids::kRange));
            m_platform.SetChecked(probe, parameter_ids::kYesNo, true);
            QVERIFY(m_platform.IsChecked(probe, parameter_ids::kYesNo));
            QCOMPARE(probe.Take(), QString());

            m_platform.Show(probe, parameter_ids::kSubrangesLabel, false);
            QVERIFY(!m_platform.IsShown(probe, parameter_ids::kSubrangesLabel));
            QVERIFY(Find(&window, parameter_ids::kSubrangesLabel)->isHidden());
        });
    }

    // Tab goes through every window in reading order and back with Shift+Tab; a radio
    // group is one stop, its checked button, and the arrows move and choose within it.
    // Every button and menu shows a letter of its own.
    void tabOrderAndMnemonics() {
        const struct {
            int templateId;
            const char* order;
        } windows[] = {
            {kMainFormTemplate, "1001 1004 1011 1016 1017 1010 1012 1014 1013 1007 1015 1002 "
                                "1018 1005 1008 1009 1033 2"},
            {kNewParameterTemplate, "1006 1007 1009 1010 1011 1 2"},
            {kParameterEditTemplate, "1006 1007 1009 1010 1011 1 2"},
            {kGoToLineTemplate, "1001 1 2"},
            {kAboutBoxTemplate, "1"},
        };
        for (const auto& window : windows) {
            ProbeDialog probe(m_platform, window.templateId);
            Run(probe, [&](DialogWindow& dialog) {
                auto stops = [&dialog](Qt::KeyboardModifiers modifiers) {
                    QStringList seen;
                    for (int i = 0; i < 40; ++i) {
                        QWidget* focus = dialog.focusWidget();
                        const QString id = focus ? focus->objectName().mid(3) : QString();
                        if (seen.contains(id))
                            break;
                        seen << id;
                        QTest::keyClick(focus, Qt::Key_Tab, modifiers);
                    }
                    return seen;
                };
                const QString where = QStringLiteral("dialog %1").arg(window.templateId);
                const QStringList forward = stops(Qt::NoModifier);
                QCOMPARE(forward.join(' ') + " in " + where, window.order + (" in " + where));
                QStringList backward = stops(Qt::ShiftModifier);
                std::rotate(backward.begin(), backward.begin() + 1, backward.end());
                std::reverse(backward.begin(), backward.end());
                QCOMPARE(backward, forward);

                QMap<QChar, QString> letters;
                auto take = [&](const QString& text) {
                    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
                    QVERIFY2(!mnemonic.isEmpty(), qPrintable(where + ": no letter on " + text));
                    const QChar letter = QChar(mnemonic[0].key()).toLower();
                    QVERIFY2(!letters.contains(letter),
                             qPrintable(QStringLiteral("%1: %2 and %3 share %4")
                                            .arg(where, letters.value(letter), text, letter)));
                    letters[letter] = text;
                };
                for (auto* button :
                     dialog.Client()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
                    take(button->text());
                if (auto* menuBar = dialog.findChild<QMenuBar*>())
                    for (QAction* popup : menuBar->actions())
                        take(popup->text());
            });
        }

        // The group's stop follows its checked button; the arrows choose as they move.
        ProbeDialog probe(m_platform, kMainFormTemplate);
        Run(probe, [&](DialogWindow& window) {
            auto* positive = Find<QRadioButton>(&window, ids::kPositive);
            auto* negative = Find<QRadioButton>(&window, ids::kNegative);
            positive->setFocus(Qt::TabFocusReason);
            QVERIFY(QTest::qWaitFor([&] { return positive->hasFocus(); }));
            probe.Take();
            QTest::keyClick(positive, Qt::Key_Down);
            QVERIFY(negative->hasFocus() && negative->isChecked() && !positive->isChecked());
            QCOMPARE(probe.Take(), QString("1019 focus, 1019 command"));
            QTest::keyClick(negative, Qt::Key_Up);
            QVERIFY(positive->hasFocus() && positive->isChecked());
            probe.Take();
            QTest::keyClick(positive, Qt::Key_Down);
            QTest::keyClick(negative, Qt::Key_Tab);
            QCOMPARE(window.focusWidget()->objectName(), ObjectName(ids::kAdd));
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(window.focusWidget(), negative);
        });
    }

    void sortedListBox() {
        ProbeDialog probe(m_platform, kMainFormTemplate);
        Run(probe, [&](DialogWindow& window) {
            auto* list = Find<QListWidget>(&window, ids::kDescriptionList);
            for (const char* entry : {"POSITIVE", "02j", "00a", "01B"})
                m_platform.ListAdd(probe, ids::kDescriptionList, entry);
            QCOMPARE(gui::Rows(list).join(", "), QString("00a, 01B, 02j, POSITIVE"));
            QCOMPARE(m_platform.ListFindPrefix(probe, ids::kDescriptionList, -1, "pos"), 3);
            QCOMPARE(m_platform.ListFindPrefix(probe, ids::kDescriptionList, -1, "03"), -1);
            // Inserting keeps the given place, even in a sorted list.
            QCOMPARE(m_platform.ListInsert(probe, ids::kDescriptionList, 1, "01c"), 1);
            QCOMPARE(m_platform.ListText(probe, ids::kDescriptionList, 1), std::string("01c"));
            QCOMPARE(m_platform.ListInsert(probe, ids::kDescriptionList, 9, "x"), -1);
            m_platform.ListDelete(probe, ids::kDescriptionList, 0);
            QCOMPARE(gui::Rows(list).join(", "), QString("01c, 01B, 02j, POSITIVE"));
            QCOMPARE(m_platform.ListCount(probe, ids::kDescriptionList), 4);
            m_platform.ListSelect(probe, ids::kDescriptionList, 2);
            QCOMPARE(m_platform.ListSelection(probe, ids::kDescriptionList), 2);
            m_platform.ListSelect(probe, ids::kDescriptionList, 4);
            QCOMPARE(m_platform.ListSelection(probe, ids::kDescriptionList), -1);
            QVERIFY(list->selectedItems().isEmpty());

            // Deleting the selected entry leaves none selected, and deleting the entry
            // that has the keyboard's current mark (as tabbing into the list gives it)
            // selects none either.
            m_platform.ListSelect(probe, ids::kDescriptionList, 1);
            m_platform.ListDelete(probe, ids::kDescriptionList, 1);
            QCOMPARE(m_platform.ListSelection(probe, ids::kDescriptionList), -1);
            list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
            m_platform.ListDelete(probe, ids::kDescriptionList, 0);
            QCOMPARE(m_platform.ListSelection(probe, ids::kDescriptionList), -1);
            QCOMPARE(probe.Take(), QString());
        });
    }

    void listingLinesAndFocus() {
        ProbeDialog probe(m_platform, kMainFormTemplate);
        Run(probe, [&](DialogWindow& window) {
            auto* listing = Find<ListingView>(&window, ids::kListing);
            const std::string line = "1)   00a,01b,  POSITIVE\r\n";
            const std::string text = line + line + line;
            m_platform.SetText(probe, ids::kListing, text);
            QCOMPARE(listing->LineCount(), 4);
            QCOMPARE(m_platform.Text(probe, ids::kListing), text);

            listing->setFocus();
            QVERIFY(QTest::qWaitFor([&] { return listing->hasFocus(); }));
            QCOMPARE(probe.Take(), QString("1033 focus"));

            // Down moves the caret a line; positions count "\r\n" as two characters and
            // one break. The line after the last record is line 3.
            const int lineLength = static_cast<int>(line.size());
            for (int expectedLine : {1, 2, 3}) {
                QTest::keyClick(listing, Qt::Key_Down);
                const int start = m_platform.EditSelectionStart(probe, ids::kListing);
                QCOMPARE(start, expectedLine * lineLength);
                QCOMPARE(m_platform.EditLineFromChar(probe, ids::kListing, start), expectedLine);
            }
            QCOMPARE(m_platform.EditLineFromChar(probe, ids::kListing, -1), 3);
            // The "\n" of a break still belongs to the line it ends.
            QCOMPARE(m_platform.EditLineFromChar(probe, ids::kListing, lineLength - 1), 0);

            // A click into line 1, after the focus went elsewhere, reports the focus again.
            Find(&window, ids::kNameList)->setFocus();
            probe.Take();
            gui::ClickAt(listing, lineLength, QPoint(40, 0));
            QCOMPARE(m_platform.EditLineFromChar(
                         probe, ids::kListing, m_platform.EditSelectionStart(probe, ids::kListing)),
                     1);
            QCOMPARE(probe.Take(), QString("1033 focus"));

            // Lines handed over by the program: the caret goes by line, and a line past
            // the last puts it on the last.
            m_platform.SetListingLines(probe, ids::kListing, std::make_shared<TextLines>(text));
            QCOMPARE(listing->LineCount(), 4);
            QCOMPARE(m_platform.ListingCaretLine(probe, ids::kListing), 0);
            m_platform.ListingSetCaretLine(probe, ids::kListing, 2);
            QCOMPARE(m_platform.ListingCaretLine(probe, ids::kListing), 2);
            QCOMPARE(m_platform.EditSelectionStart(probe, ids::kListing), 2 * lineLength);
            m_platform.ListingSetCaretLine(probe, ids::kListing, 9);
            QCOMPARE(m_platform.ListingCaretLine(probe, ids::kListing), 3);
            QCOMPARE(probe.Take(), QString());

            // The program setting the text puts the caret back at the start.
            m_platform.SetText(probe, ids::kListing, " ");
            QCOMPARE(m_platform.EditSelectionStart(probe, ids::kListing), 0);
            QCOMPARE(probe.Take(), QString());
        });
    }

    void keysAndCloseBox() {
        ProbeDialog probe(m_platform, kMainFormTemplate);
        Run(probe, [&](DialogWindow& window) {
            // No key closes the main window: Return is the command of the control it is
            // pressed in, never command 1. In the listing it opens the caret's line, in
            // the name list it goes to the values, in the value list it takes the value,
            // in the description list it does nothing; Escape does nothing anywhere.
            const struct {
                int list;
                const char* events;
            } lists[] = {{ids::kListing, "32853 command, 32853 command"},
                         {ids::kNameList, "32851 command, 32851 command"},
                         {ids::kValueList, "32850 command, 32850 command"},
                         {ids::kDescriptionList, ""}};
            for (const auto& list : lists) {
                QWidget* widget = Find(&window, list.list);
                widget->setFocus();
                QVERIFY(QTest::qWaitFor([&] { return widget->hasFocus(); }));
                probe.Take();
                QTest::keyClick(widget, Qt::Key_Return);
                QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
                QTest::keyClick(widget, Qt::Key_Escape);
                QCOMPARE(probe.Take(), QString(list.events));
            }
            // Return on a check box is its click, as Space is.
            auto* training = Find<QAbstractButton>(&window, ids::kTraining);
            training->setFocus();
            QTest::keyClick(training, Qt::Key_Return);
            QTest::keyClick(training, Qt::Key_Escape);
            QVERIFY(training->isChecked());
            QCOMPARE(probe.Take(), QString("1002 command"));
            QWidget* names = Find(&window, ids::kNameList);
            names->setFocus();
            QVERIFY(QTest::qWaitFor([&] { return names->hasFocus(); }));
            probe.Take();
            QTest::keyClick(names, Qt::Key_F1);
            QTest::keyClick(names, Qt::Key_F2);
            // Enter on a push button is that button's command.
            QWidget* closeForm = Find(&window, ids::kCloseForm);
            closeForm->setFocus();
            QTest::keyClick(closeForm, Qt::Key_Return);
            // The close box asks the dialog, which stays open when it does not end.
            window.close();
            QVERIFY(window.isVisible());
            QCOMPARE(probe.Take(), QString("57670 command, 1006 command, 2 command, 2 command"));
            // Menu items are commands too.
            Find<QAction>(&window, CommandObjectName(ids::kOpenDescription))->trigger();
            QCOMPARE(probe.Take(), QString("57601 command"));

            // Shortcuts of the menu and of the window, mnemonics of the menu bar and of
            // the controls; the texts the program reads keep no mark.
            QCOMPARE(m_platform.Text(probe, ids::kValueSelected), std::string("Value Selected"));
            QCOMPARE(Find<QAbstractButton>(&window, ids::kValueSelected)->text(),
                     QStringLiteral("&Value Selected"));
            m_platform.SetText(probe, ids::kValueSelected, "Value Selected");
            QCOMPARE(Find<QAbstractButton>(&window, ids::kValueSelected)->text(),
                     QStringLiteral("&Value Selected"));
            QTest::keyClick(names, Qt::Key_O, Qt::ControlModifier);
            QTest::keyClick(names, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(names, Qt::Key_Q, Qt::ControlModifier);
            QCOMPARE(probe.Take(), QString("57601 command, 32773 command, 1 command"));
            // A mnemonic presses its button at once, before the next key is taken, and
            // the focus stays where the user works.
            names->setFocus();
            probe.Take();
            QTest::keyClick(names, Qt::Key_V, Qt::AltModifier);
            QTest::keyClick(names, Qt::Key_G, Qt::AltModifier);
            QTest::keyClick(names, Qt::Key_P, Qt::AltModifier);
            QTest::keyClick(names, Qt::Key_Return, Qt::ControlModifier);
            QCOMPARE(probe.Take(),
                     QString("1016 command, 1002 command, 1018 command, 32852 command"));
            QVERIFY(!training->isChecked());
            QVERIFY(Find<QAbstractButton>(&window, ids::kPositive)->isChecked());
            QVERIFY(names->hasFocus());
            // The letter of a hidden button does nothing, as no click could.
            m_platform.Show(probe, ids::kComplete, false);
            QTest::keyClick(names, Qt::Key_O, Qt::AltModifier);
            QCOMPARE(probe.Take(), QString());
            m_platform.Show(probe, ids::kComplete, true);
            QTest::keyClick(names, Qt::Key_O, Qt::AltModifier);
            QCOMPARE(probe.Take(), QString("1017 command"));
            // A character typed into a list goes to the dialog, in order and one by one;
            // Space and keys with Ctrl do not.
            for (int list : {ids::kNameList, ids::kValueList}) {
                QTest::keyClicks(Find(&window, list), "0j!T ");
                QCOMPARE(probe.TakeTyped(), QString("%1 0, %1 j, %1 !, %1 T").arg(list));
            }
            auto* menuBar = Find<QMenuBar>(&window, MenuObjectName(kMainMenu));
            QStringList titles;
            for (QAction* popup : menuBar->actions())
                titles << popup->text();
            QCOMPARE(titles.first(), QStringLiteral("&File"));
            QCOMPARE(titles.last(), QStringLiteral("&Help"));
            QCOMPARE(Find<QAction>(&window, CommandObjectName(ids::kNewDescription))->shortcut(),
                     QKeySequence(Qt::CTRL | Qt::Key_N));
        });

        // When the dialog ends on command 2, the close box closes it.
        ProbeDialog closing(m_platform, kAboutBoxTemplate);
        closing.closeOnCancel = true;
        bool closed = false;
        closing.body = [&] {
            m_platform.WindowOf(closing)->close();
            closed = !m_platform.WindowOf(closing)->isVisible();
        };
        QCOMPARE(m_platform.RunModal(closing), kIdCancel);
        QVERIFY(closed);

        // In a dialog box Enter is still OK and Escape Cancel.
        ProbeDialog box(m_platform, kGoToLineTemplate);
        Run(box, [&](DialogWindow& window) {
            QWidget* field = Find(&window, go_to_line_ids::kLineField);
            field->setFocus();
            QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
            box.Take();
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Escape);
            QCOMPARE(box.Take(), QString("1 command, 2 command"));
        });
    }

    void recentSets() {
        m_settings.Clear();
        QCOMPARE(m_platform.RecentSets(), std::vector<std::string>{});
        const std::vector<std::string> sets{"/data/a&b.dsc", "/data/with, comma.dsc"};
        m_platform.StoreRecentSets(sets);
        QCOMPARE(m_platform.RecentSets(), sets);
        QVERIFY(QFileInfo::exists(m_settings.UserFolder() + "/quillet/quillet.ini"));

        ProbeDialog probe(m_platform, kMainFormTemplate);
        Run(probe, [&](DialogWindow& window) {
            QMenu* file =
                Find<QMenuBar>(&window, MenuObjectName(kMainMenu))->actions().first()->menu();
            auto* first = Find<QAction>(&window, CommandObjectName(ids::kFirstRecentSet));
            QVERIFY(!first->isVisible());
            // Without a set to offer, the File menu ends with Exit: no separator shows.
            file->popup(window.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(file));
            QAction* separator = file->actions().at(file->actions().indexOf(first) - 1);
            QVERIFY(separator->isSeparator());
            QVERIFY(file->actionGeometry(separator).isEmpty());
            file->hide();

            m_platform.SetMenuItem(probe, ids::kFirstRecentSet, "1 /data/a&b.dsc", true);
            m_platform.ShowMenuItem(probe, ids::kFirstRecentSet, true);
            QVERIFY(first->isVisible());
            QCOMPARE(first->text(), QStringLiteral("&1 /data/a&&b.dsc"));
            file->popup(window.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(file));
            QVERIFY(!file->actionGeometry(separator).isEmpty());
            // The item's number chooses it from the open menu (the focus comes back to the
            // window's control as the menu closes).
            QTest::keyClick(file, '1');
            QVERIFY(probe.Take().split(", ").contains("32790 command"));
            m_platform.ShowMenuItem(probe, ids::kFirstRecentSet, false);
            QVERIFY(!first->isVisible());
        });
        m_settings.Clear();
    }

    void messageBoxes() {
        ProbeDialog probe(m_platform, kAboutBoxTemplate);
        Run(probe, [&](DialogWindow&) {
            gui::OnNextModal("messageBox", [](QWidget* window) {
                auto* box = qobject_cast<QMessageBox*>(window);
                QCOMPARE(box->windowTitle(), QStringLiteral("gui_QtPlatformTest"));
                QCOMPARE(box->icon(), QMessageBox::Warning);
                QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
                Click(box->button(QMessageBox::Cancel));
            });
            QCOMPARE(m_platform.MessageBox("Delete?", Buttons::OkCancel), Answer::Cancel);

            gui::AnswerMessage(QMessageBox::Ok, "Nothing selected.");
            QCOMPARE(m_platform.MessageBox("Nothing selected.", Buttons::Ok), Answer::Ok);

            // Closing a question any other way than by OK is no consent.
            gui::OnNextModal("messageBox",
                             [](QWidget* window) { qobject_cast<QDialog*>(window)->reject(); });
            QCOMPARE(m_platform.MessageBox("Delete?", Buttons::OkCancel), Answer::Cancel);

            // A scripted answer is used once, without a window.
            m_platform.SetNextAnswer(Answer::Cancel);
            QCOMPARE(m_platform.MessageBox("Scripted", Buttons::OkCancel), Answer::Cancel);
            QCOMPARE(m_platform.LastMessage(), QStringLiteral("Scripted"));
        });
    }

    // Work aside runs on another thread while the window takes events; its result comes
    // back on the window's thread, and not while a question stands over the window.
    void workAsideComesBackBetweenEvents() {
        ProbeDialog probe(m_platform, kAboutBoxTemplate);
        Run(probe, [&](DialogWindow&) {
            QThread* const windowThread = QThread::currentThread();
            std::atomic<bool> release{false};
            std::atomic<QThread*> workThread{nullptr};
            QThread* backOn = nullptr;
            m_platform.RunAside(probe, [&]() -> Platform::AsideResult {
                workThread = QThread::currentThread();
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return [&] { backOn = QThread::currentThread(); };
            });
            bool ticked = false;
            QTimer::singleShot(10, [&] { ticked = true; });
            QTRY_VERIFY(ticked);
            QVERIFY(workThread != nullptr);
            QVERIFY(workThread != windowThread);

            gui::OnNextModal("messageBox", [&](QWidget* box) {
                release = true;
                QTest::qWait(200);
                QVERIFY(backOn == nullptr);
                Click(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok));
            });
            m_platform.MessageBox("Wait.", Buttons::Ok);
            QTRY_VERIFY(backOn != nullptr);
            QCOMPARE(backOn, windowThread);
        });
    }

    void fileDialogs() {
        QTemporaryDir folder;
        const QString sets = QDir(folder.path()).canonicalPath();
        QFile(sets + "/run1").open(QIODevice::WriteOnly);
        QFile(sets + "/old.dsc").open(QIODevice::WriteOnly);
        QDir::setCurrent(sets);
        FileDialogOptions options;
        options.title = "Select file with description of parameters";
        options.filters = {{"Description Files(*.dsc)", "*.dsc"}, {"All files(*.*)", "*.*"}};

        ProbeDialog probe(m_platform, kAboutBoxTemplate);
        Run(probe, [&](DialogWindow&) {
            const QString elsewhere = sets + "/elsewhere";
            QDir().mkpath(elsewhere);
            QDir::setCurrent(sets);
            // The open dialog takes a name that does not exist yet.
            gui::OnNextModal("fileDialog", [&](QWidget* window) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                QCOMPARE(dialog->windowTitle(), QString::fromStdString(options.title));
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
                auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                QCOMPARE(types->itemText(0), QStringLiteral("Description Files(*.dsc)"));
                QCOMPARE(types->itemText(1), QStringLiteral("All files(*.*)"));
                // Every file shows under "All files(*.*)", one without a dot too.
                dialog->selectNameFilter(dialog->nameFilters().at(1));
                auto* view = dialog->findChild<QAbstractItemView*>("listView");
                auto shown = [view] {
                    QStringList names;
                    const QModelIndex root = view->rootIndex();
                    for (int row = 0; row < view->model()->rowCount(root); ++row)
                        names << view->model()->index(row, 0, root).data().toString();
                    return names;
                };
                QVERIFY(QTest::qWaitFor([&] { return shown().contains("run1"); }));
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                name->setText("elsewhere/new.dsc");
                QTest::keyClick(name, Qt::Key_Return);
            });
            FileChoice choice = m_platform.ChooseFile(probe, options);
            QVERIFY(choice.confirmed);
            QCOMPARE(QString::fromStdString(choice.path), elsewhere + "/new.dsc");
            QCOMPARE(choice.fileName, std::string("new.dsc"));
            QVERIFY(!QFile::exists(elsewhere + "/new.dsc"));
            QCOMPARE(QDir::currentPath(), elsewhere);

            // The save dialog asks before an existing file would be replaced.
            options.save = true;
            gui::OnNextModal("fileDialog", [&](QWidget* window) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                bool asked = false;
                QTimer::singleShot(0, [&] {
                    QVERIFY(QTest::qWaitFor([] {
                        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                        return box && box->isVisible();
                    }));
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    asked = true;
                    Click(box->button(QMessageBox::Yes));
                });
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                name->setText(sets + "/old.dsc");
                QTest::keyClick(name, Qt::Key_Return);
                QVERIFY(QTest::qWaitFor([&] { return asked; }));
            });
            choice = m_platform.ChooseFile(probe, options);
            QVERIFY(choice.confirmed);
            QCOMPARE(QString::fromStdString(choice.path), sets + "/old.dsc");
            QCOMPARE(QDir::currentPath(), sets);

            gui::OnNextModal("fileDialog",
                             [](QWidget* window) { qobject_cast<QDialog*>(window)->reject(); });
            QVERIFY(!m_platform.ChooseFile(probe, options).confirmed);

            // The scripted name stands for the user's choice, the empty one for Cancel.
            m_platform.SetNextFileName(elsewhere + "/scripted.dsc");
            choice = m_platform.ChooseFile(probe, options);
            QVERIFY(choice.confirmed);
            QCOMPARE(choice.fileName, std::string("scripted.dsc"));
            QCOMPARE(QDir::currentPath(), elsewhere);
            m_platform.SetNextFileName(QString());
            QVERIFY(!m_platform.ChooseFile(probe, options).confirmed);
        });
    }

    void profile() {
        m_settings.Clear();
        QFile::remove(QtPlatform::InstalledProfile());
        // Without a profile the help folder is where F1 finds the guide: in the build
        // tree, beside the program.
        const QString guide = QtPlatform::DefaultHelpFile();
        QCOMPARE(guide, QCoreApplication::applicationDirPath() + "/QUILLETHELPFILE.HLP");
        QCOMPARE(m_platform.ProfileString("InstallSettings", "InstallPath", "none"),
                 QCoreApplication::applicationDirPath().toStdString());
        QCOMPARE(m_platform.ProfileString("InstallSettings", "Other", "none"), std::string("none"));
        m_settings.Write("InstallSettings/InstallPath", "/opt/system/share/quillet", true);
        QCOMPARE(m_platform.ProfileString("InstallSettings", "InstallPath", ""),
                 std::string("/opt/system/share/quillet"));
        // The profile installed beside the program comes before the system-wide one.
        const QString installed = QtPlatform::InstalledProfile();
        QVERIFY(QDir().mkpath(QFileInfo(installed).absolutePath()));
        {
            QSettings beside(installed, QSettings::IniFormat);
            beside.setValue("InstallSettings/InstallPath", "/opt/quillet/share/quillet");
        }
        QCOMPARE(m_platform.ProfileString("InstallSettings", "InstallPath", ""),
                 std::string("/opt/quillet/share/quillet"));
        // The user's own profile comes first.
        m_settings.Write("InstallSettings/InstallPath", "/home/me/quillet");
        QCOMPARE(m_platform.ProfileString("InstallSettings", "InstallPath", ""),
                 std::string("/home/me/quillet"));
        QCOMPARE(m_platform.ProfileString("InstallSettings", "Other", "x"), std::string("x"));
        m_settings.Clear();
        QVERIFY(QFile::remove(installed));
    }

    void helpViewer() {
        QTemporaryDir folder;
        const QString help = folder.filePath("QUILLETHELPFILE.HLP");
        QFile file(help);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body><h1>Defining parameters</h1></body></html>");
        file.close();

        ProbeDialog probe(m_platform, kAboutBoxTemplate);
        Run(probe, [&](DialogWindow& window) {
            auto viewerText = [&] {
                auto* viewer = window.findChild<QDialog*>("helpViewer");
                return viewer && viewer->isVisible()
                           ? viewer->findChild<QTextBrowser*>("helpText")->toPlainText()
                           : QString();
            };
            m_platform.ShowHelpContents(probe, help.toStdString());
            QCOMPARE(viewerText(), QStringLiteral("Defining parameters"));
            m_platform.ShowHelpContents(probe, "/QUILLETHELPFILE.HLP");
            QVERIFY2(viewerText().contains("could not be found"), qPrintable(viewerText()));
            QCOMPARE(window.findChildren<QDialog*>("helpViewer").size(), 1);
            // The standard help command shows the program's own guide.
            m_platform.ApplicationHelp(probe);
            QVERIFY(viewerText().startsWith("Quillet user guide"));
        });
    }
};

} // namespace quillet

QTEST_MAIN(quillet::QtPlatformTest)
#include "QtPlatformTest.moc"
