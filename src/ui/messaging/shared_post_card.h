#pragma once
// A message that shares an Instagram post or reel: a rounded card with the
// cover in portrait 4:5 and a footer with the kind of media and the caption.
// A click opens the post in the browser (web links only). The card starts no
// fetch of its own: it shows what lies in the media folder and looks again
// when fetched media land.
#include "core/messaging/transcript_message.h"
#include "core/util/subscription.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace tavik {

class PictureSlot;

class SharedPostCard : public QWidget {
public:
    static constexpr double kCoverBoxWidth = 244;
    static constexpr double kCoverBoxHeight = 305;

    SharedPostCard(TranscriptMessage message, double width, QWidget* parent = nullptr);

    // The body, or "Reel" when empty.
    static QString kindWord(const TranscriptMessage& message);
    static bool isVideo(const QString& kind);
    static QString glyph(const QString& kind);
    // The caption without surrounding blanks and line breaks.
    static QString caption(const TranscriptMessage& message);
    // The kind word, and ": " and the caption when there is one.
    static QString accessibleLabel(const TranscriptMessage& message);

    // The cover file exists here (a picture slot shows it).
    bool hasCover() const { return slot_ != nullptr; }
    PictureSlot* coverSlot() const { return slot_; }
    // The caption as drawn: at most two lines.
    const QStringList& captionLines() const { return captionLines_; }
    // What a click does.
    void open();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void paintCover(QPainter& p, const QRectF& cover, const QImage* picture, bool pending);
    double coverHeight() const { return width_ * 1.25; }
    double footerHeight() const;

    TranscriptMessage m_;
    double width_;
    QString kind_;
    QStringList captionLines_;
    PictureSlot* slot_ = nullptr;
    Subscription arrivals_;
};

}  // namespace tavik
