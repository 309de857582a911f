#pragma once
// The slim progress bar of the program: a 6-point capsule track with a
// capsule fill from the leading edge. Set it on a QProgressBar; the bar
// shows no text of its own.
#include <QColor>
#include <QProxyStyle>

namespace tavik {

class TavikProgressStyle : public QProxyStyle {
public:
    static QColor defaultFill() { return QColor::fromRgbF(0.15f, 0.16f, 0.17f); }
    static QColor defaultTrack() { return QColor::fromRgbF(0, 0, 0, 0.08f); }
    static constexpr int kHeight = 6;

    explicit TavikProgressStyle(QColor fill = defaultFill(), QColor track = defaultTrack(), int height = kHeight);

    // The filled share of a bar: 0 for no or non-finite progress, else the
    // fraction clamped to 0…1.
    static double fraction(double value, double minimum, double maximum);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    QColor fill_;
    QColor track_;
    int height_;
};

}  // namespace tavik
