#pragma once
// An on/off switch with its label hidden: a capsule track tinted when on and
// a white knob that slides to the side of the state.
#include "ui/design/animated_value.h"

#include <QAbstractButton>
#include <QColor>

namespace tavik {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QColor& tint, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {38, 22}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QColor tint_;
    AnimatedValue* knob_;
};

}  // namespace tavik
