#pragma once

// Reading and clicking the listing view of a real window.

#include "platform/qt/ListingView.h"

#include <QStringList>
#include <QTest>

namespace quillet::gui {

// The listing as it is drawn, one "\n" after each line but the last.
inline QString ShownText(const ListingView* listing) {
    QStringList lines;
    for (int line = 0; line < listing->LineCount(); ++line)
        lines << listing->LineText(line);
    return lines.join('\n');
}

// Clicks into the listing at the character position pos, moved by offset.
inline void ClickAt(ListingView* listing, int pos, QPoint offset = {}) {
    QTest::mouseClick(listing->viewport(), Qt::LeftButton, {}, listing->PointOf(pos) + offset);
}

} // namespace quillet::gui
