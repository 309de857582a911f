#pragma once
// Numbers drawn with digits of equal width, so counts do not jitter while
// they change. Inter's default figures are proportional and Qt 6.4 cannot
// ask a font for its tabular figures, so each digit is centred in a cell as
// wide as the widest digit.
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace tavik {

class NumberText {
public:
    static double digitAdvance(const QFont& font);
    static double width(const QFont& font, const QString& text);
    // Draws `text` vertically centred in `rect`, starting at its left edge.
    static void draw(QPainter& p, const QRectF& rect, const QFont& font, const QString& text);
};

}  // namespace tavik
