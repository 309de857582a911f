#include "ui/design/text_block.h"

#include "ui/design/motion.h"
#include "ui/design/startup_piece.h"
#include "ui/design/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tavik {

TextBlock::TextBlock(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void TextBlock::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}
void TextBlock::setColor(const QColor& color) {
    color_ = color;
    update();
}
void TextBlock::setLineSpacing(double extra) {
    lineSpacing_ = extra;
    updateGeometry();
}
void TextBlock::setAlignment(Qt::Alignment a) {
    alignment_ = a;
    update();
}
void TextBlock::setTracking(double points) {
    tracking_ = points;
    updateGeometry();
}

QFont TextBlock::effectiveFont() const {
    QFont f = font_;
    if (tracking_ != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, tracking_);
    return f;
}

double TextBlock::layoutHeight(double width, int* lines, QPainter* p, double top) const {
    if (text_.isEmpty()) {
        if (lines) *lines = 0;
        return 0;
    }
    double y = 0;
    bool first = true;
    const int count = layOutWrapped(
        text_, effectiveFont(), width,
        [&](QTextLine& line) {
            if (!first) y += lineSpacing_;
            first = false;
            double x = 0;
            if (alignment_ & Qt::AlignHCenter)
                x = (width - line.naturalTextWidth()) / 2;
            else if (alignment_ & Qt::AlignRight)
                x = width - line.naturalTextWidth();
            line.setPosition(QPointF(x, y));
            y += line.height();
        },
        [&](QTextLayout& layout, const QString& para) {
            if (p && !para.isEmpty()) layout.draw(p, QPointF(0, top));
        });
    if (lines) *lines = count;
    return std::ceil(y);
}

int TextBlock::heightForWidth(int w) const { return int(layoutHeight(w)); }

int TextBlock::lineCount(double width) const {
    int n = 0;
    layoutHeight(width, &n);
    return n;
}

QSize TextBlock::sizeHint() const {
    const QFontMetricsF fm(effectiveFont());
    double widest = 0;
    for (const QString& para : text_.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(para));
    const int w = int(std::ceil(widest)) + 1;
    return QSize(w, int(layoutHeight(w)));
}

void TextBlock::setDecodeReveal(bool on) {
    if (on == decodeReveal_) return;
    decodeReveal_ = on;
    update();
}

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool revealed = decodeReveal_ && OSMotion::reduce();
    if (!revealed && StartupPiece::paintCover(p, this, rect(), {false, color_, std::nullopt})) return;
    p.setPen(color_);
    layoutHeight(width(), nullptr, &p, 0);
}

}  // namespace tavik
