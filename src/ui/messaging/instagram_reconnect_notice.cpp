#include "ui/messaging/instagram_reconnect_notice.h"

#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavik {
namespace {

constexpr double kNoticeSymbolSide = 22;  // the title-2 symbol's box
constexpr double kNoticeCopySpacing = 12;
constexpr double kNoticeTextSpacing = 5;
constexpr double kNoticeButtonPadding = 20;
constexpr double kNoticeGlyph = 12;
constexpr double kNoticeGlyphGap = 6;

QFont noticeTitleFont() { return OS::tavikText(13, QFont::DemiBold); }
QFont noticeBodyFont() { return OS::tavikText(12); }
QFont noticeButtonFont() { return OS::tavikText(12, QFont::Bold); }

QColor noticeWhite(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

}  // namespace

QColor InstagramReconnectNotice::darkColor() { return QColor::fromRgbF(0.145f, 0.149f, 0.161f); }
QColor InstagramReconnectNotice::lightColor() { return QColor::fromRgbF(0.949f, 0.949f, 0.965f); }

InstagramReconnectNotice::InstagramReconnectNotice(bool isOwner, bool busy, std::function<void()> reconnect,
                                                   QWidget* parent)
    : QWidget(parent), isOwner_(isOwner), busy_(busy), reconnect_(std::move(reconnect)) {
    setAccessibleName(title());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    title_ = new TextBlock(title(), noticeTitleFont(), Qt::white, this);
    title_->setAlignment(Qt::AlignLeft);
    body_ = new TextBlock(body(), noticeBodyFont(), noticeWhite(0.8), this);
    body_->setAlignment(Qt::AlignLeft);
    if (isOwner_) {
        button_ = new OSButton(this);
        OSButton::FeedbackStyle plain;
        plain.shape = OSFeedbackShape::rounded(12);
        plain.tint = darkColor();
        button_->useFeedback(plain);
        button_->setCursor(Qt::PointingHandCursor);
        button_->setLabelPainter([this](QPainter& p, const QRectF& r) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(busy_ ? 0.7 : 1.0);
            QPainterPath path;
            path.addRoundedRect(r, 12, 12);
            p.fillPath(path, lightColor());
            const QString text = buttonTitle();
            const QFontMetricsF fm(noticeButtonFont());
            const double w = fm.horizontalAdvance(text) + kNoticeGlyphGap + kNoticeGlyph;
            const double x = r.center().x() - w / 2;
            p.setFont(noticeButtonFont());
            p.setPen(darkColor());
            p.drawText(QRectF(x, r.top(), fm.horizontalAdvance(text) + 1, r.height()), Qt::AlignVCenter, text);
            SymbolView::paint(
                p, QStringLiteral("arrow.up.right"), kNoticeGlyph, darkColor(),
                QRectF(x + w - kNoticeGlyph, r.center().y() - kNoticeGlyph / 2, kNoticeGlyph, kNoticeGlyph));
            p.restore();
        });
        connect(button_, &QAbstractButton::clicked, this, [this] {
            if (!busy_ && reconnect_) reconnect_();
        });
        setBusy(busy_);
    }
}

void InstagramReconnectNotice::setBusy(bool busy) {
    busy_ = busy;
    if (!button_) return;
    button_->setEnabled(!busy_);
    button_->setAccessibleName(buttonTitle());
    button_->resize(buttonSize());
    place();
    button_->update();
}

QString InstagramReconnectNotice::buttonTitle() const {
    return busy_ ? QStringLiteral("Connecting…") : QStringLiteral("Reconnect Instagram");
}

QString InstagramReconnectNotice::title() const { return QStringLiteral("Instagram needs to reconnect"); }

QString InstagramReconnectNotice::body() const {
    return isOwner_ ? QStringLiteral(
                          "New DMs and replies may not sync until you reconnect. Your saved conversations "
                          "are still here.")
                    : QStringLiteral(
                          "Ask your workspace owner to reconnect. New DMs and replies may not sync until "
                          "then.");
}

