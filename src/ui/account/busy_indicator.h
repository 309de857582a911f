#pragma once
// A small spinning progress ring, shown while something is under way.
#include <QColor>
#include <QWidget>

class QTimer;

namespace tavik {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(const QColor& color, QWidget* parent = nullptr);

    // Spinning and shown, or stopped and hidden (its place kept).
    void setBusy(bool busy);
    bool busy() const { return busy_; }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    QTimer* timer_;
    bool busy_ = false;
    int step_ = 0;
};

}  // namespace tavik
