#include "ui/design/flow_arrangement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavik {

FlowItemSize FlowArrangement::sizeThatFits(std::span<const FlowItemSize> items, std::optional<double> width,
                                           double spacing) {
    const double limit = (width && std::isfinite(*width)) ? *width : std::numeric_limits<double>::infinity();
    double rowWidth = 0;
    double rowHeight = 0;
    double finished = 0;
    for (const FlowItemSize& item : items) {
        if (rowWidth > 0 && limit < rowWidth + item.width) {
            finished += spacing + rowHeight;
            rowWidth = 0;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, item.height);
        rowWidth += item.width + spacing;
    }
    return {std::isfinite(limit) ? limit : rowWidth, finished + rowHeight};
}

std::vector<FlowPlacement> FlowArrangement::place(std::span<const FlowItemSize> items, double left, double top,
                                                  double right, double spacing) {
    std::vector<FlowPlacement> out;
    out.reserve(items.size());
    double x = left;
    double y = top;
    double rowHeight = 0;
    for (const FlowItemSize& item : items) {
        if (x > left && x + item.width > right) {
            x = left;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        out.push_back({x, y});
        x += item.width + spacing;
        rowHeight = std::max(rowHeight, item.height);
    }
    return out;
}

}  // namespace tavik
