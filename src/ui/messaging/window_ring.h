#pragma once
// What is left of a conversation's 24-hour reply window, drawn as a ring
// around an avatar: a faint full track and a green arc that starts at 12
// o'clock and runs clockwise over the share of the day that is left. It reads
// the shared window clock, so every ring and phrase on screen moves on the
// same tick; changes of the arc glide linearly over 0.35 s. Once the window
// has closed the ring draws nothing and takes no space. Clicks pass through
// it; its tooltip is the window's phrase.
//
// The ring's frame is `size` + 2 × `gap` + the stroke width: the stroke runs
// along the frame's inscribed circle, so its inner edge lies `gap` outside
// the surrounded circle and its outer half lies past the frame. A widget
// cannot draw past its own rectangle, so the widget is half a stroke wider
// than the frame on each side (`extent`).
#include "core/messaging/messaging_window.h"
#include "core/util/subscription.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <optional>

class QPainter;

namespace tavik {

class AnimatedValue;

// The ring's look, read at each drawing.
struct WindowTone {
    // The part of the window that is left: #34D385.
    static QColor current();
    // `current` at 0.3 in the light look, 0.18 in the dark one.
    static QColor track(bool light);
    // The stroke width when none is given: 2.4 light, 2.0 dark.
    static double width(bool light);
};

class WindowRing : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGlideSeconds = 0.35;

    WindowRing(MessagingWindow window, double size, std::optional<double> lineWidth = std::nullopt, double gap = 0.5,
               QWidget* parent = nullptr);

    void setWindow(MessagingWindow window);
    const MessagingWindow& window() const { return window_; }
    // Whether the window is open at the clock's `now` (the ring shows).
    bool showing() const { return showing_; }
    // The arc's share as drawn now (mid-glide included).
    double shownFraction() const;

    QSize sizeHint() const override;

    // The ring's square side: size + 2 gap + stroke width.
    static double side(double size, std::optional<double> lineWidth, double gap, bool light);
    // The side of everything the ring draws: `side` plus one stroke width.
    static double extent(double size, std::optional<double> lineWidth, double gap, bool light);
    // Track and arc around a circle of diameter `size` centred on `centre`,
    // at `now`; nothing once closed.
    static void paint(QPainter& p, QPointF centre, double size, double gap, const MessagingWindow& window, double now,
                      std::optional<double> lineWidth, bool light);

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    void refresh(double now, bool glide);
    void fitSize();
    bool light() const;

    MessagingWindow window_;
    double size_;
    std::optional<double> lineWidth_;
    double gap_;
    bool showing_ = false;
    AnimatedValue* fraction_;
    Subscription ticking_;
};

}  // namespace tavik
