#include "ui/design/flow_layout.h"

#include "ui/design/flow_arrangement.h"

#include <QWidget>

#include <cmath>
#include <vector>

namespace tavik {
namespace {

// The shown items with their ideal sizes, in order.
struct FlowShown {
    std::vector<QLayoutItem*> items;
    std::vector<FlowItemSize> sizes;
};

FlowShown flowShownItems(const QList<QLayoutItem*>& all) {
    FlowShown shown;
    for (QLayoutItem* item : all) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        shown.items.push_back(item);
        shown.sizes.push_back({double(hint.width()), double(hint.height())});
    }
    return shown;
}

}  // namespace

FlowLayout::FlowLayout(double spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int FlowLayout::count() const { return int(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return (index >= 0 && index < items_.size()) ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const FlowShown shown = flowShownItems(items_);
    const double inner = double(width - m.left() - m.right());
    const FlowItemSize size = FlowArrangement::sizeThatFits(shown.sizes, inner, spacing_);
    return int(std::ceil(size.height)) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const FlowShown shown = flowShownItems(items_);
    const FlowItemSize size = FlowArrangement::sizeThatFits(shown.sizes, std::nullopt, spacing_);
    return {int(std::ceil(size.width)) + m.left() + m.right(), int(std::ceil(size.height)) + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const {
    // Any width will do: what does not fit wraps, and a lone item that is
    // wider than the row overflows instead of forcing the window wider.
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const FlowShown shown = flowShownItems(items_);
    const std::vector<FlowPlacement> places =
        FlowArrangement::place(shown.sizes, inner.x(), inner.y(), double(inner.x()) + double(inner.width()), spacing_);
    for (std::size_t i = 0; i < shown.items.size(); ++i) {
        const QSize size(int(shown.sizes[i].width), int(shown.sizes[i].height));
        shown.items[i]->setGeometry(QRect(QPoint(int(std::lround(places[i].x)), int(std::lround(places[i].y))), size));
    }
}

}  // namespace tavik
