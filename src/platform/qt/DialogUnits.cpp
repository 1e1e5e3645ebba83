#include "platform/qt/DialogUnits.h"

#include <QFontMetricsF>
#include <QString>
#include <QtMath>

namespace quillet {

DialogUnits::DialogUnits(const QFont& font) {
    // The average width is taken over the 52 letters, as dialog toolkits do; the
    // font's own average character width underrates proportional fonts.
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    m_baseX = metrics.horizontalAdvance(kLetters) / 52.0;
    m_baseY = metrics.height();
}

int DialogUnits::X(int units) const {
    return qRound(units * m_baseX / 4.0);
}

int DialogUnits::Y(int units) const {
    return qRound(units * m_baseY / 8.0);
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    const int left = X(x);
    const int top = Y(y);
    // Right and bottom edges are mapped on their own so that adjacent controls meet.
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

} // namespace quillet
