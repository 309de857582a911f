#include "ui/design/appearance_toggle.h"

#include "ui/design/appearance.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QPainter>

namespace tavik {

OSAppearanceToggle::OSAppearanceToggle(QWidget* parent) : OSButton(parent) {
    setFixedSize(22, 22);
    useFeedback({OSFeedbackShape::rounded(7), false, std::nullopt, true});
    connect(this, &QAbstractButton::clicked, this, [] { OSAppearance::shared().toggle(); });
    connect(&OSAppearance::shared(), &OSAppearance::changed, this, [this] { refresh(); });
    connect(this, &OSButton::hoverChanged, this, [this] { update(); });
    refresh();
}

QString OSAppearanceToggle::symbol() const {
    return OSAppearance::shared().light() ? QStringLiteral("sun.max") : QStringLiteral("moon");
}

void OSAppearanceToggle::refresh() {
    const bool light = OSAppearance::shared().light();
    setToolTip(light ? QStringLiteral("Switch to dark") : QStringLiteral("Switch to light"));
    setAccessibleName(light ? QStringLiteral("Light appearance") : QStringLiteral("Dark appearance"));
    update();
}

void OSAppearanceToggle::paintLabel(QPainter& p, const QRectF& r) {
    if (hovering()) {
        p.setPen(Qt::NoPen);
        p.setBrush(OS::hover());
        p.drawRoundedRect(r, 7, 7);
    }
    SymbolView::paint(p, symbol(), 13, hovering() ? OS::dim().light : OS::faint().light, r);
}

}  // namespace tavik
