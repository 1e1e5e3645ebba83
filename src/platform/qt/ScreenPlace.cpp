#include "platform/qt/ScreenPlace.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace quillet {

namespace {
constexpr int kBorder = 4;

// The top-left corner of a frame of the size moved into the area (its top-left corner
// first, should the area be too small).
QPoint Within(QPoint at, const QSize& frame, const QRect& area) {
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height())));
    return at;
}
} // namespace

QSize FrameAllowance() {
    const int titleBar = 2 * QFontMetrics(QApplication::font()).height();
    return {2 * kBorder, titleBar + 2 * kBorder};
}

QRect FreeArea(const QWidget* window) {
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize FitInto(const QSize& wanted, const QRect& area) {
    const QSize room = area.size() - FrameAllowance();
    return wanted.boundedTo(room.expandedTo(QSize(1, 1)));
}

void CentreIn(QWidget* window, const QRect& area) {
    const QSize frame = window->size() + FrameAllowance();
    const QPoint centred(area.left() + (area.width() - frame.width()) / 2,
                         area.top() + (area.height() - frame.height()) / 2);
    window->move(Within(centred, frame, area));
}

void PlaceBeside(QWidget* window, QWidget* owner, int narrowest) {
    const QRect area = FreeArea(owner);
    QRect ownerFrame = owner->frameGeometry();
    const QSize allowance = FrameAllowance();
    window->resize(FitInto(window->size(), area));
    // Too little room on either side of the owner, but enough once it stands at the
    // left edge of the screen: it moves there.
    if (std::max(area.right() - ownerFrame.right(), ownerFrame.left() - area.left()) -
                allowance.width() <
            narrowest &&
        area.width() - ownerFrame.width() - allowance.width() >= narrowest) {
        owner->move(area.left(), ownerFrame.top());
        ownerFrame.moveLeft(area.left());
    }
    // The wider side of the owner, when the window fits there at its narrowest.
    const int roomRight = area.right() - ownerFrame.right() - allowance.width();
    const int roomLeft = ownerFrame.left() - area.left() - allowance.width();
    const int room = std::max(roomRight, roomLeft);
    if (room >= narrowest) {
        window->resize(std::min(window->width(), room), window->height());
        const QSize frame = window->size() + allowance;
        const QPoint at = roomRight >= roomLeft
                              ? QPoint(ownerFrame.right() + 1, ownerFrame.top())
                              : QPoint(ownerFrame.left() - frame.width(), ownerFrame.top());
        window->move(Within(at, frame, area));
        return;
    }
    // No room beside it on this screen: the owner goes to the right edge, where its
    // buttons stay in view, and the window, at its narrowest, to the left edge over the
    // start of the owner's lists.
    window->resize(std::min(window->width(), std::max(narrowest, room)), window->height());
    const QSize frame = window->size() + allowance;
    owner->move(std::max(area.left(), area.right() + 1 - ownerFrame.width()), ownerFrame.top());
    window->move(Within(QPoint(area.left(), ownerFrame.top()), frame, area));
}

void KeepFrameOnScreen(QWidget* window) {
    // The frame is known only once the window manager has put it around the window, a
    // moment after the window is shown.
    for (const int delay : {0, 100, 400}) {
        QTimer::singleShot(delay, window, [window] {
            if (!window->isVisible() || window->isMaximized() || window->isFullScreen())
                return;
            const QRect area = FreeArea(window);
            const QRect frame = window->frameGeometry();
            const QPoint client = window->pos();
            QPoint at = client;
            if (frame.top() < area.top())
                at.ry() += area.top() - frame.top();
            if (frame.left() < area.left())
                at.rx() += area.left() - frame.left();
            if (at != client)
                window->move(at);
        });
    }
}

} // namespace quillet
