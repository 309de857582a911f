#pragma once
// The quiet capsule buttons of the bookings screens: 12-point medium text on
// the floor colour inside a hairline capsule, with the kit's hover and press
// feedback. Set it on a push button with `apply`.
#include <QProxyStyle>

class QAbstractButton;

namespace tavik {

class BookingQuietControl : public QProxyStyle {
public:
    static constexpr int kSidePadding = 13;
    static constexpr int kVerticalPadding = 9;
    static constexpr double kFontSize = 12;

    // Styles `button` (the style is shared and lives for the process).
    static void apply(QAbstractButton* button);

    // The border's colour: a hairline of black in the light appearance,
    // of white otherwise.
    static QColor borderColor(bool light);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

}  // namespace tavik
