#include "ui/design/charcoal_palette.h"

namespace tavik {

namespace {
QColor rgba(int r, int g, int b, double a = 1) {
    QColor c(r, g, b);
    c.setAlphaF(float(a));
    return c;
}

QLinearGradient topToBottom(const QColor& from, const QColor& to) {
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}
}  // namespace

QColor CharcoalPalette::top() { return rgba(30, 31, 34); }
QColor CharcoalPalette::bottom() { return rgba(10, 10, 11); }
QColor CharcoalPalette::glow() { return rgba(58, 61, 67, 0.38); }
QColor CharcoalPalette::siteTop() { return rgba(48, 50, 54); }
QColor CharcoalPalette::siteBottom() { return rgba(20, 21, 22); }
QColor CharcoalPalette::siteGlow() { return QColor(68, 71, 77, 112); }
QColor CharcoalPalette::ink() { return rgba(250, 250, 252); }
QColor CharcoalPalette::silver() { return rgba(169, 174, 183); }
QColor CharcoalPalette::white07() { return rgba(255, 255, 255, 0.07); }
QColor CharcoalPalette::white12() { return rgba(255, 255, 255, 0.12); }
QColor CharcoalPalette::white14() { return rgba(255, 255, 255, 0.14); }

QLinearGradient CharcoalPalette::fillGradient() { return topToBottom(siteTop(), siteBottom()); }

QLinearGradient CharcoalPalette::whiteGradient() {
    return topToBottom(QColor::fromRgbF(0.96f, 0.96f, 0.96f), QColor::fromRgbF(0.70f, 0.70f, 0.70f));
}

}  // namespace tavik
