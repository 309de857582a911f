#include "ui/design/charcoal_surface.h"

#include "ui/design/charcoal_palette.h"
#include "ui/design/design_environment.h"
#include "ui/design/symbol_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <cmath>

namespace tavik {

namespace {

// A rectangle with only its top corners rounded.
QPainterPath topRounded(const QRectF& r, double radius) {
    const double k = std::min({radius, r.width() / 2, r.height()});
    QPainterPath p;
    p.moveTo(r.left(), r.bottom());
    p.lineTo(r.left(), r.top() + k);
    p.arcTo(QRectF(r.left(), r.top(), 2 * k, 2 * k), 180, -90);
    p.lineTo(r.right() - k, r.top());
    p.arcTo(QRectF(r.right() - 2 * k, r.top(), 2 * k, 2 * k), 90, -90);
    p.lineTo(r.right(), r.bottom());
    p.closeSubpath();
    return p;
}

}  // namespace

CharcoalSurface::CharcoalSurface(bool site, QWidget* parent) : QWidget(parent), site_(site) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CharcoalSurface::paint(QPainter& p, const QRectF& r, bool site) {
    if (r.width() <= 0 || r.height() <= 0) return;
    const QColor first = site ? CharcoalPalette::siteTop() : CharcoalPalette::top();
    const QColor second = site ? CharcoalPalette::siteBottom() : CharcoalPalette::bottom();
    const QColor glow = site ? CharcoalPalette::siteGlow() : CharcoalPalette::glow();
    p.save();
    // A slightly slanted fall from (0.29, 0) to (0.71, 1) of the box.
    QLinearGradient fall(r.left() + 0.29 * r.width(), r.top(), r.left() + 0.71 * r.width(), r.bottom());
    fall.setColorAt(0, first);
    fall.setColorAt(0.78, second);
    fall.setColorAt(1, second);
    p.fillRect(r, fall);
    // A soft highlight near the upper left: an ellipse as wide and as high as
    // the box, centred at (0.15, 0.28), fading out by 0.6 of its radius.
    QRadialGradient light(QPointF(0, 0), 1);
    light.setColorAt(0, glow);
    QColor clear = glow;
    clear.setAlpha(0);
    light.setColorAt(0.6, clear);
    light.setColorAt(1, clear);
    QTransform t;
    t.translate(r.left() + 0.15 * r.width(), r.top() + 0.28 * r.height());
    t.scale(r.width(), r.height());
    QBrush brush(light);
    brush.setTransform(t);
    p.fillRect(r, brush);
    p.restore();
}

void CharcoalSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), site_);
}

CharcoalLip::CharcoalLip(const QColor& fill, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius) {
    setFixedHeight(int(std::ceil(radius)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CharcoalLip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(topRounded(rect(), radius_), fill_);
}

CharcoalHero::CharcoalHero(QWidget* content, std::optional<QColor> lip, QWidget* parent)
    : QWidget(parent), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    content_->setParent(this);
    column->addWidget(content_);
    if (lip) {
        lip_ = new CharcoalLip(*lip, 24, this);
        column->addWidget(lip_);
    }
    // Everything inside draws in its dark, on-charcoal appearance.
    DesignEnvironment::setAppearance(this, Appearance::darkAqua);
    DesignEnvironment::setOnCharcoal(this, true);
}

void CharcoalHero::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(topRounded(rect(), 16));
    CharcoalSurface::paint(p, rect(), true);
}

CharcoalTile::CharcoalTile(const QString& symbol, double size, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CharcoalTile::sizeHint() const {
    const int s = int(std::ceil(size_));
    return QSize(s, s);
}

void CharcoalTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(width() / 2.0 - size_ / 2, height() / 2.0 - size_ / 2, size_, size_);
    p.setPen(Qt::NoPen);
    p.setBrush(CharcoalPalette::fillGradient());
    p.drawRoundedRect(box, cornerRadius(), cornerRadius());
    SymbolView::paint(p, symbol_, glyphSize(), CharcoalPalette::ink(), box);
}

}  // namespace tavik
