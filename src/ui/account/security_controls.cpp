#include "ui/account/security_controls.h"

#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tavik {
namespace security {

QColor ink() { return QColor::fromRgbF(0.145f, 0.153f, 0.161f); }
QColor canvas() { return QColor::fromRgbF(0.953f, 0.953f, 0.969f); }
QColor secondaryText() { return OS::dim().light; }

QFont largeTitle() {
    QFont f = OS::tavikDisplay(26, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return f;
}
QFont title3() { return OS::tavikText(15, QFont::Bold); }
QFont headline() { return OS::tavikText(13, QFont::DemiBold); }
QFont body() { return OS::tavikText(13); }
QFont subheadline() { return OS::tavikText(11.5); }
QFont footnote() { return OS::tavikText(10.5); }
QFont code() { return OS::tavikCode(13); }

QLabel* label(const QString& text, const QFont& font, const QColor& color, bool selectable) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    l->setPalette(pal);
    if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return l;
}

void paintPlate(QWidget* widget, double radius, const QColor& color) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    p.fillPath(path, color);
}

QWidget* symbolLabel(const QString& text, const QString& symbol, const QFont& font, const QColor& color) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(7);
    h->addWidget(new SymbolView(symbol, QFontInfo(font).pixelSize(), color), 0, Qt::AlignVCenter);
    auto* l = label(text, font, color);
    l->setWordWrap(false);
    h->addWidget(l, 0, Qt::AlignVCenter);
    h->addStretch(1);
    return row;
}

}  // namespace security

SecurityCard::SecurityCard(QWidget* parent) : QFrame(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(22, 22, 22, 22);
    column_->setSpacing(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SecurityCard::add(QWidget* w) { column_->addWidget(w); }

void SecurityCard::paintEvent(QPaintEvent*) { security::paintPlate(this, 26, Qt::white); }

namespace {
constexpr double kPadX = 20;
constexpr double kPadY = 14;
constexpr double kMinHeight = 44;
constexpr double kControlGlyphGap = 7;
}  // namespace

SecurityButton::SecurityButton(const QString& title, bool secondary, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), secondary_(secondary), symbol_(symbol) {
    setText(title);
    setAccessibleName(title);
    setFont(security::headline());
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SecurityButton::setSecondary(bool secondary) {
    if (secondary_ == secondary) return;
    secondary_ = secondary;
    update();
}

double SecurityButton::drawOpacity() const {
    if (!isEnabled()) return 0.45;
    return isDown() ? 0.75 : 1.0;
}

QSize SecurityButton::sizeHint() const {
    const QFontMetricsF m(font());
    // A little slack so that the title laid out at exactly this width does not wrap.
    double w = std::ceil(m.horizontalAdvance(text())) + 2 + 2 * kPadX;
    if (!symbol_.isEmpty()) w += m.height() + kControlGlyphGap;
    return {int(std::ceil(w)), int(std::ceil(std::max(kMinHeight, m.height() + 2 * kPadY)))};
}

QSize SecurityButton::minimumSizeHint() const {
    const QFontMetricsF m(font());
    return {int(std::ceil(2 * kPadX + m.averageCharWidth() * 6)), int(kMinHeight)};
}

int SecurityButton::heightForWidth(int width) const {
    return int(std::ceil(std::max(kMinHeight, titleBox(width).height() + 2 * kPadY)));
}

QRectF SecurityButton::titleBox(double width) const {
    const QFontMetricsF m(font());
    const double glyph = symbol_.isEmpty() ? 0 : m.height() + kControlGlyphGap;
    return m.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * kPadX - glyph), 1e6),
                          Qt::AlignHCenter | Qt::TextWordWrap, text());
}

bool SecurityButton::hitButton(const QPoint& pos) const {
    QPainterPath capsule;
    const double r = height() / 2.0;
    capsule.addRoundedRect(QRectF(rect()), r, r);
    return capsule.contains(QPointF(pos));
}

void SecurityButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawOpacity());
    const QRectF r(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, std::min(r.height(), r.width()) / 2);
    p.fillPath(capsule, secondary_ ? security::canvas() : security::ink());
    const QColor fg = secondary_ ? security::ink() : QColor(Qt::white);

    const QFontMetricsF m(font());
    const double glyph = symbol_.isEmpty() ? 0 : m.height() + kControlGlyphGap;
    const double textWidth = std::max(1.0, r.width() - 2 * kPadX - glyph);
    const QRectF box = titleBox(r.width());
    const double contentWidth = std::min(textWidth, box.width()) + glyph;
    double x = r.center().x() - contentWidth / 2;
    if (!symbol_.isEmpty()) {
        SymbolView::paint(p, symbol_, m.height(), fg,
                          QRectF(x, r.center().y() - m.height() / 2, m.height(), m.height()));
        x += glyph;
    }
    p.setPen(fg);
    p.setFont(font());
    p.drawText(QRectF(x, r.center().y() - box.height() / 2, std::min(textWidth, box.width()) + 1, box.height() + 1),
               Qt::AlignHCenter | Qt::TextWordWrap, text());
}

SecurityCodeInput::SecurityCodeInput(const QString& placeholder, QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setFrame(false);
    setFont(security::code());
    setTextMargins(16, 16, 16, 16);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // No input method hints: the field takes text as typed or pasted.
    setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, security::ink());
    setPalette(pal);
}

void SecurityCodeInput::paintEvent(QPaintEvent* e) {
    security::paintPlate(this, 16, security::canvas());
    QLineEdit::paintEvent(e);
}

}  // namespace tavik
