// The real program on the Qt platform, driven through its widgets: the typical road
// from opening a description set to a stored description, the controls of each mode,
// the window chrome, and captions that fit at every font size.

#include "GuiDriver.h"
#include "ListingSteps.h"

#include "platform/qt/ApplicationIcon.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/ScreenPlace.h"
#include "resources/MainFormIds.h"
#include "resources/ParameterIds.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QWindow>

#include <cstring>

namespace quillet {

using namespace std::chrono_literals;
using gui::AnswerMessage;
using gui::Click;
using gui::ClickRow;
using gui::Control;
using gui::Find;
using gui::List;
using gui::ObjectName;
using gui::OnNextModal;
using gui::Rows;

namespace {

// The controls that the modes show and hide, in the order they are reported.
const int kModeControls[] = {ids::kAdd,
                             ids::kDelete,
                             ids::kDeleteAll,
                             ids::kValueSelected,
                             ids::kComplete,
                             ids::kSelectLine,
                             ids::kDeleteDescriptionParameter,
                             ids::kDeleteLine,
                             ids::kDeleteAllLines,
                             ids::kPositive,
                             ids::kNegative,
                             ids::kAssessmentGroup};

// Gives the ids of the visible mode controls joined by blanks, in the order of kModeControls and
// not by number, so expected strings must keep that order. With none visible the result is empty.
// isVisible() is also false for a control whose parent is hidden.
QString Shown(QWidget* main) {
    QStringList shown;
    for (int id : kModeControls)
        if (Control(main, id)->isVisible())
            shown << QString::number(id);
    return shown.join(' ');
}

// Reads the file afresh at every call, so a check sees what the program has written by then. A
// file that can't be opened gives an empty array, just as an empty file does; where the difference
// matters, as in typicalRoad, the test checks that the file exists first.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fills the new-parameter dialog once it opens: a Yes/No parameter when subranges is
// empty, else a range.
void EnterParameter(const QString& name, const QString& subranges = {}, const QString& low = {},
                    const QString& upper = {}) {
    // The handler must be waiting before the click on Add that opens the dialog, so callers call
    // EnterParameter first. It runs after this function has returned, which is why it captures the
    // strings by value: references to the parameters would dangle.
    OnNextModal(DialogObjectName(kNewParameterTemplate), [=](QWidget* dialog) {
        QTest::keyClicks(Control(dialog, parameter_ids::kName), name);
        // An empty subranges picks Yes/No, and low and upper are then ignored.
        // EnterParameter("Coloured") takes this way; EnterParameter("Depth", "5", "0", "50") takes
        // the other and fills the three range fields.
        if (subranges.isEmpty()) {
            Click(Control(dialog, parameter_ids::kYesNo));
        } else {
            Click(Control(dialog, parameter_ids::kRange));
            QTest::keyClicks(Control(dialog, parameter_ids::kSubranges), subranges);
            QTest::keyClicks(Control(dialog, parameter_ids::kLow), low);
            QTest::keyClicks(Control(dialog, parameter_ids::kUpper), upper);
        }
        Click(Control(dialog, kIdOk));
    });
}

} // namespace

// Drives the whole program through its widgets, one RunProgram call for each run of it. The tests
// share the settings and the folder below, so each test names a description set of its own, and
// init() drops the stored window places in between.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so a value written here in one test would still be there
    // in the next. windowChrome, which writes the install path, therefore clears it again once it
    // has used it.
    gui::ThrowawaySettings m_settings;
    // The folder goes, with the sets in it, when the test object is destroyed. Until then the
    // files of earlier tests stay, so a set name used twice would open a set that already holds
    // parameters.
    QTemporaryDir m_folder;

    // Resolves links in the folder's path, not in the whole file path: canonicalPath() gives an
    // empty string for something that doesn't exist, and the set usually isn't there yet. The
    // folder itself must exist, which initTestCase checks.
    QString SetPath(const QString& name) const {
        return QDir(m_folder.path()).canonicalPath() + '/' + name;
    }

    // The name has to be handed over before the command is triggered, since the command takes it
    // while it runs. The set is open when trigger() returns. The file needn't exist: typicalRoad
    // opens a new name and finds the .dsc, .exp and .trn files made.
    static void OpenSet(QtPlatform& platform, QWidget* main, const QString& path) {
        platform.SetNextFileName(path);
        Find<QAction>(main, CommandObjectName(ids::kOpenDescription))->trigger();
    }