QSize InstagramReconnectNotice::buttonSize() const {
    if (!button_) return {};
    const QFontMetricsF fm(noticeButtonFont());
    const double w = std::max(fm.horizontalAdvance(QStringLiteral("Reconnect Instagram")),
                              fm.horizontalAdvance(QStringLiteral("Connecting…")));
    return QSize(int(std::ceil(w + kNoticeGlyphGap + kNoticeGlyph + 2 * kNoticeButtonPadding)), int(kButtonHeight));
}

double InstagramReconnectNotice::copyIdealWidth() const {
    const double text = std::max(QFontMetricsF(noticeTitleFont()).horizontalAdvance(title()),
                                 QFontMetricsF(noticeBodyFont()).horizontalAdvance(body()));
    return kNoticeSymbolSide + kNoticeCopySpacing + std::ceil(text) + 2;
}

double InstagramReconnectNotice::copyHeight(double width) const {
    const int textW = std::max(1, int(width - kNoticeSymbolSide - kNoticeCopySpacing));
    return std::max<double>(kNoticeSymbolSide,
                            title_->heightForWidth(textW) + kNoticeTextSpacing + body_->heightForWidth(textW));
}

bool InstagramReconnectNotice::usesRow(int width) const {
    const double inner = width - 2 * kPadding;
    const double needed = copyIdealWidth() + (button_ ? kRowSpacing + kMinGap + buttonSize().width() : 0);
    return inner >= needed;
}

int InstagramReconnectNotice::heightForWidth(int w) const {
    const double inner = w - 2 * kPadding;
    if (usesRow(w)) {
        const double copyW = button_ ? inner - kRowSpacing - kMinGap - buttonSize().width() : inner;
        return int(std::ceil(std::max(copyHeight(copyW), button_ ? kButtonHeight : 0.0) + 2 * kPadding));
    }
    double h = copyHeight(inner);
    if (button_) h += kColumnSpacing + kButtonHeight;
    return int(std::ceil(h + 2 * kPadding));
}

QSize InstagramReconnectNotice::sizeHint() const {
    const int w =
        int(std::ceil(copyIdealWidth() + (button_ ? kRowSpacing + kMinGap + buttonSize().width() : 0) + 2 * kPadding));
    return QSize(w, heightForWidth(w));
}

QSize InstagramReconnectNotice::minimumSizeHint() const { return QSize(200, heightForWidth(200)); }

void InstagramReconnectNotice::resizeEvent(QResizeEvent*) { place(); }

void InstagramReconnectNotice::place() {
    const double inner = width() - 2 * kPadding;
    const bool row = usesRow(width());
    const double copyW = row && button_ ? inner - kRowSpacing - kMinGap - buttonSize().width() : inner;
    const double textX = kPadding + kNoticeSymbolSide + kNoticeCopySpacing;
    const int textW = std::max(1, int(copyW - kNoticeSymbolSide - kNoticeCopySpacing));
    const double copyH = copyHeight(copyW);
    double top = kPadding;
    if (row && button_) top = kPadding + std::max(0.0, (kButtonHeight - copyH) / 2);
    const int titleH = title_->heightForWidth(textW);
    title_->setGeometry(int(textX), int(top), textW, titleH);
    body_->setGeometry(int(textX), int(top + titleH + kNoticeTextSpacing), textW, body_->heightForWidth(textW));
    if (button_) {
        const QSize b = buttonSize();
        if (row) {
            button_->setGeometry(int(width() - kPadding - b.width()), int((height() - b.height()) / 2), b.width(),
                                 b.height());
        } else {
            button_->setGeometry(int(kPadding), int(kPadding + copyH + kColumnSpacing), b.width(), b.height());
        }
    }
    update();
}

void InstagramReconnectNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(path, darkColor());
    SymbolView::paint(p, QStringLiteral("link.badge.plus"), 18, noticeWhite(0.85),
                      QRectF(kPadding, title_->y(), kNoticeSymbolSide, kNoticeSymbolSide));
}

}  // namespace tavik
