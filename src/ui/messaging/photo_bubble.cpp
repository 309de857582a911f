#include "ui/messaging/photo_bubble.h"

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

#include <algorithm>
#include <cmath>

namespace tavik {
namespace {

constexpr double kBubbleRadius = 14;
constexpr double kBubbleBadgeSymbol = 13;
constexpr double kBubbleBadgePadding = 7;
constexpr double kBubbleBadgeInset = 8;
constexpr double kMissingGap = 7;

}  // namespace

PhotoBubble::PhotoBubble(TranscriptMessage message, double width, QWidget* parent)
    : QWidget(parent), m_(std::move(message)), width_(width) {
    setToolTip(QStringLiteral("Open the full size"));
    setAccessibleName(m_.text.empty() ? QStringLiteral("Photo") : QString::fromStdString(m_.text));
    arrivals_ = PictureArrivals::shared().tick().observe([this](const std::int64_t&) {
        if (!pixels_) measure();
    });
    measure();
}

double PhotoBubble::heightFor(QSize pixels, double width) {
    const double w = pixels.width(), h = pixels.height();
    if (!(w > 1 && h > 1)) return width;
    return std::clamp(std::round(width * h / w), width * 0.5, width * 1.6);
}

bool PhotoBubble::isVideo(const TranscriptMessage& message) {
    return QString::fromStdString(message.text).contains(QStringLiteral("video"), Qt::CaseInsensitive);
}

QString PhotoBubble::missingLabel(const TranscriptMessage& message) {
    return message.text.empty() ? QStringLiteral("Attachment") : QString::fromStdString(message.text);
}

QColor PhotoBubble::labelColor(bool outbound) { return outbound ? QColor(250, 250, 252) : OS::text().light; }

void PhotoBubble::measure() {
    pixels_ = ArtCache::pixelSize(m_.mediaPath);
    if (!pixels_) {
        const double row = std::max(QFontMetricsF(OS::tavikText(14)).height(), 14.0);
        setFixedSize(static_cast<int>(std::ceil(width_)), static_cast<int>(std::ceil(row)));
        setCursor(Qt::ArrowCursor);
        update();
        return;
    }
    photoHeight_ = heightFor(*pixels_, width_);
    setFixedSize(static_cast<int>(std::ceil(width_)), static_cast<int>(std::ceil(photoHeight_)));
    setCursor(Qt::PointingHandCursor);
    if (!slot_) {
        slot_ = new PictureSlot(
            m_.mediaPath, QSizeF(kBoxWidth, kBoxHeight),
            [this](QPainter& p, const QRectF& frame, const ArtPicture* picture) {
                paintPhoto(p, frame, picture ? &picture->bitmap : nullptr);
            },
            this);
        slot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    slot_->setGeometry(rect());
    slot_->show();
    update();
}

QSize PhotoBubble::sizeHint() const { return size(); }

void PhotoBubble::paintPhoto(QPainter& p, const QRectF& frame, const QImage* picture) {
    const auto look = DesignEnvironment::appearance(this);
    QPainterPath shape;
    shape.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kBubbleRadius, kBubbleRadius);
    p.save();
    p.setClipPath(shape);
    if (picture) {
        MediaPaint::fill(p, *picture, frame);
    } else {
        p.fillRect(frame, OS::field().resolve(look));
    }
    if (isVideo(m_)) {
        const double diameter = kBubbleBadgeSymbol + 2 * kBubbleBadgePadding;
        const QPointF centre(frame.right() - kBubbleBadgeInset - diameter / 2,
                             frame.bottom() - kBubbleBadgeInset - diameter / 2);
        MediaPaint::playBadge(p, centre, diameter, kBubbleBadgeSymbol, 0);
    }
    p.setClipping(false);
    p.setPen(QPen(OS::fieldRim().resolve(look), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

void PhotoBubble::paintEvent(QPaintEvent*) {
    if (pixels_) return;  // the slot draws the photo
    const auto look = DesignEnvironment::appearance(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = OS::tavikText(14);
    const QRectF row(rect());
    SymbolView::paint(p, "photo", 11, OS::dim().resolve(look), QRectF(0, (row.height() - 11) / 2, 11, 11));
    p.setFont(font);
    p.setPen(m_.outbound ? QColor(250, 250, 252) : OS::text().resolve(look));
    p.drawText(row.adjusted(11 + kMissingGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, missingLabel(m_));
}

void PhotoBubble::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void PhotoBubble::open() {
    if (!pixels_) return;
    MediaLink::openMedia(m_.mediaPath, m_.mediaLink);
}

}  // namespace tavik
