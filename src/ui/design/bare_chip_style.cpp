#include "ui/design/bare_chip_style.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QProxyStyle>
#include <QPushButton>
#include <QToolButton>

namespace tavik {

namespace {

// Draws a stock push or tool button's label only: no bevel, panel or focus
// frame, and no shift of the label while pressed.
class BareChipProxyStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        switch (element) {
            case PE_PanelButtonCommand:
            case PE_PanelButtonBevel:
            case PE_PanelButtonTool:
            case PE_FrameButtonTool:
            case PE_FrameButtonBevel:
            case PE_FrameDefaultButton:
            case PE_FrameFocusRect:
                return;
            default:
                QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_PushButtonBevel) return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

constexpr const char* kBareChipStyleProperty = "tavik.bareChipStyle";

}  // namespace

BareChipStyle* BareChipStyle::apply(QAbstractButton* button) {
    if (auto* existing = button->property(kBareChipStyleProperty).value<QObject*>()) {
        return static_cast<BareChipStyle*>(existing);
    }
    auto* style = new BareChipStyle(button);
    button->setProperty(kBareChipStyleProperty, QVariant::fromValue<QObject*>(style));
    return style;
}

BareChipStyle::BareChipStyle(QAbstractButton* button)
    : QObject(button), button_(button), dimmer_(new QGraphicsOpacityEffect(button)) {
    // Stock buttons lose their chrome; a button that paints itself is drawn
    // as it paints.
    if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)) {
        static BareChipProxyStyle* shared = new BareChipProxyStyle();
        button->setStyle(shared);
        if (auto* push = qobject_cast<QPushButton*>(button)) push->setFlat(true);
    }
    dimmer_->setOpacity(kPressedOpacity);
    button->setGraphicsEffect(dimmer_);
    connect(button, &QAbstractButton::pressed, this, &BareChipStyle::refresh);
    connect(button, &QAbstractButton::released, this, &BareChipStyle::refresh);
    refresh();
}

double BareChipStyle::opacity() const { return dimmer_->isEnabled() ? dimmer_->opacity() : 1.0; }

void BareChipStyle::refresh() { dimmer_->setEnabled(button_->isDown()); }

}  // namespace tavik
