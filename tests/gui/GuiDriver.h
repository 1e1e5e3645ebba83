#pragma once

// Helpers that drive real Qt windows from a test: running the program, answering the
// next modal window, clicking controls by object name, and a watchdog that closes what a
// failed step left open so that a failure never hangs the run.

#include "app/Vormex.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

namespace quillet::gui {

// The answers registered with OnNextModal that no window has used yet, in the order
// they were registered. The hook sees every window that shows: the first answer that
// names it runs once the window's own event loop takes over, with no polling, so that
// a window that shows only briefly is answered all the same.
class ModalHook : public QObject {
public:
    struct Pending {
        QString name;
        std::function<void(QWidget*)> action;
    };

    static ModalHook& Instance() {
        static auto* hook = [] {
            auto* created = new ModalHook;
            qApp->installEventFilter(created);
            return created;
        }();
        return *hook;
    }

    QList<Pending> pending;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (pending[i].name != window->objectName())
                continue;
            std::function<void(QWidget*)> action = pending.takeAt(i).action;
            QPointer<QWidget> shown(window);
            QMetaObject::invokeMethod(
                window,
                [shown, action, name = window->objectName()] {
                    if (shown && shown->isVisible())
                        action(shown);
                    else
                        QTest::qFail(qPrintable(name + " closed before it was answered"), __FILE__,
                                     __LINE__);
                },
                Qt::QueuedConnection);
            break;
        }
        return false;
    }
};

// Runs action on the next window called name once it is shown: a modal dialog, a
// message box or a progress window.
inline void OnNextModal(const QString& name, std::function<void(QWidget*)> action) {
    ModalHook::Instance().pending.append({name, std::move(action)});
}

// Fails for every answer that no window used, and drops them.
inline void CheckNoModalPending() {
    for (const ModalHook::Pending& left : std::exchange(ModalHook::Instance().pending, {}))
        QTest::qFail(qPrintable(QStringLiteral("no window %1 appeared").arg(left.name)), __FILE__,
                     __LINE__);
}

// The program's main window while it runs: an ordinary top-level window, not modal.
inline QWidget* MainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == DialogObjectName(kMainFormTemplate) && window->isVisible())
            return window;
    return nullptr;
}

// The window the user works in now: the topmost modal one, else the main window.
inline QWidget* WorkingWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return MainWindow();
}

// Presses a key as the user would, in the active window.
inline void PressKey(QWidget* widget, Qt::Key key) {
    widget->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget->window()));
    QTest::keyClick(widget, key);
}

// Closes every modal window, one per tick, once the time is up: a step that failed
// leaves no window waiting for an answer, and the program ends.
class Watchdog {
public:
    explicit Watchdog(int milliseconds = 60000) {
        m_timer.setInterval(milliseconds);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_timer.setInterval(50);
            auto* modal = qobject_cast<QDialog*>(WorkingWindow());
            if (!modal)
                return;
            m_fired = true;
            // A question answers OK: "Close the form anyway?" answered Cancel would keep
            // the form open, and the next tick would ask it again for ever.
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box && box->button(QMessageBox::Ok))
                box->button(QMessageBox::Ok)->click();
            else
                modal->reject();
        });
        m_timer.start();
    }
    bool Fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

template <class Widget = QWidget> Widget* Find(QWidget* window, const QString& name) {
    return window->findChild<Widget*>(name);
}

// The object name of the widget of a control, from the control's id.
inline QString ObjectName(int id) {
    return ControlObjectName(id);
}

// The control of a window by its template id, as a widget, a list or a button.
template <class Widget = QWidget> Widget* Find(QWidget* window, int id) {
    return Find<Widget>(window, ObjectName(id));
}

inline QWidget* Control(QWidget* window, int id) {
    return Find(window, id);
}

inline QListWidget* List(QWidget* window, int id) {
    return Find<QListWidget>(window, id);
}

inline bool IsChecked(QWidget* window, int id) {
    return Find<QAbstractButton>(window, id)->isChecked();
}

