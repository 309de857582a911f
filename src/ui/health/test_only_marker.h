#pragma once
// The pill at the bottom of the window that says the workspace runs in the
// test-only mode: "TEST ONLY" and "demo workspace" ("demo workspace · AI
// paused" while the assistant is paused). Shown while the mode is on and the
// preference "tavik.testonly.markerHidden" is not set; it follows the mode's
// changes and fades in and out. It takes no clicks.
#include "core/util/subscription.h"

#include <QMargins>
#include <QString>
#include <QWidget>

namespace tavik {

class AnimatedValue;
class TestMode;

class TestOnlyMarker : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kAccessibleName = "tavik.native.testonly.marker";
    // The pill's bottom edge sits this far above the bottom of its parent.
    static constexpr int kBottomGap = 18;

    // Give it a parent: it shows and hides itself within it.
    explicit TestOnlyMarker(TestMode& mode, QWidget* parent = nullptr);

    // The pill and room around it for its shadow.
    QSize sizeHint() const override;
    // The pill itself within the widget.
    QRectF pillRect() const;
    // Keeps the marker at the bottom centre of its parent, its pill 18 above
    // the parent's bottom edge, as the parent changes size.
    void placeInParent();

    // Whether the mode asks for the marker now (it may still be fading).
    bool wanted() const { return wanted_; }
    QString detail() const { return detail_; }
    double opacity() const;

    // Reads the mode and the preference again (the mode's changes do it).
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont titleFont() const;
    QFont detailFont() const;

    TestMode& mode_;
    Subscription listening_;
    AnimatedValue* fade_;
    QString detail_;
    bool wanted_ = false;
    bool placing_ = false;
};

}  // namespace tavik
