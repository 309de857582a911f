#include "ui/design/booking_quiet_control.h"

#include "ui/design/feedback.h"
#include "ui/design/os.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace tavik {

namespace {

QColor quietColor(const DynamicColor& color) {
    return color.resolve(OS::isLight() ? Appearance::aqua : Appearance::darkAqua);
}

}  // namespace

void BookingQuietControl::apply(QAbstractButton* button) {
    static BookingQuietControl* shared = new BookingQuietControl();
    button->setStyle(shared);
    button->setAttribute(Qt::WA_Hover);
    QFont font = OS::tavikText(kFontSize, QFont::Medium);
    button->setFont(font);
}

QColor BookingQuietControl::borderColor(bool light) {
    return light ? QColor::fromRgbF(0, 0, 0, 0.0341f) : QColor::fromRgbF(1, 1, 1, 0.055f);
}

void BookingQuietControl::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const bool enabled = button->state & State_Enabled;
    const bool hovered = button->state & State_MouseOver;
    const bool pressed = button->state & (State_Sunken | State_On);
    const QRectF rect = QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = OSFeedbackShape::capsule().path(rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(feedbackLabelOpacity(enabled, true));
    painter->fillPath(capsule, quietColor(OS::floor()));
    // The kit's hover and press surface, in the rounded shape of the control.
    const double surface = feedbackSurfaceOpacity(enabled, hovered, pressed);
    if (surface > 0) {
        QColor ink = quietColor(OS::text());
        ink.setAlphaF(float(surface));
        painter->fillPath(OSFeedbackShape::rounded(8).path(rect), ink);
    }
    painter->strokePath(capsule, QPen(borderColor(OS::isLight()), 1));
    painter->setPen(quietColor(OS::text()));
    painter->setFont(widget ? widget->font() : painter->font());
    painter->drawText(button->rect, Qt::AlignCenter, button->text);
    painter->restore();
}

QSize BookingQuietControl::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                            const QWidget* widget) const {
    if (type != CT_PushButton) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const QFontMetrics metrics(widget ? widget->font() : OS::tavikText(kFontSize, QFont::Medium));
    const QString text = button ? button->text : QString();
    return QSize(metrics.horizontalAdvance(text) + 2 * kSidePadding, metrics.height() + 2 * kVerticalPadding);
}

}  // namespace tavik
