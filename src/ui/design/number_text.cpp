#include "ui/design/number_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tavik {

double NumberText::digitAdvance(const QFont& font) {
    const QFontMetricsF fm(font);
    double widest = 0;
    for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, fm.horizontalAdvance(QLatin1Char(d)));
    return widest;
}

double NumberText::width(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const double cell = digitAdvance(font);
    double w = 0;
    for (const QChar c : text) w += c.isDigit() ? cell : fm.horizontalAdvance(c);
    return w;
}

void NumberText::draw(QPainter& p, const QRectF& rect, const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const double cell = digitAdvance(font);
    const double baseline = rect.center().y() + (fm.ascent() - fm.descent()) / 2;
    p.save();
    p.setFont(font);
    double x = rect.left();
    for (const QChar c : text) {
        const double adv = fm.horizontalAdvance(c);
        if (c.isDigit()) {
            p.drawText(QPointF(x + (cell - adv) / 2, baseline), QString(c));
            x += cell;
        } else {
            p.drawText(QPointF(x, baseline), QString(c));
            x += adv;
        }
    }
    p.restore();
}

}  // namespace tavik
