#include "ui/design/setup_palette.h"

#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tavik {

const QLinearGradient& SetupPalette::darkGradient() {
    static const QLinearGradient gradient = [] {
        QLinearGradient g(0, 0, 1, 1);
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, QColor::fromRgbF(0.21f, 0.21f, 0.21f));
        g.setColorAt(1, QColor::fromRgbF(0.08f, 0.08f, 0.08f));
        return g;
    }();
    return gradient;
}

SetupSymbol::SetupSymbol(const QString& systemName, QWidget* parent) : QWidget(parent), systemName_(systemName) {
    setFixedSize(sizeHint());
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QSize SetupSymbol::sizeHint() const { return QSize(int(kSide), int(kSide)); }

void SetupSymbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kSide, kSide);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(path, SetupPalette::darkGradient());
    SymbolView::paint(p, systemName_, kSymbolPoints, Qt::white, box);
}

QFont SetupPillStyle::font() { return OS::tavikText(13, QFont::DemiBold); }

QColor SetupPillStyle::foreground() const { return filled ? QColor(Qt::white) : OS::text().resolve(Appearance::aqua); }

QColor SetupPillStyle::fill() const { return filled ? OS::text().resolve(Appearance::aqua) : QColor(Qt::white); }

QSize SetupPillStyle::sizeHint(const QString& label, const QString& glyph) const {
    const QFontMetricsF fm(font());
    double w = fm.horizontalAdvance(label) + 2 * kHorizontalMargin;
    if (!glyph.isEmpty()) w += fm.height() + kGlyphSpacing;
    const double h = std::max(kMinHeight, fm.height() + 2 * kVerticalMargin);
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void SetupPillStyle::paint(QPainter& p, const QRectF& rect, const QString& label, const QString& glyph, bool pressed,
                           bool enabled) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(pressed ? kPressedOpacity : (enabled ? 1.0 : 0.5));
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    p.fillPath(capsule, fill());
    if (!filled) {
        p.setPen(QPen(OS::rule().resolve(Appearance::aqua), 1));
        p.drawPath(capsule);
    }
    const QFont f = font();
    const QFontMetricsF fm(f);
    const double glyphSide = glyph.isEmpty() ? 0 : fm.height();
    const double textW = fm.horizontalAdvance(label);
    const double total = textW + (glyph.isEmpty() ? 0 : glyphSide + kGlyphSpacing);
    double x = rect.center().x() - total / 2;
    p.setFont(f);
    p.setPen(foreground());
    p.drawText(QRectF(x, rect.top(), textW + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    if (!glyph.isEmpty()) {
        x += textW + kGlyphSpacing;
        SymbolView::paint(p, glyph, 13, foreground(),
                          QRectF(x, rect.center().y() - glyphSide / 2, glyphSide, glyphSide));
    }
    p.restore();
}

SetupPillButton::SetupPillButton(const QString& label, const QString& glyph, SetupPillStyle style, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), style_(style) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SetupPillButton::setLabel(const QString& label) {
    if (label == text()) return;
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize SetupPillButton::sizeHint() const { return style_.sizeHint(text(), glyph_); }

QSize SetupPillButton::minimumSizeHint() const { return QSize(int(SetupPillStyle::kMinHeight), sizeHint().height()); }

void SetupPillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    style_.paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), text(), glyph_, isDown(), isEnabled());
}

}  // namespace tavik
