#include "ui/shell/header_glyph.h"

#include "core/shell/scroll_activity.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/os.h"
#include "ui/design/row_hover.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavik {
namespace {

constexpr double kRadius = 17;
constexpr double kHintPadX = 12;
constexpr double kHintPadY = 10;
constexpr double kHintSpacing = 3;
constexpr double kHintRadius = 12;

QFont hintTitleFont() { return DisplayFont::systemFont(12, QFont::DemiBold); }
QFont hintHelpFont() { return DisplayFont::systemFont(11, QFont::Normal); }

// The hover hint: the glyph's title over its sentence, on the text colour.
// Decorative for assistive technology (the glyph itself carries both texts)
// and transparent to the pointer.
class HintBubble : public QWidget {
public:
    HintBubble(const QString& title, const QString& help, const QWidget* from, QWidget* parent)
        : QWidget(parent),
          title_(title),
          help_(help),
          ink_(DesignEnvironment::resolve(OS::paper(), from)),
          fill_(DesignEnvironment::resolve(OS::text(), from)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QString());
        const double inner = HeaderGlyph::kHintWidth - 2 * kHintPadX;
        titleH_ = QFontMetricsF(hintTitleFont()).height();
        helpH_ = QFontMetricsF(hintHelpFont())
                     .boundingRect(QRectF(0, 0, inner, 10'000), Qt::TextWordWrap | Qt::AlignLeft, help_)
                     .height();
        setFixedSize(int(HeaderGlyph::kHintWidth), int(std::ceil(2 * kHintPadY + titleH_ + kHintSpacing + helpH_)));
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, int(0.12 * 255)));
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 3);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kHintRadius, kHintRadius);
        p.fillPath(shape, fill_);
        const double inner = width() - 2 * kHintPadX;
        p.setFont(hintTitleFont());
        p.setPen(ink_);
        p.drawText(QRectF(kHintPadX, kHintPadY, inner, titleH_), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   title_);
        QColor help = ink_;
        help.setAlphaF(0.78f);
        p.setFont(hintHelpFont());
        p.setPen(help);
        p.drawText(QRectF(kHintPadX, kHintPadY + titleH_ + kHintSpacing, inner, helpH_),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, help_);
    }

private:
    QString title_;
    QString help_;
    QColor ink_;
    QColor fill_;
    double titleH_ = 0;
    double helpH_ = 0;
};

}  // namespace

HeaderGlyph::HeaderGlyph(HeaderGlyphSpec spec, std::function<void()> tap, ScrollActivity* activity, QWidget* parent)
    : OSButton(parent),
      spec_(std::move(spec)),
      tap_(std::move(tap)),
      activity_(activity ? activity : &ScrollActivity::shared()) {
    useFeedback({OSFeedbackShape::rounded(kRadius), false, std::nullopt, true});
    setFixedSize(int(kSize), int(kSize));
    setEnabled(spec_.enabled && bool(tap_));
    setAccessibleName(QString::fromStdString(spec_.title));
    setAccessibleDescription(QString::fromStdString(spec_.help));
    RowHover::attach(this, [this](bool over) { setHovered(over && activity_->allowHover(over)); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        setHovered(false);
        if (tap_) tap_();
    });
}

HeaderGlyph::~HeaderGlyph() { delete hint_.data(); }

QColor HeaderGlyph::tint(bool enabled, bool on, bool hovered, const QWidget* at) {
    if (!enabled) {
        QColor c = DesignEnvironment::resolve(OS::faint(), at);
        c.setAlphaF(c.alphaF() * 0.45f);
        return c;
    }
    if (on) return DesignEnvironment::resolve(OS::text(), at);
    if (hovered) return DesignEnvironment::resolve(OS::dim(), at);
    return DesignEnvironment::resolve(OS::faint(), at);
}

QColor HeaderGlyph::fill(bool on, bool hovered, bool light) {
    if (on) return light ? QColor::fromRgbF(0, 0, 0, 0.0372f) : QColor::fromRgbF(1, 1, 1, 0.06f);
    if (hovered) return light ? QColor::fromRgbF(0, 0, 0, 0.0248f) : QColor::fromRgbF(1, 1, 1, 0.04f);
    return QColor(242, 242, 247);
}

void HeaderGlyph::paintLabel(QPainter& p, const QRectF& rect) {
    const bool light = DesignEnvironment::appearance(this) == Appearance::aqua;
    QPainterPath disc;
    disc.addRoundedRect(rect, kRadius, kRadius);
    p.fillPath(disc, fill(spec_.on, hovered_, light));
    p.save();
    const StartupPiece::Spec piece{true, DesignEnvironment::resolve(OS::text(), this), std::nullopt};
    const QRectF mark(rect.center() - QPointF(kSymbolPoints / 2, kSymbolPoints / 2),
                      QSizeF(kSymbolPoints, kSymbolPoints));
    if (!StartupPiece::paintCover(p, this, mark, piece))
        SymbolView::paint(p, QString::fromStdString(spec_.name), kSymbolPoints,
                          tint(isEnabled(), spec_.on, hovered_, this), rect);
    p.restore();
}

void HeaderGlyph::hideEvent(QHideEvent* e) {
    OSButton::hideEvent(e);
    setHovered(false);
}

void HeaderGlyph::moveEvent(QMoveEvent* e) {
    OSButton::moveEvent(e);
    placeHint();
}

void HeaderGlyph::setHovered(bool on) {
    if (on == hovered_) return;
    hovered_ = on;
    if (on && window() != this) {
        // Over the neighbouring glyphs, and over the conversation below the
        // header: the bubble lives on the window, above everything.
        raise();
        hint_ = new HintBubble(QString::fromStdString(spec_.title), QString::fromStdString(spec_.help), this, window());
        placeHint();
        hint_->show();
        hint_->raise();
    } else {
        delete hint_.data();
    }
    update();
}

void HeaderGlyph::placeHint() {
    if (!hint_) return;
    const QPoint topTrailing = mapTo(window(), QPoint(width(), 0));
    hint_->move(topTrailing.x() - hint_->width(), topTrailing.y() + int(kHintDrop));
}

}  // namespace tavik
