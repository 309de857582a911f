#pragma once
// The small busy mark drawn beside a short status text while something is
// being prepared: an open arc (0 to 0.68 of a circle) in the primary text
// colour, 11 by 11, turning clockwise once every 0.85 s at an even pace. It is
// still until it is first shown and turns while it is on screen; it runs on
// Qt's animation clock.
#include <QWidget>

class QVariantAnimation;

namespace tavik {

class BenchSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 11;
    static constexpr double kArcEnd = 0.68;
    static constexpr double kLineWidth = 1.6;
    static constexpr int kTurnMs = 850;

    explicit BenchSpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }
    // True once it has come on screen.
    bool spinning() const { return spin_; }
    // The current turn in degrees, clockwise, 0 to 360.
    double angle() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    bool spin_ = false;
    QVariantAnimation* turn_;
};

}  // namespace tavik
