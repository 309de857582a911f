#include "ui/messaging/shared_post_card.h"

#include "core/messaging/media_link.h"
#include "core/messaging/picture_arrivals.h"
#include "ui/design/art_cache.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/picture_slot.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/media_paint.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace tavik {
namespace {

constexpr double kCardRadius = 14;
constexpr double kFooterSide = 11;
constexpr double kFooterEnds = 9;
constexpr double kFooterGap = 4;
constexpr double kCardBadge = 46;

QFont cardKindFont() {
    QFont f = OS::tavikText(10.5, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return f;
}

QFont cardCaptionFont() { return OS::tavikText(12); }

// The text cut to at most two lines of `width`, the second elided when more follows.
QStringList twoCaptionLines(const QString& text, const QFont& font, double width) {
    QStringList lines;
    if (text.isEmpty()) return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace

SharedPostCard::SharedPostCard(TranscriptMessage message, double width, QWidget* parent)
    : QWidget(parent), m_(std::move(message)), width_(width), kind_(kindWord(m_)) {
    captionLines_ = twoCaptionLines(caption(m_), cardCaptionFont(), width_ - 2 * kFooterSide);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(static_cast<int>(std::ceil(width_)), static_cast<int>(std::ceil(coverHeight() + footerHeight())));
    if (!m_.mediaLink.empty()) setToolTip(QStringLiteral("Open on Instagram"));
    setAccessibleName(accessibleLabel(m_));
    setAccessibleDescription(QStringLiteral("link"));
    arrivals_ = PictureArrivals::shared().tick().observe([this](const std::int64_t&) {
        if (!slot_) rebuild();
    });
    rebuild();
}

QString SharedPostCard::kindWord(const TranscriptMessage& message) {
    return message.text.empty() ? QStringLiteral("Reel") : QString::fromStdString(message.text);
}

bool SharedPostCard::isVideo(const QString& kind) { return kind == "Reel" || kind == "Video"; }

QString SharedPostCard::glyph(const QString& kind) {
    if (kind == "Reel") return "play.rectangle";
    if (kind == "Video") return "video";
    if (kind == "Photo") return "photo";
    return "square.on.square";
}

QString SharedPostCard::caption(const TranscriptMessage& message) {
    return QString::fromStdString(message.mediaTitle).trimmed();
}

QString SharedPostCard::accessibleLabel(const TranscriptMessage& message) {
    const QString words = caption(message);
    return words.isEmpty() ? kindWord(message) : kindWord(message) + ": " + words;
}

double SharedPostCard::footerHeight() const {
    const double row = std::max(QFontMetricsF(cardKindFont()).height(), 10.0);
    double h = kFooterEnds * 2 + row;
    if (!captionLines_.isEmpty())
        h += kFooterGap + QFontMetricsF(cardCaptionFont()).lineSpacing() * static_cast<double>(captionLines_.size());
    return std::ceil(h);
}

QSize SharedPostCard::sizeHint() const { return size(); }

void SharedPostCard::rebuild() {
    // No file here: the glyph face, and no slot until the cover arrives.
    if (!ArtCache::pixelSize(m_.mediaPath)) return;
    slot_ = new PictureSlot(
        m_.mediaPath, QSizeF(kCoverBoxWidth, kCoverBoxHeight),
        [this](QPainter& p, const QRectF& frame, const ArtPicture* picture) {
            paintCover(p, frame, picture ? &picture->bitmap : nullptr, !picture);
        },
        this);
    slot_->setGeometry(0, 0, width(), static_cast<int>(std::round(coverHeight())));
    slot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    slot_->show();
    update();
}

void SharedPostCard::paintCover(QPainter& p, const QRectF& cover, const QImage* picture, bool pending) {
    const auto look = DesignEnvironment::appearance(this);
    p.save();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    p.setClipPath(card);
    if (picture) {
        MediaPaint::fill(p, *picture, cover);
    } else {
        p.fillRect(cover, OS::field().resolve(look));
        if (!pending) {
            const QRectF glyphBox(cover.center().x() - 15, cover.center().y() - 15, 30, 30);
            SymbolView::paint(p, glyph(kind_), 26, OS::faint().resolve(look), glyphBox);
        }
    }
    if (isVideo(kind_)) MediaPaint::playBadge(p, cover.center(), kCardBadge, 16, 1.5);
    p.setClipping(false);
    p.setPen(QPen(OS::fieldRim().resolve(look), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
    p.restore();
}

void SharedPostCard::paintEvent(QPaintEvent*) {
    const auto look = DesignEnvironment::appearance(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    p.fillPath(card, OS::card().resolve(look));
    const QRectF cover(0, 0, width_, coverHeight());
    if (!slot_) paintCover(p, cover, nullptr, false);

    // Footer: glyph, kind word, the arrow of a link; then the caption.
    const QColor faint = OS::faint().resolve(look);
    const QFont kindFont = cardKindFont();
    const double rowHeight = std::max(QFontMetricsF(kindFont).height(), 10.0);
    double x = kFooterSide;
    const double rowTop = coverHeight() + kFooterEnds;
    SymbolView::paint(p, glyph(kind_), 10, faint, QRectF(x, rowTop + (rowHeight - 10) / 2, 10, 10));
    x += 10 + 5;
    p.setFont(kindFont);
    p.setPen(faint);
    p.drawText(QRectF(x, rowTop, width_ - x - kFooterSide, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, kind_);
    if (!m_.mediaLink.empty())
        SymbolView::paint(p, "arrow.up.forward", 9, faint,
                          QRectF(width_ - kFooterSide - 9, rowTop + (rowHeight - 9) / 2, 9, 9));
    if (!captionLines_.isEmpty()) {
        p.setFont(cardCaptionFont());
        p.setPen(OS::text().resolve(look));
        const double line = QFontMetricsF(cardCaptionFont()).lineSpacing();
        double y = rowTop + rowHeight + kFooterGap;
        for (const auto& text : captionLines_) {
            p.drawText(QRectF(kFooterSide, y, width_ - 2 * kFooterSide, line), Qt::AlignLeft | Qt::AlignVCenter, text);
            y += line;
        }
    }
    p.setPen(QPen(OS::fieldRim().resolve(look), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
}

void SharedPostCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void SharedPostCard::open() { MediaLink::openWeb(m_.mediaLink); }

}  // namespace tavik