    // Saves the window as a PNG in the build folder.
    static void Screenshot(QWidget* window, const QString& name) {
        // The folder lies beside the test program, and mkpath() also succeeds when it is there
        // already. An image of the same name is overwritten. A failed save fails the test, but
        // QVERIFY returns from this helper only, so the calling test goes on.
        const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(folder);
        // Keeps the images of several runs apart, for instance runs with different screen sizes.
        // With the suffix "-small", main-fit-start is saved as main-fit-start-small.png; without
        // the variable the suffix is empty and the name stays as it is.
        const QString suffix = qEnvironmentVariable("QUILLET_SCREENSHOT_SUFFIX");
        QVERIFY(window->grab().save(folder + '/' + name + suffix + ".png"));
    }

    // Reports the clipped captions together in one message, led by where, so that a failure names
    // the mode or font size. As in Screenshot, a failure ends this helper and not its caller.
    static void CheckCaptions(QWidget* window, const QString& where) {
        const QStringList clipped = gui::ClippedCaptions(window);
        QVERIFY2(clipped.isEmpty(), qPrintable(where + ": " + clipped.join("; ")));
    }

private slots:
    // When this check fails Qt Test runs none of the test functions, which could do nothing
    // without the folder.
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    // Every test opens the main window as new, not where the one before left it.
    void init() {
        // Qt Test calls init() before each test function, not before each RunProgram, so a place
        // stored by one run still holds for a second run in the same test;
        // growsAndRemembersItsPlace needs that. Only the "Windows" group goes, other settings
        // stay. The temporary QSettings writes the change out when it is destroyed at the end of
        // the statement.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "quillet", "quillet")
            .remove("Windows");
    }

