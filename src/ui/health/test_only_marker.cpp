#include "ui/health/test_only_marker.h"

#include "core/health/test_mode.h"
#include "ui/design/animated_value.h"
#include "ui/design/os.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

constexpr double kMarkerPadX = 13;
constexpr double kMarkerPadY = 7;
constexpr double kMarkerSpacing = 8;
constexpr double kMarkerDot = 6;
constexpr double kMarkerTracking = 1.5;
// Room around the pill for its shadow (3 down, soft over about 6).
const QMargins kMarkerShadowRoom(4, 2, 4, 8);

QColor markerRgb(int r, int g, int b, double alpha) {
    QColor c(r, g, b);
    c.setAlphaF(float(alpha));
    return c;
}

QPainterPath markerCapsule(const QRectF& r) {
    QPainterPath p;
    const double radius = r.height() / 2;
    p.addRoundedRect(r, radius, radius);
    return p;
}

}  // namespace

TestOnlyMarker::TestOnlyMarker(TestMode& mode, QWidget* parent)
    : QWidget(parent), mode_(mode), fade_(new AnimatedValue(0, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(kAccessibleName);
    setAccessibleName(kAccessibleName);
    setFocusPolicy(Qt::NoFocus);
    connect(fade_, &AnimatedValue::finished, this, [this] {
        if (!wanted_) hide();
    });
    listening_ = mode_.observe([this] { refresh(); });
    hide();
    refresh();
}

QFont TestOnlyMarker::titleFont() const {
    QFont f = OS::captionFont();
    f.setLetterSpacing(QFont::AbsoluteSpacing, kMarkerTracking);
    return f;
}

QFont TestOnlyMarker::detailFont() const { return OS::tavikText(10, QFont::Medium); }

QRectF TestOnlyMarker::pillRect() const {
    const QFontMetricsF title(titleFont()), detail(detailFont());
    const double textHeight = std::max(title.height(), detail.height());
    const double width = kMarkerPadX + kMarkerDot + kMarkerSpacing +
                         title.horizontalAdvance(QString::fromLatin1(TestMode::kMarkerTitle)) + kMarkerSpacing +
                         detail.horizontalAdvance(detail_) + kMarkerPadX;
    const double height = std::max(kMarkerDot, textHeight) + 2 * kMarkerPadY;
    return {double(kMarkerShadowRoom.left()), double(kMarkerShadowRoom.top()), std::ceil(width), std::ceil(height)};
}

QSize TestOnlyMarker::sizeHint() const {
    const QRectF pill = pillRect();
    return {int(pill.width()) + kMarkerShadowRoom.left() + kMarkerShadowRoom.right(),
            int(pill.height()) + kMarkerShadowRoom.top() + kMarkerShadowRoom.bottom()};
}

double TestOnlyMarker::opacity() const { return fade_->value(); }

void TestOnlyMarker::refresh() {
    wanted_ = mode_.markerVisible();
    const QString detail = QString::fromStdString(mode_.markerDetail());
    if (detail != detail_) {
        detail_ = detail;
        updateGeometry();
        if (placing_)
            placeInParent();
        else
            resize(sizeHint());
    }
    if (wanted_) show();
    fade_->set(wanted_ ? 1 : 0, OSMotion::fade());
    update();
}

void TestOnlyMarker::placeInParent() {
    QWidget* host = parentWidget();
    if (!host) return;
    if (!placing_) {
        host->installEventFilter(this);
        placing_ = true;
    }
    resize(sizeHint());
    const QRectF pill = pillRect();
    const int x = int(std::lround((host->width() - pill.width()) / 2 - pill.left()));
    const int y = int(std::lround(host->height() - kBottomGap - pill.height() - pill.top()));
    move(x, y);
    raise();
}

bool TestOnlyMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) placeInParent();
    return false;
}

void TestOnlyMarker::paintEvent(QPaintEvent*) {
    const double alpha = fade_->value();
    if (alpha <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(alpha);
    const QRectF pill = pillRect();

    // Shadow: black at 0.5, 3 down, softened over about 6 by stacking
    // slightly larger and smaller capsules.
    constexpr int kLayers = 7;
    const double layerAlpha = 1 - std::pow(0.5, 1.0 / kLayers);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kLayers; ++i) {
        const double spread = i - (kLayers - 1) / 2.0;
        p.fillPath(markerCapsule(pill.translated(0, 3).adjusted(-spread, -spread, spread, spread)),
                   markerRgb(0, 0, 0, layerAlpha));
    }
    const QPainterPath capsule = markerCapsule(pill);
    p.fillPath(capsule, markerRgb(0, 0, 0, 0.62));
    // The border lies inside the capsule's edge.
    p.setPen(QPen(markerRgb(147, 162, 181, 0.42), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(markerCapsule(pill.adjusted(0.5, 0.5, -0.5, -0.5)));

    double x = pill.left() + kMarkerPadX;
    const double midY = pill.center().y();
    p.setPen(Qt::NoPen);
    p.setBrush(markerRgb(226, 236, 248, 0.95));
    p.drawEllipse(QRectF(x, midY - kMarkerDot / 2, kMarkerDot, kMarkerDot));
    x += kMarkerDot + kMarkerSpacing;

    const QFont title = titleFont();
    const QFontMetricsF titleMetrics(title);
    p.setFont(title);
    p.setPen(markerRgb(255, 255, 255, 0.8));
    const double titleWidth = titleMetrics.horizontalAdvance(QString::fromLatin1(TestMode::kMarkerTitle));
    p.drawText(QRectF(x, pill.top(), titleWidth + 1, pill.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(TestMode::kMarkerTitle));
    x += titleWidth + kMarkerSpacing;

    const QFont detail = detailFont();
    p.setFont(detail);
    p.setPen(markerRgb(255, 255, 255, 0.46));
    p.drawText(QRectF(x, pill.top(), QFontMetricsF(detail).horizontalAdvance(detail_) + 1, pill.height()),
               Qt::AlignLeft | Qt::AlignVCenter, detail_);
}

}  // namespace tavik
