#include "ui/shell/inbox_startup_mask.h"

#include "core/shell/inbox_startup_mask.h"

namespace tavik {

QPainterPath InboxStartupMask::path(const QRectF& frame, std::optional<double> elapsedMs, bool inverse) {
    QPainterPath cells;
    cells.setFillRule(Qt::WindingFill);
    if (!elapsedMs) {
        if (inverse) cells.addRect(frame);
        return cells;
    }
    const auto grid = InboxStartupMaskGrid::of(frame.width(), frame.height());
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            if (grid.open(c, r, *elapsedMs) == inverse) continue;
            cells.addRect(frame.left() + c * InboxStartupMaskGrid::kCellWidth,
                          frame.top() + r * InboxStartupMaskGrid::kCellHeight, InboxStartupMaskGrid::kCellWidth,
                          InboxStartupMaskGrid::kCellHeight);
        }
    }
    return cells;
}

}  // namespace tavik
