#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace quillet {

// Where windows go on the screen. The window manager's title bar and frame are not
// known before a window is shown: they are reckoned as two lines of the desktop's text
// above and a thin border around, so that a window placed here shows its title bar.

// The room the title bar and the frame take beyond a window's own size.
QSize FrameAllowance();

// The free area of the screen the window is on (or of the primary screen).
QRect FreeArea(const QWidget* window);

// The largest size no larger than wanted whose window, frame included, fits the area.
QSize FitInto(const QSize& wanted, const QRect& area);

// Moves the window, frame included, into the middle of the area.
void CentreIn(QWidget* window, const QRect& area);

// Moves the window, frame included, beside the owner's frame, on its wider side, made
// narrower (down to narrowest) to fit there; the owner moves to the left edge of the
// screen when that makes the room. When even that does not fit, the owner goes to the
// right edge and the window, at its narrowest, to the left edge. Always within the free
// area, no larger than it.
void PlaceBeside(QWidget* window, QWidget* owner, int narrowest);

// Once the window manager has framed the shown window, moves it back into its free area
// where its frame, title bar first, lies outside.
void KeepFrameOnScreen(QWidget* window);

} // namespace quillet
