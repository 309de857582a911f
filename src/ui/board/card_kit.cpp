#include "ui/board/card_kit.h"

namespace tavik {

void cardBase(Pen&, double, double, double, const QColor&, bool) {}
const QImage& glassNoiseTile() {
    static const QImage tile;
    return tile;
}
QColor rgba(double r, double g, double b, double a) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
std::optional<QColor> stepAccent(std::string_view) { return std::nullopt; }
QColor stepNeutral(double a) { return rgba(23 / 255.0, 24 / 255.0, 27 / 255.0, a); }
StepInk stepInk(std::string_view) { return {}; }
QFont cardFont(double size, QFont::Weight weight) {
    QFont f;
    f.setPointSizeF(size);
    f.setWeight(weight);
    return f;
}

}  // namespace tavik
