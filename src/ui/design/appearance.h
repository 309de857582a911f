#pragma once
// The one object that stands for the look of the workspace shell and for the
// dissolve that would cover a change of look. The look is always light here:
// toggle() changes nothing, so the veil and the snapshot stay at rest; the
// fields are carried so that the room shell can draw its layers from them.
#include <QColor>
#include <QImage>
#include <QObject>

#include <optional>

class QVariantAnimation;

namespace tavik {

class OSAppearance : public QObject {
    Q_OBJECT
public:
    static OSAppearance& shared();

    bool light() const { return light_; }
    double veil() const { return veil_; }
    QColor veilColor() const { return veilColor_; }
    const std::optional<QImage>& ghost() const { return ghost_; }
    double ghostOpacity() const { return ghostOpacity_; }
    bool flipping() const { return flipping_; }
    bool heldFlip() const { return heldFlip_; }
    bool dissolveArmed() const { return dissolveArmed_; }

    // The toggle button's action; leaves every field as it is.
    void toggle();
    // The room shell reports that the snapshot layer is on screen.
    void ghostDidAppear();

    static constexpr double kFadeSeconds = 0.5;
    static constexpr double kClearAfterSeconds = 0.54;

signals:
    void changed();

private:
    friend struct OSAppearanceTestAccess;
    OSAppearance();
    void beginDissolve();

    bool light_;
    double veil_ = 0;
    QColor veilColor_ = Qt::black;
    std::optional<QImage> ghost_;
    double ghostOpacity_ = 0;
    bool flipping_ = false;
    bool heldFlip_ = false;
    bool dissolveArmed_ = false;
    QVariantAnimation* fade_ = nullptr;
};

}  // namespace tavik