inline void Click(QWidget* widget) {
    QVERIFY2(widget, "no widget to click");
    QVERIFY2(widget->isVisible(), qPrintable(widget->objectName() + " is not visible"));
    QTest::mouseClick(widget, Qt::LeftButton);
}

inline void ClickRow(QListWidget* list, int row) {
    QVERIFY(list);
    QListWidgetItem* item = list->item(row);
    QVERIFY2(item, qPrintable(QStringLiteral("%1 has no row %2").arg(list->objectName()).arg(row)));
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

inline QStringList Rows(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// Answers the next message box with the button, checking its text when one is given.
inline void AnswerMessage(QMessageBox::StandardButton button, const QString& text = {}) {
    OnNextModal(QStringLiteral("messageBox"), [button, text](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!text.isEmpty())
            QCOMPARE(box->text(), text);
        Click(box->button(button));
    });
}

// Captions of the window that do not fit their control, or that reach outside the
// window: "ctl1007 'Parameterization' 120 < 128".
inline QStringList ClippedCaptions(QWidget* window) {
    QStringList clipped;
    auto check = [&clipped](QWidget* widget, const QString& text, int need) {
        if (text.isEmpty())
            return;
        if (widget->width() < need)
            clipped << QStringLiteral("%1 '%2' %3 < %4")
                           .arg(widget->objectName(), text)
                           .arg(widget->width())
                           .arg(need);
        const QRect inParent = widget->geometry();
        if (widget->parentWidget() && !widget->parentWidget()->rect().contains(inParent))
            clipped << QStringLiteral("%1 '%2' outside its window").arg(widget->objectName(), text);
    };
    for (auto* label : window->findChildren<QLabel*>())
        check(label, label->text(), label->sizeHint().width());
    for (auto* button : window->findChildren<QAbstractButton*>())
        check(button, button->text(), button->sizeHint().width());
    for (auto* group : window->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        check(group, group->title(), title.right() + 1);
    }
    return clipped;
}

// Runs the program on the Qt platform until its main form closes. script runs in the
// main form's modal loop once the main window is shown, with the platform and the main
// window. What the script leaves open of the main form, Close Form ends afterwards;
// beforeClose runs first when given, to answer what closing the form will ask. Fails when
// the watchdog had to close a window left open after limit, or an answer was left unused.
// Returns whether the main window was still shown when the script returned.
inline bool RunProgram(std::chrono::milliseconds limit,
                       const std::function<void(QtPlatform&, QWidget* main)>& script,
                       const std::function<void(QtPlatform&, QWidget* main)>& beforeClose = {}) {
    Watchdog watchdog(static_cast<int>(limit.count()));
    QtPlatform platform;
    Vormex program(platform);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* main = MainWindow();
        QVERIFY(main && main->objectName() == DialogObjectName(kMainFormTemplate));
        QVERIFY(QTest::qWaitForWindowExposed(main));
        script(platform, main);
        shown = main->isVisible();
        if (WorkingWindow() == main) {
            if (beforeClose)
                beforeClose(platform, main);
            Click(Control(main, kIdCancel));
        }
    });
    [&] {
        QVERIFY(!program.InitInstance());
        CheckNoModalPending();
        QVERIFY2(!watchdog.Fired(), "a window was left waiting for an answer");
    }();
    return shown;
}

// Settings of the run in folders of their own: the user's and the system-wide profile.
class ThrowawaySettings {
public:
    ThrowawaySettings() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, UserFolder());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, SystemFolder());
    }
    QString UserFolder() const { return m_dir.filePath(QStringLiteral("user")); }
    QString SystemFolder() const { return m_dir.filePath(QStringLiteral("system")); }
    // Writes the entry into the user's (or the system-wide) profile of the program.
    void Write(const QString& key, const QString& value, bool system = false) const {
        QSettings settings(QSettings::IniFormat,
                           system ? QSettings::SystemScope : QSettings::UserScope,
                           QStringLiteral("quillet"), QStringLiteral("quillet"));
        settings.setValue(key, value);
    }
    void Clear() const {
        QDir(UserFolder()).removeRecursively();
        QDir(SystemFolder()).removeRecursively();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace quillet::gui
