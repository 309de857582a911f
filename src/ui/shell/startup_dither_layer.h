#pragma once
// One row of the loading skeleton's text-art look: dim glyphs in the ink,
// with a brighter band sweeping across and the bright glyphs flickering.
// The three glyph images (the dim base and two bright variants) are rendered
// once per size, row, ink and radius and cached; the motion only moves a
// band offset and picks one of two cached images, so a frame is compositing
// alone. The sweep's phase depends on the shared motion time and the row
// only: rows with one index sweep in step, each row 0.09 s behind the one
// above, and restarting the motion causes no jump. It takes no clicks and is
// not an accessibility element.
#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tavik {

class StartupDitherLayer : public QWidget {
public:
    static constexpr double kBaseOpacity = 0.22;
    static constexpr double kWaveOpacity = 0.75;
    static constexpr double kSweepSeconds = 1.8;
    static constexpr double kRowDelaySeconds = 0.09;
    static constexpr double kFlickerSeconds = 0.12;
    static constexpr double kBandWidthFraction = 0.55;

    // The glyph images for a size, row and ink: the bookings' text-art layers
    // answer them. Until that source is installed the layer draws nothing.
    using ImageSource = std::function<std::vector<QImage>(const QSize& size, int row, const QColor& ink)>;
    static void installImageSource(ImageSource source);
    static bool hasImageSource();

    explicit StartupDitherLayer(QWidget* parent = nullptr);
    ~StartupDitherLayer() override;

    void configure(int row, std::optional<QColor> ink, bool animated, std::optional<double> cornerRadius);
    void setAnimated(bool animated) { configure(row_, ink_, animated, clipRadius_); }
    void stop();

    int row() const { return row_; }
    bool animated() const { return animated_; }
    // Whether the bright layer shows: animated, in a shown window, with three images.
    bool waveVisible() const;
    bool moving() const { return moving_; }
    int renderCount() const { return renders_; }
    const std::vector<QImage>& textures() const { return textures_; }
    double clipRadius() const;
    // The band's leading edge, from -0.54 to 0.99 of the width, at a motion time.
    double bandX(double seconds) const;
    // The bright image shown at a motion time: 1 or 2.
    static int flickerIndex(double seconds);

    // The shared motion time in seconds (the kit's animation clock).
    static double motionSeconds();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void updateTextures();
    void updateMotion();

    int row_ = 0;
    std::optional<QColor> ink_;
    bool animated_ = false;
    std::optional<double> clipRadius_;
    QString renderedKey_;
    std::vector<QImage> textures_;
    bool moving_ = false;
    int renders_ = 0;
};

}  // namespace tavik
