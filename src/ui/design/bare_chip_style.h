#pragma once
// The plain look of a chip-like button: the button's label exactly as it is
// drawn, without background, border or focus frame, at 0.65 opacity while
// pressed and fully opaque otherwise. The change is immediate; the style has
// no animation of its own. Set it on a button with `apply`.
#include <QObject>

class QAbstractButton;
class QGraphicsOpacityEffect;

namespace tavik {

class BareChipStyle : public QObject {
public:
    static constexpr double kPressedOpacity = 0.65;

    // Gives `button` the style; it belongs to the button. Once per button: a
    // second call answers the first style.
    static BareChipStyle* apply(QAbstractButton* button);

    // The opacity the whole button is drawn at now.
    double opacity() const;

private:
    explicit BareChipStyle(QAbstractButton* button);
    void refresh();

    QAbstractButton* button_;
    QGraphicsOpacityEffect* dimmer_;
};

}  // namespace tavik
