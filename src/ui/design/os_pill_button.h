#pragma once
// The capsule action button used across the program. It runs an action that
// may take a while: from the click until the action reports back, the pill is
// busy: its content fades out (keeping its size), a small spinner turns in its
// middle, further clicks do nothing, it is not dimmed, and its accessibility
// value says "Working". An empty label makes an icon-only circle.
//
// The action is handed a `done` callable; it calls it once, from any thread,
// when it has finished (and has dealt with any failure itself). The pill may be
// gone by then: `done` then does nothing.
#include "ui/design/os_button.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tavik {

class OSPillButton : public OSButton {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Run = std::function<void(Done done)>;

    struct Fields {
        QString glyph;  // symbol name; empty for none
        bool glyphTrails = false;
        QString label;  // empty: icon-only circle
        bool filled = false;
        bool wide = false;
        double height = 32;
        double fontSize = 12.5;
    };

    // The colours of one state of the pill.
    struct Colors {
        QColor foreground;
        QColor fill;
        bool gradientFill = false;  // the light grey gradient of a filled pill on charcoal
        QColor rim;
        std::optional<QColor> tint;  // given to the feedback style
    };
    static Colors colors(bool onCharcoal, bool filled, bool hovered, bool dark);

    static constexpr double kGlyphScale = 0.88;
    static constexpr double kItemSpacing = 6;
    static constexpr double kPadding = 14;
    static constexpr double kSpinnerSide = 16 * 0.62;
    static constexpr double kMotionSeconds = 0.13;
    static constexpr const char* kWorking = "Working";

    OSPillButton(const Fields& fields, Run run, QWidget* parent = nullptr);
    ~OSPillButton() override;

    const Fields& fields() const { return fields_; }
    bool busy() const { return busy_; }
    bool hovered() const { return hovering(); }
    // "Working" while busy, empty otherwise; always empty for an icon-only pill.
    QString accessibilityValue() const;

    // Where the animations stand, for drawing and tests.
    double contentOpacity() const;
    double spinnerOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void tap();
    void finish(unsigned generation);
    void setBusy(bool on);
    void restyle();
    bool onCharcoal() const;
    bool dark() const;

    Fields fields_;
    Run run_;
    bool busy_ = false;
    unsigned generation_ = 0;
    AnimatedValue* hover_;
    AnimatedValue* busyMix_;
    QVariantAnimation* turn_;
};

}  // namespace tavik
