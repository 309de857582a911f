#include "ui/messaging/filter_row.h"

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

const QFont& filterRowLabelFont() {
    static const QFont font = OS::tavikText(FilterRow::kLabel);
    return font;
}

const QFont& filterRowCountFont() {
    static const QFont font = OS::tavikNumber(FilterRow::kCount);
    return font;
}

}  // namespace

FilterRow::FilterRow(FilterRowSpec spec, Shape shape, std::function<void()> tap, QWidget* parent)
    : OSButton(parent), spec_(std::move(spec)), shape_(shape) {
    // The row draws its own hover look.
    useFeedback({.shape = OSFeedbackShape::rounded(8), .hover = false});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(spec_.label));
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
    connect(this, &OSButton::hoverChanged, this, [this] { update(); });
}

void FilterRow::setSpec(FilterRowSpec spec) {
    if (spec == spec_) return;
    spec_ = std::move(spec);
    setAccessibleName(QString::fromStdString(spec_.label));
    update();
}

FilterRow::Look FilterRow::look(const FilterRowSpec& spec, Shape shape, bool hovered, Appearance appearance) {
    const QColor booked = StageColor::of(StageTone::booked, appearance);
    Look out;
    if (shape == Shape::check)
        out.mark = spec.on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
    else
        out.mark = spec.on ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
    out.markColor = spec.on ? booked : OS::faint().resolve(appearance);
    out.labelColor = (spec.count != 0 || spec.on) ? OS::text().resolve(appearance) : OS::faint().resolve(appearance);
    if (spec.on) {
        out.fill = booked;
        out.fill.setAlphaF(appearance == Appearance::aqua ? 0.13f : 0.16f);
    } else if (hovered) {
        out.fill = OS::hover();
    } else {
        out.fill = Qt::transparent;
    }
    return out;
}

QSize FilterRow::sizeHint() const {
    const QFontMetricsF m(filterRowLabelFont());
    double w = kMark + kSpacing + m.horizontalAdvance(QString::fromStdString(spec_.label)) + kSpacing + kCountGap +
               NumberText::width(filterRowCountFont(), QString::number(spec_.count));
    if (spec_.tone) w += kDot + kSpacing;
    const double h = std::max(kMark, m.height()) + 2 * kPadY;
    return {int(std::ceil(w + 2 * kPadX)), int(std::ceil(h))};
}

QSize FilterRow::minimumSizeHint() const { return {int(2 * kPadX + kMark), sizeHint().height()}; }

void FilterRow::paintLabel(QPainter& p, const QRectF& rect) {
    const Appearance appearance = DesignEnvironment::appearance(this);
    const Look l = look(spec_, shape_, hovering(), appearance);
    if (l.fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(l.fill);
        p.drawRoundedRect(rect, 8, 8);
    }
    QRectF line = rect.adjusted(kPadX, kPadY, -kPadX, -kPadY);
    SymbolView::paint(p, l.mark, kMark, l.markColor, QRectF(line.left(), line.center().y() - kMark / 2, kMark, kMark));
    double x = line.left() + kMark + kSpacing;
    if (spec_.tone) {
        p.setPen(Qt::NoPen);
        p.setBrush(StageColor::of(*spec_.tone, appearance));
        p.drawEllipse(QRectF(x, line.center().y() - kDot / 2, kDot, kDot));
        x += kDot + kSpacing;
    }
    // The count keeps its place; a long label is cut before it.
    const QString count = QString::number(spec_.count);
    const double countWidth = NumberText::width(filterRowCountFont(), count);
    const double countLeft = line.right() - countWidth;
    const double labelRoom = std::max(0.0, countLeft - kCountGap - x);
    const QFontMetricsF m(filterRowLabelFont());
    p.setFont(filterRowLabelFont());
    p.setPen(l.labelColor);
    p.drawText(QRectF(x, line.top(), labelRoom, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
               m.elidedText(QString::fromStdString(spec_.label), Qt::ElideRight, labelRoom));
    p.setPen(OS::faint().resolve(appearance));
    NumberText::draw(p, QRectF(countLeft, line.top(), countWidth, line.height()), filterRowCountFont(), count);
}

}  // namespace tavik
