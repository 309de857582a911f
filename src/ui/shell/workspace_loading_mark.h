#pragma once
// The brand mark in the middle of the launch scene's panel, with a band of
// light that sweeps across the mark itself while the workspace loads; the
// word "Tavik" in the display face when the program has no mark image.
#include <QImage>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tavik {

class WorkspaceLoadingMark : public QWidget {
public:
    // Without an image the mark is the word and never sweeps.
    explicit WorkspaceLoadingMark(std::optional<QImage> image, QWidget* parent = nullptr);

    bool hasImage() const { return image_.has_value(); }
    // Starts the endless sweep from the far side, or stops it and puts the
    // band back there without an animation (nothing is drawn while stopped).
    void setSweeping(bool on);
    bool sweeping() const { return sweeping_; }
    // Where the band's centre stands, in points from the mark's centre.
    double bandOffset() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF imageRect() const;

    std::optional<QImage> image_;
    bool sweeping_ = false;
    double sweep_ = 0;  // linear progress through one sweep, 0...1
    QVariantAnimation* animation_;
};

}  // namespace tavik
