#include "ui/messaging/search_filter_button.h"

#include "core/messaging/inbox_filter_panel_model.h"
#include "ui/design/number_text.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/stage_color.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tavik {
namespace {

const QFont& filterButtonDigits() {
    static const QFont font = OS::tavikNumber(SearchFilterButton::kDigits, QFont::DemiBold);
    return font;
}

}  // namespace

SearchFilterButton::SearchFilterButton(int count, std::function<void()> tap, QWidget* parent)
    : OSButton(parent), count_(-1) {
    useFeedback({.shape = OSFeedbackShape::capsule(), .hover = false});
    setHitShape(OSFeedbackShape::capsule());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Filter"));
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
    connect(this, &OSButton::hoverChanged, this, [this] { update(); });
    setCount(count);
}

void SearchFilterButton::setCount(int count) {
    if (count == count_) return;
    count_ = count;
    setToolTip(QString::fromStdString(InboxFilterPanelModel::buttonTooltip(count_)));
    updateGeometry();
    update();
}

QSize SearchFilterButton::sizeHint() const {
    double w = kGlyph;
    double h = kGlyph;
    if (active()) {
        w += kSpacing + NumberText::width(filterButtonDigits(), QString::number(count_)) + 2 * kPadXActive;
        h = std::max(h, QFontMetricsF(filterButtonDigits()).height());
    } else {
        w += 2 * kPadXIdle;
    }
    return {int(std::ceil(w)), int(std::ceil(h + 2 * kPadY))};
}

void SearchFilterButton::paintLabel(QPainter& p, const QRectF& rect) {
    QColor ink;
    if (active()) {
        ink = StageColor::of(StageTone::booked, this);
        QColor fill = ink;
        fill.setAlphaF(0.14f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    } else {
        ink = DesignEnvironment::resolve(hovering() ? OS::dim() : OS::faint(), this);
    }
    const QRectF line =
        rect.adjusted(active() ? kPadXActive : kPadXIdle, kPadY, active() ? -kPadXActive : -kPadXIdle, -kPadY);
    SymbolView::paint(p, QStringLiteral("line.3.horizontal.decrease"), kGlyph, ink,
                      QRectF(line.left(), line.center().y() - kGlyph / 2, kGlyph, kGlyph));
    if (!active()) return;
    const QString digits = QString::number(count_);
    p.setPen(ink);
    NumberText::draw(p,
                     QRectF(line.left() + kGlyph + kSpacing, line.top(),
                            NumberText::width(filterButtonDigits(), digits), line.height()),
                     filterButtonDigits(), digits);
}

}  // namespace tavik
