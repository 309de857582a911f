#include "ui/account/pill_button.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavik {
namespace {
constexpr double kGlyphGap = 6;
}  // namespace

PillButton::PillButton(const QString& label, const QString& symbol, const Look& look, QWidget* parent)
    : OSButton(parent), label_(label), symbol_(symbol), look_(look) {
    usePress();
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setLabel(const QString& label) {
    if (label_ == label) return;
    label_ = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void PillButton::setSymbol(const QString& symbol, bool trailing) {
    symbol_ = symbol;
    trailing_ = trailing;
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const {
    const QFont font = OS::tavikText(look_.fontSize, look_.weight);
    const QFontMetricsF m(font);
    double w = m.horizontalAdvance(label_) + 2 * look_.padX;
    if (!symbol_.isEmpty()) w += look_.fontSize + kGlyphGap;
    const double h = look_.height > 0 ? look_.height : m.height() + 2 * look_.padY;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

QColor PillButton::fillColor() const {
    if (look_.fill) return *look_.fill;
    const bool charcoal = DesignEnvironment::onCharcoal(this);
    if (!look_.filled) return Qt::transparent;
    // On charcoal the fill turns light so that the pill still stands out.
    return charcoal ? QColor(Qt::white) : DesignEnvironment::resolve(OS::text(), this);
}

QColor PillButton::inkColor() const {
    if (look_.ink) return *look_.ink;
    const bool charcoal = DesignEnvironment::onCharcoal(this);
    if (look_.filled) return charcoal ? QColor(20, 20, 22) : DesignEnvironment::resolve(OS::onAction(), this);
    return charcoal ? QColor(Qt::white) : DesignEnvironment::resolve(OS::text(), this);
}

void PillButton::paintLabel(QPainter& p, const QRectF& r) {
    QPainterPath capsule;
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, fillColor());
    if (!look_.filled && !look_.fill) {
        QColor rim = DesignEnvironment::onCharcoal(this) ? QColor(255, 255, 255, 60)
                                                         : DesignEnvironment::resolve(OS::fieldRim(), this);
        p.setPen(QPen(rim, 1));
        p.drawPath(capsule);
    }

    const QFont font = OS::tavikText(look_.fontSize, look_.weight);
    const QFontMetricsF m(font);
    const double textW = m.horizontalAdvance(label_);
    const double glyph = symbol_.isEmpty() ? 0 : look_.fontSize;
    const double total = textW + (glyph > 0 ? glyph + kGlyphGap : 0);
    double x = r.center().x() - total / 2;
    const QColor ink = inkColor();
    auto drawGlyph = [&] {
        SymbolView::paint(p, symbol_, glyph, ink, QRectF(x, r.center().y() - glyph / 2, glyph, glyph));
        x += glyph + kGlyphGap;
    };
    if (glyph > 0 && !trailing_) drawGlyph();
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(x, r.top(), textW + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
    x += textW + kGlyphGap;
    if (glyph > 0 && trailing_) drawGlyph();
}

}  // namespace tavik
