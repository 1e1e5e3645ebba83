// The listing view: the caret under the keys and the mouse, selecting and copying; a
// listing of a million records read from the file as it is shown, scrolled, selected,
// copied and following the file; and in the real window a listing of 100,000 stored
// descriptions where a line is opened by a click, by the keyboard, by Go to Line and by
// a double click, the stored line is shown after Complete, and a deletion shows its
// progress.

// First: the record helpers name a variable as Qt names a macro.
#include "support/RecordFiles.h"

#include "GuiDriver.h"
#include "ListingSteps.h"

#include "platform/qt/QtPlatform.h"
#include "records/ValueCoding.h"
#include "resources/GoToLineIds.h"
#include "resources/MainFormIds.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>

#include <fstream>

namespace quillet {

using namespace std::chrono_literals;
using gui::Click;
using gui::Find;
using gui::OnNextModal;

namespace {

constexpr int kRecords = 100000;

// The codes of record k of the large set: three parameters, each value told apart.
std::vector<std::string> CodesOf(int k) {
    return {ValueCode(0, k % 50), ValueCode(1, (k / 50) % 50), ValueCode(2, (k / 2500) % 50)};
}

// A description set of three range parameters of 50 subranges and a recognition set
// of count records whose codes differ from line to line.
void WriteLargeSet(const QString& folder, int count) {
    const std::filesystem::path dir = folder.toStdString();
    test::WriteFileBytes(dir / "big.dsc", test::DescriptionFileBytes(
                                              {test::StoredParameter(0, "A", UNSET, 50, 0, 50),
                                               test::StoredParameter(1, "B", UNSET, 50, 0, 50),
                                               test::StoredParameter(2, "C", UNSET, 50, 0, 50)}));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * sizeof(ExperimentRecord));
    for (int k = 0; k < count; ++k) {
        ExperimentRecord record;
        ResetExperimentRecord(record);
        const std::vector<std::string> codes = CodesOf(k);
        for (int p = 0; p < 3; ++p) {
            std::memset(record.cells[p].code, 0, sizeof record.cells[p].code);
            std::memcpy(record.cells[p].code, codes[static_cast<std::size_t>(p)].data(), 3);
        }
        bytes += test::BytesOf(record);
    }
    test::WriteFileBytes(dir / "big.exp", bytes);
}

QStringList Rows(QListWidget* list) {
    return gui::Rows(list);
}

QStringList Expected(int k) {
    QStringList codes;
    for (const std::string& code : CodesOf(k))
        codes << QString::fromStdString(code);
    return codes;
}

// Where the line starts in the listing's text.
int LineStart(const ListingView* listing, int line) {
    const std::string text = listing->SourceText();
    std::size_t pos = 0;
    for (int l = 0; l < line; ++l)
        pos = text.find("\r\n", pos) + 2;
    return static_cast<int>(pos);
}

int CaretLine(ListingView* listing) {
    return listing->CaretPlace().line;
}

// Where line starts on the screen, moved by offset.
QPoint LinePoint(const ListingView* listing, int line, QPoint offset = {}) {
    return listing->PointAt({line, 0}) + offset;
}

void ClickLine(ListingView* listing, int line) {
    QTest::mouseClick(listing->viewport(), Qt::LeftButton, {}, LinePoint(listing, line, {20, 0}));
}

// Whether the whole line is in the view.
bool InView(const ListingView* listing, int line) {
    const int height = listing->fontMetrics().lineSpacing();
    const int top = LinePoint(listing, line).y() - height / 2;
    return top >= 0 && top + height <= listing->viewport()->height();
}

// A set of a million records that takes no room: zero bytes but for the records
// around the start, the middle and the end, whose codes CodesOf gives.
void WriteSparseMillion(const std::string& path) {
    test::WriteFileBytes(path, "");
    std::filesystem::resize_file(path, std::uintmax_t{1000000} * sizeof(ExperimentRecord));
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    for (int from : {0, 499950, 999900}) {
        file.seekp(static_cast<std::streamoff>(from) * kRecordSize);
        for (int k = from; k < from + 100; ++k) {
            ExperimentRecord record = test::MakeRecord({});
            const std::vector<std::string> codes = CodesOf(k);
            for (int p = 0; p < 3; ++p) {
                std::memset(record.cells[p].code, 0, sizeof record.cells[p].code);
                std::memcpy(record.cells[p].code, codes[static_cast<std::size_t>(p)].data(), 3);
            }
            file.write(reinterpret_cast<const char*>(&record), sizeof record);
        }
    }
}

// The listing line of record k of the large sets, numbered number (k + 1 for 0).
QString LineOf(int k, int number = 0) {
    const std::vector<std::string> codes = CodesOf(k);
    return QString::fromStdString(std::to_string(number > 0 ? number : k + 1) + ")   " + codes[0] +
                                  "," + codes[1] + "," + codes[2] + ",");
}

// The window is active again once a window over it has gone, as on a desktop.
void Reactivate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Presses Tab until the widget has the focus; false when it never does.
bool TabTo(QWidget* window, QWidget* target) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

} // namespace

