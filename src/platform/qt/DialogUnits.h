#pragma once

#include <QFont>
#include <QRect>

namespace quillet {

// Dialog units of a font: a quarter of its average character width across and an
// eighth of its height down, so that templates keep their proportions in any font.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

private:
    double m_baseX;
    double m_baseY;
};

} // namespace quillet