    // The new-parameter dialog of real widgets: the count kept after a refused one,
    // decimals as typed, and a refused OK that selects the field it names, so that what
    // the user types next replaces it.
    void parameterNumbers() {
        const QString dsc = SetPath("numbers.dsc");
        gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
            OpenSet(platform, main, dsc);
            Click(Control(main, ids::kParameterization));
            OnNextModal(DialogObjectName(kNewParameterTemplate), [](QWidget* dialog) {
                QTest::keyClicks(Control(dialog, parameter_ids::kName), "Radius");
                Click(Control(dialog, parameter_ids::kRange));
                auto* count = Find<QLineEdit>(dialog, parameter_ids::kSubranges);
                // The answer must be set up before the typing, because the message comes up in the
                // middle of keyClicks: "5" is accepted, the "1" would make 51, which is over 50,
                // and the field keeps "5".
                AnswerMessage(QMessageBox::Ok,
                              "You cannot use quantity of subranges more than 50.");
                QTest::keyClicks(count, "51");
                QCOMPARE(count->text(), QStringLiteral("5"));
                // Without the selection the new digits would be added to the 5 that was kept, and
                // the first of them would give 51 and be refused again.
                count->selectAll();
                QTest::keyClicks(count, "11");
                // A decimal comma is accepted as well as a point: the value read back from the
                // file below is 0.05.
                QTest::keyClicks(Control(dialog, parameter_ids::kLow), "0,05");
                QTest::keyClicks(Control(dialog, parameter_ids::kUpper), "abc");
                AnswerMessage(QMessageBox::Ok, "'Upper Boundary of Range' is not a number. Type a "
                                               "number such as 12, -2.5, 0.05 or 1e3.");
                // This OK is refused because of "abc", so the dialog must still be open, with the
                // focus and the selection on the field that the message names.
                Click(Control(dialog, kIdOk));
                auto* upper = Find<QLineEdit>(dialog, parameter_ids::kUpper);
                QVERIFY(dialog->isVisible());
                QCOMPARE(dialog->focusWidget(), upper);
                QCOMPARE(upper->selectedText(), QStringLiteral("abc"));
                // No selectAll() here on purpose: the refused OK has left "abc" selected. Had it
                // not, the field would end up as something like "abc0.16" and the next check would
                // fail.
                QTest::keyClicks(upper, "0.16");
                QCOMPARE(upper->text(), QStringLiteral("0.16"));
                Click(Control(dialog, kIdOk));
            });
            // Opens the dialog and, with it, runs the handler set up above. When the click returns
            // the dialog has been accepted and the parameter is in the file.
            Click(Control(main, ids::kAdd));
            // The first parameter's slot. The count lies at byte 268, the low bound at 272 and the
            // upper at 280, whose 8 bytes end the slot at 288. memcpy is used because bytes in a
            // QByteArray can't be relied on to be aligned for a double.
            const QByteArray slot = FileBytes(dsc).left(288);
            std::int32_t subranges = 0;
            double low = 0, high = 0;
            std::memcpy(&subranges, slot.constData() + 268, 4);
            std::memcpy(&low, slot.constData() + 272, 8);
            std::memcpy(&high, slot.constData() + 280, 8);
            QCOMPARE(subranges, 11);
            // Compared exactly, without a tolerance: the stored numbers must be the very doubles
            // that the literals give, so that nothing is lost between the typed text and the file.
            QVERIFY(low == 0.05 && high == 0.16);
            gui::CheckNoModalPending();
        });
    }

    void typicalRoad() {
        const QString dsc = SetPath("run1.dsc");
        gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
            QCOMPARE(main->windowTitle(), QStringLiteral("Quillet"));
            OpenSet(platform, main, dsc);
            // A new set is written at its full size before it has a parameter: 100 slots of 288
            // bytes make 28800.
            QCOMPARE(FileBytes(dsc).size(), 28800);
            QVERIFY(QFile::exists(SetPath("run1.exp")) && QFile::exists(SetPath("run1.trn")));
            // With no record stored the listing shows a single blank, not an empty text.
            QCOMPARE(gui::ShownText(Find<ListingView>(main, ids::kListing)), QStringLiteral(" "));

            Click(Control(main, ids::kParameterization));
            EnterParameter("Temperature", "4", "0", "100");
            Click(Control(main, ids::kAdd));
            EnterParameter("Coloured");
            Click(Control(main, ids::kAdd));
            QCOMPARE(Rows(List(main, ids::kNameList)).join('|'),
                     QStringLiteral("00    Temperature|01    Coloured"));

            // Training works on the .trn file, which the caption now names. Value Selected is then
            // clicked with no parameter picked, to see it refused.
            Click(Control(main, ids::kTraining));
            QVERIFY(main->windowTitle().endsWith("run1.trn"));
            AnswerMessage(QMessageBox::Ok, "You did not select parameter's name.");
            Click(Control(main, ids::kValueSelected));

            ClickRow(List(main, ids::kNameList), 0);
            // Four subranges of 0 to 100 are 25 wide, and each is listed by its lower bound, so
            // the upper bound 100 isn't among the values.
            QCOMPARE(Rows(List(main, ids::kValueList)).join('|'),
                     QStringLiteral("0     0.00|1     25.00|2     50.00|3     75.00"));
            // Row 2 of parameter 00 becomes the code 002, and row 0 of parameter 01 below becomes
            // 010: the parameter's number, then the value's.
            ClickRow(List(main, ids::kValueList), 2);
            Click(Control(main, ids::kValueSelected));
            ClickRow(List(main, ids::kNameList), 1);
            QCOMPARE(Rows(List(main, ids::kValueList)).join('|'),
                     QStringLiteral("0    YES|1    NO"));
            ClickRow(List(main, ids::kValueList), 0);
            Click(Control(main, ids::kValueSelected));
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'), QStringLiteral("002|010"));

            // A training description needs its assessment. Complete is refused without one, and
            // the file, which exists since the set was opened, must still have no bytes.
            AnswerMessage(QMessageBox::Ok,
                          "You should select if this description is positive or negative.");
            Click(Control(main, ids::kComplete));
            QVERIFY(FileBytes(SetPath("run1.trn")).isEmpty());

            Click(Control(main, ids::kPositive));
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'),
                     QStringLiteral("002|010|POSITIVE"));
            Click(Control(main, ids::kComplete));

            // One record takes 1200 bytes, in cells 12 bytes apart: the codes start at bytes 0 and
            // 12, and the cell after the last code holds "@@@@". The lengths are given to
            // QByteArray so that the closing zero byte of a code is compared too.
            const QByteArray stored = FileBytes(SetPath("run1.trn"));
            QCOMPARE(stored.size(), 1200);
            QCOMPARE(QByteArray(stored.constData(), 4), QByteArray("002\0", 4));
            QCOMPARE(QByteArray(stored.constData() + 12, 4), QByteArray("010\0", 4));
            QCOMPARE(QByteArray(stored.constData() + 24, 4), QByteArray("@@@@"));
            // The assessment sits inside the first cell, at byte 8, behind the code and before the
            // second cell at 12. Positive is stored as 3.
            std::int32_t assessment = 0;
            std::memcpy(&assessment, stored.constData() + 8, 4);
            QCOMPARE(assessment, 3);
            // The text ends in "\n" because the listing has one more line than there are records,
            // the last one empty; ShownText itself puts no break after the last line.
            QCOMPARE(gui::ShownText(Find<ListingView>(main, ids::kListing)),
                     QStringLiteral("1)   002,010,  POSITIVE\n"));
            // Complete empties the list for the next description, and a training record must leave
            // the recognition file untouched.
            QCOMPARE(List(main, ids::kDescriptionList)->count(), 0);
            QVERIFY(FileBytes(SetPath("run1.exp")).isEmpty());

            // A click into the stored line and Select Line open it again.
            auto* listing = Find<ListingView>(main, ids::kListing);
            // Message boxes have stood over the window in the steps above, so wait until it is
            // active again before the listing is clicked.
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            // Position 0 is the start of the first line, and 30 pixels to the right is still on
            // it. The click puts the caret there, and Select Line opens the line that holds the
            // caret. The number shown counts from 1.
            gui::ClickAt(listing, 0, QPoint(30, 0));
            Click(Control(main, ids::kSelectLine));
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'),
                     QStringLiteral("002|010|POSITIVE"));
            QCOMPARE(Find<QLabel>(main, ids::kDescriptionNumber)->text(), QStringLiteral("1"));
        });
    }

    void modesShowTheirControls() {
        const QString dsc = SetPath("modes.dsc");
        gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
            // With no mode on, none of the mode controls shows, neither before a set is opened nor
            // after.
            QCOMPARE(Shown(main), QString());
            OpenSet(platform, main, dsc);
            QCOMPARE(Shown(main), QString());
            // The steps run on one window and build on each other: the last one turns recognition
            // off only because the one before turned it on. Recognition shows what training shows
            // but for the last three, 1018, 1019 and 1021, which belong to the assessment.
            const struct {
                int box;
                const char* shown;
            } steps[] = {
                {ids::kParameterization, "1005 1008 1009"},
                {ids::kTraining, "1016 1017 1010 1012 1014 1013 1018 1019 1021"},
                {ids::kRecognition, "1016 1017 1010 1012 1014 1013"},
                {ids::kRecognition, ""}, // the mode that is on, turned off
            };
            for (const auto& step : steps) {
                Click(Control(main, step.box));
                QCOMPARE(Shown(main), QString(step.shown));
            }
            // After the last step no mode is on, so these are the controls that don't depend on a
            // mode.
            for (int id :
                 {ids::kNameList, ids::kValueList, ids::kDescriptionList, ids::kListing,
                  ids::kTraining, ids::kParameterization, ids::kRecognition, 2, ids::kValueCaption,
                  ids::kDescriptionNumber, ids::kParametersGroup, ids::kDescriptionGroup})
                QVERIFY2(Control(main, id)->isVisible(), qPrintable(QString::number(id)));
        });
    }

    void selectionsByProgramDoNotEcho() {
        const QString dsc = SetPath("echo.dsc");
        gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
            OpenSet(platform, main, dsc);
            Click(Control(main, ids::kParameterization));
            EnterParameter("Pressure", "3", "0", "30");
            Click(Control(main, ids::kAdd));
            Click(Control(main, ids::kTraining));
            ClickRow(List(main, ids::kNameList), 0);
            ClickRow(List(main, ids::kValueList), 1);
            // The switch refreshes the form, which selects the parameter and the value
            // again by program. Were that reported as the user's pick, the value would
            // be forgotten and Value Selected would refuse.
            Click(Control(main, ids::kRecognition));
            QCOMPARE(List(main, ids::kNameList)->currentRow(), 0);
            QCOMPARE(List(main, ids::kValueList)->currentRow(), 1);
            // A refusal would come with a message. An unchanged last message after the click shows
            // that Value Selected still had both the parameter and the value.
            const QString before = platform.LastMessage();
            Click(Control(main, ids::kValueSelected));
            QCOMPARE(platform.LastMessage(), before);
            QCOMPARE(Rows(List(main, ids::kDescriptionList)).join('|'), QStringLiteral("001"));
            // Training, switched off by program, ran none of its own steps: the caption
            // still names the recognition set.
            QVERIFY(!Find<QCheckBox>(main, ids::kTraining)->isChecked());
            QVERIFY(main->windowTitle().endsWith("echo.exp"));
            // The description is not stored: closing asks first.
            AnswerMessage(QMessageBox::Ok, "The description you are composing is not stored. "
                                           "Close the form anyway?");
            // The answer above lets the form close although the code 001 is composed and not
            // stored.
            Click(Control(main, kIdCancel));
        });
    }

    void windowChrome() {
        gui::RunProgram(30s, [&](QtPlatform&, QWidget* main) {
            // An ordinary top-level window with its own taskbar entry: no owner, no
            // transient parent, not modal; the dialogs stand over it, modal.
            QCOMPARE(main->windowType(), Qt::Window);
            QCOMPARE(main->windowModality(), Qt::NonModal);
            QVERIFY(!main->parentWidget());
            QVERIFY(main->windowHandle() && !main->windowHandle()->transientParent());
            QVERIFY(main->windowFlags() & Qt::WindowMinimizeButtonHint);
            // Set up before the command is triggered, since the box is modal and the checks have
            // to run while it is open. The handler must also close it, or trigger() would not
            // return.
            OnNextModal(DialogObjectName(kAboutBoxTemplate), [main](QWidget* box) {
                QCOMPARE(box->windowType(), Qt::Dialog);
                QCOMPARE(box->windowHandle()->transientParent(), main->windowHandle());
                QCOMPARE(QApplication::activeModalWidget(), box);
                Click(Control(box, kIdOk));
            });
            Find<QAction>(main, CommandObjectName(ids::kAbout))->trigger();

            // The about box, from the background's menu and from the Help menu.
            auto* system = main->findChild<QMenu*>("systemMenu");
            QVERIFY(system);
            QCOMPARE(system->actions().size(), 1);
            QCOMPARE(system->actions().first()->text(), QStringLiteral("&About Vormex..."));
            QWidget* client = Find(main, "client");
            // A spot 2 pixels inside the top right corner of the client area. It is mapped to the
            // window because the event is sent to the window itself, not to the client widget.
            const QPoint corner = client->mapTo(main, QPoint(client->width() - 2, 2));
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, corner,
                                        main->mapToGlobal(corner));
            QApplication::sendEvent(main, &menuEvent);
            QVERIFY(QTest::qWaitFor([&] { return system->isVisible(); }));
            // The order matters. In the first pass the background's menu is still open and its
            // entry is clicked; that click closes the menu, so the second pass finds it hidden and
            // triggers the Help command instead.
            for (QAction* about :
                 {system->actions().first(), Find<QAction>(main, CommandObjectName(ids::kAbout))}) {
                // Tells that the box did open: if it never came, the handler and its checks
                // wouldn't run, and nothing else here would fail.
                bool shown = false;
                OnNextModal(DialogObjectName(kAboutBoxTemplate), [&](QWidget* box) {
                    QCOMPARE(box->windowTitle(), QStringLiteral("About Vormex"));
                    shown = true;
                    Click(Control(box, kIdOk));
                });
                if (system->isVisible())
                    QTest::mouseClick(system, Qt::LeftButton, {},
                                      system->actionGeometry(about).center());
                else
                    about->trigger();
                QVERIFY(shown);
            }

            // Help Contents reads the help folder from the profile; without one it shows
            // the guide that F1 shows, beside the program.
            auto helpText = [main] {
                // The viewer may not exist yet or may be closed; both give an empty text, so that
                // a check on it fails instead of following a null pointer.
                auto* viewer = main->findChild<QDialog*>("helpViewer");
                return viewer && viewer->isVisible()
                           ? viewer->findChild<QTextBrowser*>("helpText")->toPlainText()
                           : QString();
            };
            // Three states of the profile are tried while the program runs, and the command has to
            // read it anew each time: no install path shows the guide, a folder without the help
            // file shows a text naming the missing file, and the guide's own folder shows the
            // guide again.
            m_settings.Clear();
            Find<QAction>(main, CommandObjectName(ids::kHelpContents))->trigger();
            QVERIFY(helpText().startsWith("Quillet user guide"));
            m_settings.Write("InstallSettings/InstallPath", m_settings.UserFolder());
            Find<QAction>(main, CommandObjectName(ids::kHelpContents))->trigger();
            QVERIFY(helpText().contains("/QUILLETHELPFILE.HLP\" could not be found"));
            m_settings.Write("InstallSettings/InstallPath",
                             QFileInfo(QtPlatform::DefaultHelpFile()).absolutePath());
            Find<QAction>(main, CommandObjectName(ids::kHelpContents))->trigger();
            QVERIFY(helpText().startsWith("Quillet user guide"));
            m_settings.Clear();
            // Closed first so that F1 has to bring the viewer up itself; otherwise the text left
            // from Help Contents would satisfy the check.
            main->findChild<QDialog*>("helpViewer")->close();
            gui::PressKey(Control(main, ids::kNameList), Qt::Key_F1);
            QVERIFY(helpText().startsWith("Quillet user guide"));

            // Minimized, the window shows the program's icon in the middle of its client
            // area; otherwise its background only.
            auto windowBackground = [main] {
                // Renders the window's own background without its children, which would otherwise
                // cover the middle where the icon belongs. The image is filled first because a new
                // QImage holds undefined pixels.
                QImage image(main->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::black);
                main->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
                return image;
            };
            // The expected picture: the icon over the window colour, as the background shows
            // through its transparent pixels. The temporary painter ends with its statement, so
            // the drawing is complete before the image is compared.
            QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
            icon.fill(main->palette().window().color());
            QPainter(&icon).drawPixmap(0, 0, ApplicationIconPixmap(32));
            // The icon's place must match to the pixel, and the + 1 rounds an odd remainder up. A
            // client 401 wide leaves 369, half of it is 184.5, and (401 - 32 + 1) / 2 gives 185;
            // one 400 wide gives 184.
            const QPoint at = client->pos() + QPoint((client->width() - 32 + 1) / 2,
                                                     (client->height() - 32 + 1) / 2);
            main->setWindowState(Qt::WindowMinimized);
            QCOMPARE(windowBackground().copy(QRect(at, QSize(32, 32))), icon);
            main->setWindowState(Qt::WindowNoState);
            QVERIFY(windowBackground().copy(QRect(at, QSize(32, 32))) != icon);
        });
    }

    void editCommand() {
        const QString dsc = SetPath("edit.dsc");
        gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
            OpenSet(platform, main, dsc);
            // F2 with no parameter selected is refused with this message and opens no dialog.
            AnswerMessage(QMessageBox::Ok,
                          "You did not select parameter's name that you want to edit.");
            gui::PressKey(Control(main, ids::kNameList), Qt::Key_F2);

            Click(Control(main, ids::kParameterization));
            EnterParameter("Depth", "5", "0", "50");
            Click(Control(main, ids::kAdd));
            ClickRow(List(main, ids::kNameList), 0);
            // The name list's context menu offers the Edit command.
            auto* names = List(main, ids::kNameList);
            auto* menu = main->findChild<QMenu*>(MenuObjectName(ids::kNameList));
            // visualItemRect() gives viewport coordinates, so the event is sent to the viewport
            // and not to the list.
            const QPoint at = names->visualItemRect(names->item(0)).center();
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, names->mapToGlobal(at));
            QApplication::sendEvent(names->viewport(), &menuEvent);
            QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }));
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("&Edit Parameter..."));
            QCOMPARE(menu->actions().first()->shortcut(), QKeySequence(Qt::Key_F2));
            OnNextModal(DialogObjectName(kParameterEditTemplate), [](QWidget* dialog) {
                auto* name = Find<QLineEdit>(dialog, parameter_ids::kName);
                QCOMPARE(name->text(), QStringLiteral("Depth"));
                // The name field has the focus; Tab goes on to Range?, which is checked,
                // then through the range's fields to OK.
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                // Starts with the field that has the focus on opening; five Tabs then add the
                // other five stops. Yes/No isn't among them, as Range? is the checked one of the
                // two.
                QStringList order{dialog->focusWidget()->objectName()};
                for (int i = 0; i < 5; ++i) {
                    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
                    order << dialog->focusWidget()->objectName();
                }
                QStringList expected;
                for (int id :
                     {parameter_ids::kName, parameter_ids::kRange, parameter_ids::kSubranges,
                      parameter_ids::kLow, parameter_ids::kUpper, kIdOk})
                    expected << ObjectName(id);
                QCOMPARE(order, expected);
                // The dialog shows the count with two decimals and a leading blank, though it was
                // entered as 5.
                QCOMPARE(Find<QLineEdit>(dialog, parameter_ids::kSubranges)->text(),
                         QStringLiteral(" 5.00"));
                name->selectAll();
                QTest::keyClicks(name, "Depth of water");
                Click(Control(dialog, kIdOk));
            });
            // The click runs the edit dialog and its handler, so the list can be checked right
            // after. The parameter keeps its number 00 under the new name.
            QTest::mouseClick(menu, Qt::LeftButton, {},
                              menu->actionGeometry(menu->actions().first()).center());
            QCOMPARE(Rows(names).join('|'), QStringLiteral("00    Depth of water"));
        });
    }

    // The whole window, with its frame, shows on the screen in every mode, its captions
    // fitting their controls; it is saved as it looks there. Runs of their own give the
    // screen its size and scale.
    void fitsTheScreen() {
        const QString dsc = SetPath("fit.dsc");
        gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
            const QRect available = main->screen()->availableGeometry();
            // Called for each state of the window. pos() of a top-level window is the corner of
            // its frame while size() leaves the frame out, so the allowance is added to the size
            // alone.
            auto check = [&](const QString& mode) {
                // The window with the room its title bar and frame take on the desktop.
                const QRect frame(main->pos(), main->size() + FrameAllowance());
                QVERIFY2(available.contains(frame),
                         qPrintable(QStringLiteral("%1: %2x%3 at %4,%5 outside %6x%7")
                                        .arg(mode)
                                        .arg(frame.width())
                                        .arg(frame.height())
                                        .arg(frame.x())
                                        .arg(frame.y())
                                        .arg(available.width())
                                        .arg(available.height())));
                CheckCaptions(main, mode);
                Screenshot(main, "main-fit-" + mode);
            };
            // A screen that holds the window at its full size leaves it so.
            if (available.width() >= 1600 && available.height() >= 1200)
                QCOMPARE(main->font(), QApplication::font());
            // The smallest state first: no set is open and no mode is on.
            check("start");
            OpenSet(platform, main, dsc);
            Click(Control(main, ids::kParameterization));
            EnterParameter("Temperature of the sample", "4", "-20", "60");
            Click(Control(main, ids::kAdd));
            check("parameterization");
            Click(Control(main, ids::kTraining));
            ClickRow(List(main, ids::kNameList), 0);
            ClickRow(List(main, ids::kValueList), 1);
            Click(Control(main, ids::kValueSelected));
            Click(Control(main, ids::kPositive));
            check("training");
            // Done after the check, so that the picture shows the chosen value and the assessment.
            // Storing also leaves no unfinished description, for which closing the form would ask.
            Click(Control(main, ids::kComplete));

            // The window made as large as the screen lets it: every caption still fits.
            main->resize(FitInto(QSize(10000, 10000), available));
            QTRY_COMPARE(main->size(), FitInto(QSize(10000, 10000), available));
            // At this size the window fits on the screen from its top left corner; left where it
            // was, it could reach over the right or lower edge.
            main->move(available.topLeft());
            check("resized");

            // The help window fits too, its title bar on the screen.
            Find<QAction>(main, CommandObjectName(ids::kHelpContents))->trigger();
            auto* help = Find<QDialog>(main, "helpViewer");
            QVERIFY(help && QTest::qWaitForWindowExposed(help));
            const QRect helpFrame(help->pos(), help->size() + FrameAllowance());
            QVERIFY2(available.contains(helpFrame),
                     qPrintable(QStringLiteral("help: %1x%2 at %3,%4")
                                    .arg(helpFrame.width())
                                    .arg(helpFrame.height())
                                    .arg(helpFrame.x())
                                    .arg(helpFrame.y())));
            Screenshot(help, "help-fit");
            help->close();
        });
    }

    // The main window grows: the lists and the listing take the room, the columns right
    // of the name list follow its edge, and it opens again at the size and place it had.
    void growsAndRemembersItsPlace() {
        const QString dsc = SetPath("grow.dsc");
        // Kept outside the two runs: the first run fills them in, the second compares with them.
        QSize grown;
        QPoint place;
        gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
            OpenSet(platform, main, dsc);
            // It opens at its template's size, the least it may have.
            QCOMPARE(main->size(), main->minimumSize());
            // Reads the geometry at each call. The rectangles copied below are those before the
            // growth, and later calls to rect() give the new ones.
            auto rect = [&](int id) { return Control(main, id)->geometry(); };
            const QRect names = rect(ids::kNameList), values = rect(ids::kValueList),
                        description = rect(ids::kDescriptionList), listing = rect(ids::kListing),
                        close = rect(2), complete = rect(ids::kComplete);
            // Of the 300 added in width the name list takes everything, and the columns to its
            // right move by 300. Of the 240 in height the lists take 80 and the listing 160, which
            // also moves down by 80. Control 2 moves by half the width, 150, and the full height.
            grown = main->size() + QSize(300, 240);
            main->resize(grown);
            QTRY_COMPARE(main->size(), grown);
            QCOMPARE(rect(ids::kNameList).width(), names.width() + 300);
            QCOMPARE(rect(ids::kNameList).height(), names.height() + 80);
            QCOMPARE(rect(ids::kValueList).topLeft(), values.topLeft() + QPoint(300, 0));
            QCOMPARE(rect(ids::kValueList).height(), values.height() + 80);
            QCOMPARE(rect(ids::kDescriptionList).topLeft(), description.topLeft() + QPoint(300, 0));
            QCOMPARE(rect(ids::kComplete).topLeft(), complete.topLeft() + QPoint(300, 0));
            QCOMPARE(rect(ids::kListing).top(), listing.top() + 80);
            QCOMPARE(rect(ids::kListing).size(), listing.size() + QSize(300, 160));
            QCOMPARE(rect(2).topLeft(), close.topLeft() + QPoint(150, 240));
            QVERIFY(!rect(ids::kDescriptionList).intersects(rect(ids::kComplete)));
            Screenshot(main, "main-grown");
            // It may not shrink below its template.
            main->resize(100, 100);
            QTRY_COMPARE(main->size(), main->minimumSize());
            main->resize(grown);
            QTRY_COMPARE(main->size(), grown);
            // Moved off the place where it opened, so that the second run can't match by opening
            // at the default place. The position is read back, as the window system may have
            // changed it.
            main->move(main->pos() + QPoint(40, 30));
            place = main->pos();
        });
        // A new run in the same test, so init() hasn't dropped the stored place. The size and
        // position must be right on opening, hence plain compares without waiting.
        gui::RunProgram(30s, [&](QtPlatform&, QWidget* main) {
            QCOMPARE(main->size(), grown);
            QCOMPARE(main->pos(), place);
        });
    }

    // A list with the keyboard focus looks other than one without, also when no entry
    // is current.
    void focusIsVisibleInTheLists() {
        const QString dsc = SetPath("focus.dsc");
        gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
            OpenSet(platform, main, dsc);
            // A widget has the keyboard focus only in an active window, so the waits below would
            // fail without this.
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            for (int id : {ids::kNameList, ids::kValueList, ids::kDescriptionList}) {
                QListWidget* list = List(main, id);
                // Takes the focus away first, also from the list of the pass before, so that the
                // picture taken next is one without focus. The set is new and the lists have no
                // entries, so the focus must show without a current one.
                Control(main, ids::kCloseForm)->setFocus();
                QTRY_VERIFY(!list->hasFocus());
                const QImage before = list->grab().toImage();
                list->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(list->hasFocus());
                QVERIFY2(list->grab().toImage() != before, qPrintable(list->objectName()));
            }
        });
    }

    // Every caption fits its control in every mode and dialog, at small and large
    // fonts; the windows are saved as PNG files in the build folder.
    void captionsFit() {
        const QFont original = QApplication::font();
        // 0 stands for the font as it is; the others are point sizes.
        for (int points : {0, 7, 11, 16}) {
            QFont font = original;
            if (points)
                font.setPointSize(points);
            // Set before the program starts, so that its windows are built with this font from the
            // beginning.
            QApplication::setFont(font);
            const QString size = points ? QStringLiteral("%1pt").arg(points) : "default";
            // A set for each size, shots0.dsc, shots7.dsc and so on, so that every run begins
            // without parameters and adds its first one.
            const QString dsc = SetPath(QStringLiteral("shots%1.dsc").arg(points));
            // Checks, then saves under a name that carries the size unless it is the default:
            // main-start.png, and main-start-7pt.png at 7 points.
            auto capture = [&](QWidget* window, const QString& name) {
                CheckCaptions(window, name + " at " + size);
                Screenshot(window, points ? name + '-' + size : name);
            };
            gui::RunProgram(30s, [&](QtPlatform& platform, QWidget* main) {
                capture(main, "main-start");
                OpenSet(platform, main, dsc);
                Click(Control(main, ids::kParameterization));
                capture(main, "main-parameterization");
                // Written out instead of calling EnterParameter, because the dialog has to be
                // captured after its fields are filled and before OK closes it.
                OnNextModal(DialogObjectName(kNewParameterTemplate), [&](QWidget* dialog) {
                    Click(Control(dialog, parameter_ids::kRange));
                    QTest::keyClicks(Control(dialog, parameter_ids::kName),
                                     "Temperature of the sample");
                    QTest::keyClicks(Control(dialog, parameter_ids::kSubranges), "4");
                    QTest::keyClicks(Control(dialog, parameter_ids::kLow), "-20");
                    QTest::keyClicks(Control(dialog, parameter_ids::kUpper), "60");
                    capture(dialog, "dialog129-new-parameter");
                    Click(Control(dialog, kIdOk));
                });
                Click(Control(main, ids::kAdd));
                ClickRow(List(main, ids::kNameList), 0);
                // F2 below opens this dialog for the row just selected. It is cancelled after the
                // picture, so the parameter stays as it was.
                OnNextModal(DialogObjectName(kParameterEditTemplate), [&](QWidget* dialog) {
                    capture(dialog, "dialog130-parameter-edit");
                    Click(Control(dialog, kIdCancel));
                });
                gui::PressKey(List(main, ids::kNameList), Qt::Key_F2);
                OnNextModal(DialogObjectName(kAboutBoxTemplate), [&](QWidget* dialog) {
                    capture(dialog, "dialog100-about");
                    Click(Control(dialog, kIdOk));
                });
                Find<QAction>(main, CommandObjectName(ids::kAbout))->trigger();

                Click(Control(main, ids::kTraining));
                ClickRow(List(main, ids::kNameList), 0);
                ClickRow(List(main, ids::kValueList), 1);
                Click(Control(main, ids::kValueSelected));
                Click(Control(main, ids::kPositive));
                // Stored before the picture, so that the training view is captured with a line in
                // its listing.
                Click(Control(main, ids::kComplete));
                capture(main, "main-training");
                Click(Control(main, ids::kRecognition));
                capture(main, "main-recognition");
            });
        }
        // The font belongs to the application and outlasts this test, so it is put back for
        // whatever runs after it.
        QApplication::setFont(original);
    }
};

} // namespace quillet

// Makes the QApplication and runs the private slots as tests. The .moc file has to be included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(quillet::MainWindowTest)
#include "MainWindowTest.moc"