class ListingViewTest : public QObject {
    Q_OBJECT

private:
    gui::ThrowawaySettings m_settings;
    QTemporaryDir m_folder;
    // Opens big.dsc and lists its recognition set.
    void OpenLargeSet(QtPlatform& platform, QWidget* main) {
        Reactivate(main);
        platform.SetNextFileName(m_folder.filePath("big.dsc"));
        Find<QAction>(main, CommandObjectName(ids::kOpenDescription))->trigger();
        Click(Find(main, ids::kRecognition));
        // The refresh may have shown its progress over the window.
        Reactivate(main);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        WriteLargeSet(m_folder.path(), kRecords);
    }

    void caretKeysSelectionAndCopy() {
        ListingView listing(nullptr);
        listing.resize(300, 120);
        // A two-byte character, an empty line, a last line without a break.
        const std::string text = "1)   000,\r\n2)   \xC3\xA9"
                                 "01,\r\n\r\nlast";
        listing.SetSourceText(text);
        listing.Apply();
        listing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&listing));
        QCOMPARE(listing.LineCount(), 4);
        QCOMPARE(listing.LineText(1), QStringLiteral("2)   \u00e901,"));

        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int caret;
        };
        const Step steps[] = {
            {Qt::Key_End, Qt::NoModifier, 9},
            {Qt::Key_Right, Qt::NoModifier, 11}, // over the break: the next line's start
            {Qt::Key_End, Qt::NoModifier, 21},
            {Qt::Key_Home, Qt::NoModifier, 11},
            {Qt::Key_Right, Qt::NoModifier, 12},
            {Qt::Key_Down, Qt::NoModifier, 23}, // the empty line
            {Qt::Key_Up, Qt::NoModifier, 12},   // back where the caret was
            {Qt::Key_Left, Qt::NoModifier, 11},
            {Qt::Key_Left, Qt::NoModifier, 9}, // the end of the line before
            {Qt::Key_End, Qt::ControlModifier, 29},
            {Qt::Key_Home, Qt::ControlModifier, 0},
            {Qt::Key_Right, Qt::ControlModifier, 5}, // past "1)" and the blanks
        };
        for (const Step& step : steps) {
            QTest::keyClick(&listing, step.key, step.modifiers);
            QCOMPARE(listing.Caret(), step.caret);
        }
        // The caret steps over a character of two bytes at once.
        listing.SetSelection(16, 16);
        QTest::keyClick(&listing, Qt::Key_Right);
        QCOMPARE(listing.Caret(), 18);
        QTest::keyClick(&listing, Qt::Key_Left);
        QCOMPARE(listing.Caret(), 16);
        // A position inside that character or inside a break goes to where it starts.
        listing.SetSelection(17, 10);
        QCOMPARE(listing.Anchor(), 16);
        QCOMPARE(listing.Caret(), 9);

        // Shift extends the selection; Ctrl+C copies it with plain line breaks.
        QTest::keyClick(&listing, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&listing, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&listing, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(listing.SelectionStart(), 0);
        QCOMPARE(listing.SelectedText(), QStringLiteral("1)   000,\n2)   \u00e901,"));
        QApplication::clipboard()->clear();
        QTest::keyClick(&listing, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1)   000,\n2)   \u00e901,"));
        QTest::keyClick(&listing, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(listing.SelectedText(), QStringLiteral("1)   000,\n2)   \u00e901,\n\nlast"));
        QCOMPARE(listing.SelectionStart(), 0);

        // A drag with the mouse selects from where it began to where it ends.
        QTest::mousePress(listing.viewport(), Qt::LeftButton, {}, listing.PointOf(5));
        QMouseEvent move(QEvent::MouseMove, listing.PointOf(LineStart(&listing, 3) + 2),
                         listing.viewport()->mapToGlobal(listing.PointOf(25)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(listing.viewport(), &move);
        QTest::mouseRelease(listing.viewport(), Qt::LeftButton, {},
                            listing.PointOf(LineStart(&listing, 3) + 2));
        QCOMPARE(listing.Anchor(), 5);
        QCOMPARE(listing.Caret(), 27);
        QCOMPARE(listing.SelectedText(), QStringLiteral("000,\n2)   \u00e901,\n\nla"));

        // A text set by the program puts the caret back at the start, even when it ends
        // up as the text shown; the text that is shown already is not indexed again.
        listing.SetSourceText("");
        listing.SetSourceText(text);
        QCOMPARE(listing.SelectionStart(), 0);
        QCOMPARE(listing.LineCount(), 4);
    }

    void pagesAndScrolling() {
        ListingView listing(nullptr);
        listing.resize(300, 150);
        std::string text;
        for (int k = 1; k <= 1000; ++k)
            text += std::to_string(k) + ")   000,\r\n";
        listing.SetSourceText(text);
        listing.Apply();
        listing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&listing));
        const int page = listing.VisibleLines() - 1;
        QVERIFY(page >= 2);

        QTest::keyClick(&listing, Qt::Key_PageDown);
        QCOMPARE(CaretLine(&listing), page);
        QCOMPARE(listing.FirstVisibleLine(), page);
        QTest::keyClick(&listing, Qt::Key_PageDown);
        QCOMPARE(CaretLine(&listing), 2 * page);
        QTest::keyClick(&listing, Qt::Key_PageUp);
        QCOMPARE(CaretLine(&listing), page);
        QVERIFY(InView(&listing, page));

        QTest::keyClick(&listing, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(CaretLine(&listing), 1000);
        QVERIFY(InView(&listing, 1000));
        // The scroll bar moves by pixels; the view follows it line by line and between.
        QScrollBar* bar = listing.verticalScrollBar();
        bar->setValue(0);
        QCOMPARE(listing.FirstVisibleLine(), 0);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(listing.FirstVisibleLine(), 1);
        bar->setValue(bar->value() + 3);
        QCOMPARE(listing.FirstVisibleLine(), 1);
        QCOMPARE(listing.PointOf(LineStart(&listing, 1)).y(),
                 listing.fontMetrics().lineSpacing() / 2 - 3);

        // A click lands on the line under the pointer.
        gui::ClickAt(&listing, LineStart(&listing, 4), QPoint(2, 0));
        QCOMPARE(CaretLine(&listing), 4);
        listing.ScrollToLine(700);
        QVERIFY(InView(&listing, 700));
        QCOMPARE(CaretLine(&listing), 4);
    }

    void largeListingOpensLines() {
        gui::RunProgram(120s, [&](QtPlatform& platform, QWidget* main) {
            OpenLargeSet(platform, main);
            auto* listing = Find<ListingView>(main, ids::kListing);
            auto* number = Find<QLabel>(main, ids::kDescriptionNumber);
            auto* opened = Find<QListWidget>(main, ids::kDescriptionList);
            QCOMPARE(listing->LineCount(), kRecords + 1);

            // By a click: the user drags the scroll bar and clicks a line in view.
            QScrollBar* bar = listing->verticalScrollBar();
            bar->setValue(bar->maximum() * 3 / 5);
            const int clicked = listing->FirstVisibleLine() + 2;
            ClickLine(listing, clicked);
            QCOMPARE(CaretLine(listing), clicked);
            Click(Find(main, ids::kSelectLine));
            QCOMPARE(number->text(), QString::number(clicked + 1));
            QCOMPARE(Rows(opened), Expected(clicked));
            QCOMPARE(listing->MarkedLine(), clicked);

            // By the keyboard alone: into the listing, to the end and up a page, then
            // to Select Line and Space.
            QVERIFY(TabTo(main, listing));
            QTest::keyClick(listing, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(listing, Qt::Key_Up);
            QTest::keyClick(listing, Qt::Key_PageUp);
            const int keyed = kRecords - 1 - (listing->VisibleLines() - 1);
            QCOMPARE(CaretLine(listing), keyed);
            QVERIFY(InView(listing, keyed));
            QVERIFY(TabTo(main, Find(main, ids::kSelectLine)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QCOMPARE(number->text(), QString::number(keyed + 1));
            QCOMPARE(Rows(opened), Expected(keyed));

            // Go to Line: Ctrl+G, the number typed over the line offered, Return.
            OnNextModal(DialogObjectName(kGoToLineTemplate), [](QWidget* dialog) {
                auto* field = Find<QLineEdit>(dialog, go_to_line_ids::kLineField);
                QCOMPARE(field->selectedText(), field->text());
                QTest::keyClicks(field, "50000");
                QTest::keyClick(field, Qt::Key_Return);
            });
            QTest::keyClick(main, Qt::Key_G, Qt::ControlModifier);
            Reactivate(main);
            QCOMPARE(CaretLine(listing), 49999);
            QVERIFY(InView(listing, 49999));
            QVERIFY(QTest::qWaitFor([&] { return listing->hasFocus(); }));
            Click(Find(main, ids::kSelectLine));
            QCOMPARE(number->text(), QStringLiteral("50000"));
            QCOMPARE(Rows(opened), Expected(49999));

            // A double click opens the line; Complete stores it back over the same line,
            // shows that line and no line is marked any more.
            const int twice = listing->FirstVisibleLine() + 1;
            QTest::mouseDClick(listing->viewport(), Qt::LeftButton, {},
                               LinePoint(listing, twice, {20, 0}));
            QCOMPARE(number->text(), QString::number(twice + 1));
            QCOMPARE(listing->MarkedLine(), twice);
            Click(Find(main, ids::kComplete));
            QCOMPARE(listing->MarkedLine(), -1);
            QCOMPARE(listing->LineCount(), kRecords + 1);
            QVERIFY(InView(listing, twice));

            // A new description is stored last, and the view shows it.
            gui::ClickRow(Find<QListWidget>(main, ids::kNameList), 0);
            gui::ClickRow(Find<QListWidget>(main, ids::kValueList), 7);
            Click(Find(main, ids::kValueSelected));
            Click(Find(main, ids::kComplete));
            QCOMPARE(listing->LineCount(), kRecords + 2);
            QVERIFY(InView(listing, kRecords));
            QCOMPARE(listing->LineText(kRecords), QStringLiteral("100001)   007,"));
        });
        // Put the set back as it was for the next test.
        WriteLargeSet(m_folder.path(), kRecords);
    }

    void millionLinesScrollSelectCopyAndFollowTheFile() {
        const std::string path = m_folder.filePath("million.exp").toStdString();
        WriteSparseMillion(path);
        ListingView listing(nullptr);
        listing.resize(400, 200);
        listing.SetCopyDelays(0, 0);
        listing.SetLines(std::make_shared<ExperimentLines>(path));
        listing.Apply();
        listing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&listing));
        listing.setFocus();
        QCOMPARE(listing.LineCount(), 1000001);
        QCOMPARE(listing.LineText(3), LineOf(3));

        // To the end and back up a page; the middle by the scroll bar and a click.
        QTest::keyClick(&listing, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(CaretLine(&listing), 1000000);
        QVERIFY(InView(&listing, 1000000));
        QTest::keyClick(&listing, Qt::Key_Up);
        QCOMPARE(listing.LineText(CaretLine(&listing)), LineOf(999999));
        QTest::keyClick(&listing, Qt::Key_PageUp);
        QCOMPARE(CaretLine(&listing), 999999 - (listing.VisibleLines() - 1));
        QScrollBar* bar = listing.verticalScrollBar();
        bar->setValue(500000 * listing.fontMetrics().lineSpacing());
        QCOMPARE(listing.FirstVisibleLine(), 500000);
        ClickLine(&listing, 500002);
        QCOMPARE(CaretLine(&listing), 500002);
        QCOMPARE(listing.LineText(500002), LineOf(500002));

        // Three lines selected with the keys and copied.
        QTest::keyClick(&listing, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&listing, Qt::Key_Down, Qt::ShiftModifier);
        const QString three = LineOf(500002) + "\n" + LineOf(500003) + "\n" + LineOf(500004) + "\n";
        QCOMPARE(listing.SelectedText(), three);
        QApplication::clipboard()->clear();
        QTest::keyClick(&listing, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), three);

        // Copying all of it shows how far it got and may be stopped: nothing is copied.
        bool offered = false;
        OnNextModal("progressDialog", [&](QWidget* window) {
            auto* progress = qobject_cast<QProgressDialog*>(window);
            QCOMPARE(progress->labelText(), QStringLiteral("Copying the selected lines..."));
            auto* cancel = progress->findChild<QPushButton*>();
            offered = cancel && cancel->isVisible();
            if (offered)
                Click(cancel);
        });
        QTest::keyClick(&listing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&listing, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(offered);
        QCOMPARE(QApplication::clipboard()->text(), three);

        // Another program writes over a line the listing has drawn, the file's size
        // unchanged: the listing shows the new line, never the one it kept.
        QCOMPARE(listing.LineText(500003), LineOf(500003));
        {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(std::streamoff{500003} * kRecordSize);
            const ExperimentRecord record = test::MakeRecord({"042"}, kNegative);
            file.write(reinterpret_cast<const char*>(&record), sizeof record);
        }
        QVERIFY(QTest::qWaitFor(
            [&] { return listing.LineText(500003) == QStringLiteral("500004)   042,  NEGATIVE"); },
            1000));

        // Another program appends, and then puts a set of its own in the file's place:
        // the listing shows each within a second.
        {
            std::ofstream file(path, std::ios::app | std::ios::binary);
            const ExperimentRecord record = test::MakeRecord({"007"});
            file.write(reinterpret_cast<const char*>(&record), sizeof record);
        }
        QVERIFY(QTest::qWaitFor([&] { return listing.LineCount() == 1000002; }, 1000));
        QCOMPARE(listing.LineText(1000000), QStringLiteral("1000001)   007,"));
        // Cut back to half under the caret: it goes to the last line there is.
        QVERIFY(CaretLine(&listing) > 500000);
        std::filesystem::resize_file(path, std::uintmax_t{500000} * sizeof(ExperimentRecord));
        QVERIFY(QTest::qWaitFor([&] { return listing.LineCount() == 500001; }, 1000));
        QCOMPARE(CaretLine(&listing), 500000);
        QCOMPARE(listing.LineText(499999), LineOf(499999));
        QCOMPARE(listing.LineText(500000), QString());
        const std::string other = path + ".new";
        test::WriteFileBytes(other, test::RecordsBytes({test::MakeRecord({"001"})}));
        std::filesystem::rename(other, path);
        QVERIFY(QTest::qWaitFor([&] { return listing.LineCount() == 2; }, 1000));
        QCOMPARE(listing.LineText(0), QStringLiteral("1)   001,"));
        // The caret went to the last line there is.
        QCOMPARE(CaretLine(&listing), 1);
        std::filesystem::remove(path);
    }

    void deletionShowsProgressAndCannotStop() {
        gui::RunProgram(120s, [&](QtPlatform& platform, QWidget* main) {
            OpenLargeSet(platform, main);
            platform.SetWorkDelays(0, 0);
            auto* listing = Find<ListingView>(main, ids::kListing);
            ClickLine(listing, 1);
            Click(Find(main, ids::kSelectLine));
            QCOMPARE(Rows(Find<QListWidget>(main, ids::kDescriptionList)), Expected(1));

            // A deletion rewrites the file: its window offers no Cancel.
            bool offersCancel = true;
            OnNextModal("progressDialog", [&](QWidget* window) {
                auto* progress = qobject_cast<QProgressDialog*>(window);
                QCOMPARE(progress->labelText(), QStringLiteral("Deleting the description..."));
                auto* cancel = progress->findChild<QPushButton*>();
                offersCancel = cancel && cancel->isVisible();
                // Closing it does not stop the work either.
                progress->close();
            });
            gui::AnswerMessage(QMessageBox::Ok);
            Click(Find(main, ids::kDeleteLine));
            QVERIFY(!offersCancel);
            QCOMPARE(QFileInfo(m_folder.filePath("big.exp")).size(),
                     qint64(kRecords - 1) * qint64(sizeof(ExperimentRecord)));
            QCOMPARE(listing->LineCount(), kRecords);
            QCOMPARE(listing->LineText(1), LineOf(2, 2));
        });
        WriteLargeSet(m_folder.path(), kRecords);
    }
};

} // namespace quillet

QTEST_MAIN(quillet::ListingViewTest)
#include "ListingViewTest.moc"
