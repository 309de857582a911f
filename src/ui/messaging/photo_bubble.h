#pragma once
// A photo or video message: the picture at the bubble's width, its height
// following the aspect ratio between half and 1.6 times the width, a play
// badge for videos, and a click that opens the full-size file (only a file in
// the media folders) or else the media's web link. A file that is missing
// here shows a row with its label, asks the picture store for it, and the
// bubble looks again when fetched media land.
#include "core/messaging/transcript_message.h"
#include "core/util/subscription.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace tavik {

class PictureSlot;

class PhotoBubble : public QWidget {
public:
    // The box every bubble loads its picture for, whatever its width.
    static constexpr double kBoxWidth = 244;
    static constexpr double kBoxHeight = 390.4;

    PhotoBubble(TranscriptMessage message, double width, QWidget* parent = nullptr);

    // The height for a picture of `pixels` at `width` points.
    static double heightFor(QSize pixels, double width);
    // The body contains "video", in any letter case.
    static bool isVideo(const TranscriptMessage& message);
    // The missing-file row's label: the body, or "Attachment".
    static QString missingLabel(const TranscriptMessage& message);
    static QColor labelColor(bool outbound);

    bool missing() const { return !pixels_; }
    double photoHeight() const { return photoHeight_; }
    PictureSlot* slot() const { return slot_; }
    // What a click does (nothing on the missing-file row).
    void open();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void measure();
    void paintPhoto(QPainter& p, const QRectF& frame, const QImage* picture);

    TranscriptMessage m_;
    double width_;
    std::optional<QSize> pixels_;
    double photoHeight_ = 0;
    PictureSlot* slot_ = nullptr;
    Subscription arrivals_;
};

}  // namespace tavik
