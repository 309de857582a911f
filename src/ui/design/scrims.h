#pragma once
// Scrolling content that fades at the edges of its container instead of
// ending at a hard line. Both work by masking the content's own pixels;
// nothing is painted over it, so they work on any background.
#include <QColor>
#include <QGraphicsEffect>
#include <QWidget>

#include <functional>

namespace tavik {

// How visible the content is at a height, 0 to 1.
struct ScrimMask {
    // Under a floating header of height `header`: hidden under it, fading in
    // over `ramp`, fully visible below. `cut` false: unchanged.
    static double header(double y, double header, double ramp, bool cut);
    // Fades of `top` and `bottom` points at the edges, keeping `tail` at the
    // very first and last line. Overlapping fades meet.
    static double edges(double y, double height, double top, double bottom, double tail);
};

// The header fade for content on a known flat backdrop (a white card): the
// backdrop is painted over the content's top instead of masking it, hiding
// it under the header and fading it in over `ramp` points below. The same
// picture as the header mask on that backdrop, for the price of one fill
// instead of an offscreen render of the whole content on every repaint.
// Takes no input and is not seen by accessibility.
class HeaderScrimOverlay : public QWidget {
public:
    HeaderScrimOverlay(QColor backdrop, double ramp, std::function<double()> headerHeight, QWidget* parent);
    // The overlay's own height: the header and the ramp.
    int reach() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor backdrop_;
    double ramp_;
    std::function<double()> headerHeight_;
};

class ScrimEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    using Mask = std::function<double(double y, double height)>;
    explicit ScrimEffect(Mask mask, QObject* parent = nullptr);

    // `headerHeight` is read on every draw, so the fade follows the header.
    static ScrimEffect* headerScrim(QWidget* content, double ramp, bool cut, std::function<double()> headerHeight);
    static ScrimEffect* edgeScrims(QWidget* content, double top, double bottom, double tail);

protected:
    void draw(QPainter* painter) override;

private:
    Mask mask_;
};

}  // namespace tavik
