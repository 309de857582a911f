#include "ui/messaging/inbox_group_header.h"

#include "ui/design/animated_value.h"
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

const QFont& groupHeaderTitleFont() {
    static const QFont font = [] {
        QFont f = OS::tavikText(11, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        return f;
    }();
    return font;
}

const QFont& groupHeaderCountFont() {
    static const QFont font = OS::tavikNumber(10.5);
    return font;
}

}  // namespace

InboxGroupHeader::InboxGroupHeader(const InboxGroup& group, bool collapsed, std::function<void()> tap, QWidget* parent)
    : OSButton(parent), collapsed_(collapsed), turn_(new AnimatedValue(collapsed ? 0 : 1, this)) {
    // The header's look does not change under the pointer.
    useFeedback({.shape = OSFeedbackShape::rounded(8), .hover = false});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    set(group, collapsed);
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

InboxGroupHeader::InboxGroupHeader(const InboxHeading& heading, bool collapsed, std::function<void()> tap,
                                   QWidget* parent)
    : InboxGroupHeader(InboxGroup{}, collapsed, std::move(tap), parent) {
    set(heading, collapsed);
}

void InboxGroupHeader::set(const InboxGroup& group, bool collapsed) {
    setLook(QString::fromStdString(group.title), int(group.rows.size()), group.tone, collapsed);
}

void InboxGroupHeader::set(const InboxHeading& heading, bool collapsed) {
    setLook(QString::fromStdString(heading.title), int(heading.count), heading.tone, collapsed);
}

void InboxGroupHeader::setLook(QString title, int count, std::optional<StageTone> tone, bool collapsed) {
    title_ = std::move(title);
    count_ = count;
    tone_ = tone;
    setAccessibleName(title_);
    if (collapsed != collapsed_) {
        collapsed_ = collapsed;
        turn_->set(collapsed ? 0 : 1, MotionCurve::linear(kTurnSeconds));
    }
    update();
}

double InboxGroupHeader::turn() const { return turn_->value(); }

double InboxGroupHeader::height() {
    const QFontMetricsF m(groupHeaderTitleFont());
    return std::ceil(std::max(m.height(), kChevron) + kPadTop + kPadBottom);
}

QSize InboxGroupHeader::sizeHint() const {
    const QFontMetricsF m(groupHeaderTitleFont());
    double w = kChevron + kSpacing + m.horizontalAdvance(title_) + kSpacing +
               NumberText::width(groupHeaderCountFont(), QString::number(count_));
    if (tone_) w += kDot + kSpacing;
    return {int(std::ceil(w + 2 * kPadX)), int(height())};
}

void InboxGroupHeader::paint(QPainter& p, const QRectF& rect, const QString& title, int count,
                             const std::optional<StageTone>& tone, double turn, Appearance appearance) {
    const QRectF line = rect.adjusted(kPadX, kPadTop, -kPadX, -kPadBottom);
    const double mid = line.center().y();
    double x = line.left();
    p.save();
    p.translate(x + kChevron / 2, mid);
    p.rotate(90 * turn);
    SymbolView::paint(p, QStringLiteral("chevron.right"), kChevron, OS::faint().resolve(appearance),
                      QRectF(-kChevron / 2, -kChevron / 2, kChevron, kChevron));
    p.restore();
    x += kChevron + kSpacing;
    if (tone) {
        p.setPen(Qt::NoPen);
        p.setBrush(StageColor::of(*tone, appearance));
        p.drawEllipse(QRectF(x, mid - kDot / 2, kDot, kDot));
        x += kDot + kSpacing;
    }
    const QFontMetricsF m(groupHeaderTitleFont());
    const QString shown = m.elidedText(title, Qt::ElideRight, std::max(0.0, line.right() - x));
    p.setFont(groupHeaderTitleFont());
    p.setPen(OS::dim().resolve(appearance));
    p.drawText(QRectF(x, line.top(), line.right() - x, line.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    // An empty title takes no room, so the count follows the chevron.
    if (!shown.isEmpty()) x += m.horizontalAdvance(shown) + kSpacing;
    const QString digits = QString::number(count);
    p.setPen(OS::faint().resolve(appearance));
    NumberText::draw(p, QRectF(x, line.top(), NumberText::width(groupHeaderCountFont(), digits), line.height()),
                     groupHeaderCountFont(), digits);
}

void InboxGroupHeader::paintLabel(QPainter& p, const QRectF& rect) {
    paint(p, rect, title_, count_, tone_, turn_->value(), DesignEnvironment::appearance(this));
}

}  // namespace tavik
