#pragma once
// A 0.5-point rule in `OS.hairline` across the top of a one-pixel-high
// strip, for dividing the parts of a panel or popover.
#include <QWidget>

namespace tavik {

class OSHairline : public QWidget {
    Q_OBJECT
public:
    explicit OSHairline(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace tavik
