#pragma once
// The small sun (or moon) button that shows the look and asks the shared
// appearance object to toggle it.
#include "ui/design/os_button.h"

namespace tavik {

class OSAppearanceToggle : public OSButton {
    Q_OBJECT
public:
    explicit OSAppearanceToggle(QWidget* parent = nullptr);
    QString symbol() const;
    QSize sizeHint() const override { return QSize(22, 22); }

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    void refresh();
};

}  // namespace tavik
