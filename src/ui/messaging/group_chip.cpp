#include "ui/messaging/group_chip.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tavik {
namespace {

const QFont& groupChipFont() {
    static const QFont font = OS::tavikText(GroupChip::kTitle, QFont::DemiBold);
    return font;
}

QString groupChipTitle(InboxGrouping g) { return QString::fromUtf8(InboxGroupings::id(g).data()); }

}  // namespace

GroupChip::GroupChip(InboxGrouping g, bool on, std::function<void()> tap, QWidget* parent)
    : OSButton(parent), g_(g), on_(on) {
    useFeedback({.shape = OSFeedbackShape::capsule(), .hover = false});
    setHitShape(OSFeedbackShape::capsule());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(groupChipTitle(g_));
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
    connect(this, &OSButton::hoverChanged, this, [this] { update(); });
}

void GroupChip::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

GroupChip::Look GroupChip::look() const {
    if (on_) return {DesignEnvironment::resolve(OS::floor(), this), DesignEnvironment::resolve(OS::text(), this)};
    if (hovering()) return {DesignEnvironment::resolve(OS::text(), this), OS::hover()};
    return {DesignEnvironment::resolve(OS::dim(), this), DesignEnvironment::resolve(OS::field(), this)};
}

QSize GroupChip::sizeHint() const {
    const QFontMetricsF m(groupChipFont());
    const double w = kGlyph + kSpacing + m.horizontalAdvance(groupChipTitle(g_)) + 2 * kPadX;
    return {int(std::ceil(w)), int(std::ceil(m.height() + 2 * kPadY))};
}

void GroupChip::paintLabel(QPainter& p, const QRectF& rect) {
    const Look l = look();
    p.setPen(Qt::NoPen);
    p.setBrush(l.fill);
    p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    const QRectF line = rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    SymbolView::paint(p, QString::fromUtf8(InboxGroupings::glyph(g_).data()), kGlyph, l.ink,
                      QRectF(line.left(), line.center().y() - kGlyph / 2, kGlyph, kGlyph));
    p.setFont(groupChipFont());
    p.setPen(l.ink);
    p.drawText(line.adjusted(kGlyph + kSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, groupChipTitle(g_));
}

}  // namespace tavik
