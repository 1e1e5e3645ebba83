/*
 * Follows long work from its outermost Begin, which starts the clock and filters the application's
 * events, to the matching End, which undoes both cursor and window. The work has to call Progress
 * often: the cursor and the window come up there, the windows get to repaint, and the result tells
 * whether to go on.
 */
#include "platform/qt/WorkIndicator.h"

#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>

#include <algorithm>

namespace quillet {

namespace {
// Steps of the progress bar: finer than any window shows.
constexpr int kSteps = 1000;
// How often the windows get to repaint while the progress window shows.
constexpr int kRepaintInterval = 40;
} // namespace

WorkIndicator::WorkIndicator() = default;

// Work still open is ended level by level, or the busy cursor would stay on.
WorkIndicator::~WorkIndicator() {
    while (m_depth > 0)
        End();
}

void WorkIndicator::Begin(QWidget* owner, const QString& text, bool canStop) {
    // Nested work keeps the first clock and stop request: Begin, Begin, End, End takes the depth
    // through 1, 2, 1, 0, and only the last End clears up.
    if (m_depth++ == 0) {
        m_clock.start();
        m_stopped = false;
        qApp->installEventFilter(this);
    }
    m_owner = owner;
    m_text = text;
    m_canStop = canStop;
    if (m_progress) {
        m_progress->setLabelText(text);
        m_progress->setValue(0);
        if (!canStop)
            m_progress->setCancelButton(nullptr);
    }
}

bool WorkIndicator::Progress(std::int64_t done, std::int64_t total) {
    if (m_depth == 0)
        return true;
    const qint64 elapsed = m_clock.elapsed();
    // Override cursors stack, so the flag sees to one push for the one restore in End.
    if (!m_busyCursor && elapsed >= m_busyDelay) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (!m_progress && total > 0 && elapsed >= m_progressDelay)
        ShowProgressWindow();
    if (m_progress) {
        // 250 of 800 gives 312 of the 1000 steps; the cap holds when done runs past total.
        const int value =
            total > 0 ? static_cast<int>(std::min<std::int64_t>(kSteps, done * kSteps / total)) : 0;
        // On a modal QProgressDialog setValue also processes events, so an unchanged value is
        // skipped.
        if (value != m_progress->value())
            m_progress->setValue(value);
        if (m_sinceEvents.elapsed() >= kRepaintInterval)
            LetWindowsRepaint();
        if (m_canStop && m_progress->wasCanceled())
            m_stopped = true;
    }
    return !m_stopped;
}

void WorkIndicator::ShowProgressWindow() {
    m_progress = std::make_unique<QProgressDialog>(m_text, QString(), 0, kSteps, m_owner);
    m_progress->setObjectName(QStringLiteral("progressDialog"));
    m_progress->setWindowTitle(QtPlatform::ProgramCaption());
    m_progress->setWindowModality(Qt::ApplicationModal);
    // Reaching the last step must not hide or reset the window, since nested work may start again
    // from 0.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    if (m_canStop)
        m_progress->setCancelButtonText(tr("Cancel"));
    else
        m_progress->setCancelButton(nullptr);
    m_progress->show();
    LetWindowsRepaint();
}

void WorkIndicator::LetWindowsRepaint() {
    QCoreApplication::processEvents();
    // Started after the events, so that the time they took does not count; ShowProgressWindow gets
    // here before Progress first reads this timer.
    m_sinceEvents.start();
}

void WorkIndicator::End() {
    if (m_depth == 0 || --m_depth > 0)
        return;
    qApp->removeEventFilter(this);
    if (m_progress) {
        m_progress.reset();
        // The window the work ran for takes the input again, its focus where it was.
        if (m_owner)
            m_owner->activateWindow();
    }
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
}

bool WorkIndicator::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only Cancel of work that may stop takes input.
        const bool inProgress = widget && m_progress &&
                                (widget == m_progress.get() || m_progress->isAncestorOf(widget));
        if (inProgress && m_canStop)
            return false;
        // A window asked to close while the work runs stays open.
        event->ignore();
        return true;
    }
    // Paint and timer events, among others, go on to their receivers, so the windows redraw during
    // the work.
    default:
        return false;
    }
}

} // namespace quillet
