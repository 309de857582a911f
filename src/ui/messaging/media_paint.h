#pragma once
// Drawing shared by the message media views: a picture filling a frame
// (cropped, aspect kept) and the round play badge of videos.
#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace tavik {

class MediaPaint {
public:
    // Scales `picture` to cover `frame`, keeping its aspect ratio, and crops the rest.
    static void fill(QPainter& painter, const QImage& picture, const QRectF& frame);
    // A "play.fill" symbol of `symbolPoints` in white on a circle of black at
    // 42 % opacity, `diameter` across, centred on `centre`; the symbol moved
    // `nudge` points right.
    static void playBadge(QPainter& painter, QPointF centre, double diameter, double symbolPoints, double nudge);
};

}  // namespace tavik
