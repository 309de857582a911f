#include "core/board/drop_menu_card.h"

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

int DropMenuCard::visibleRows(int rows) { return std::clamp(rows, 1, maxVisibleRows); }

double DropMenuCard::contentH(int rows) {
    if (rows <= 0) return 0;
    return rows * rowH + (rows - 1) * rowGap;
}

double DropMenuCard::visibleListH(int rows) { return contentH(visibleRows(rows)); }

double DropMenuCard::height(int rows) { return visibleListH(rows) + chromeH; }

double DropMenuCard::maxScroll(int rows) {
    if (rows <= 0) return 0;
    return std::max(0.0, contentH(rows) - visibleListH(rows));
}

double DropMenuCard::scrollToShow(int cursor, double scrollY, int rows) {
    const double top = rowPitch * cursor;
    const double viewport = visibleListH(rows);
    double y = finiteOr0(scrollY);
    if (y > top) y = top;
    if (viewport + y < top + rowH) y = top + rowH - viewport;
    return std::max(0.0, std::min(y, maxScroll(rows)));
}

std::optional<int> DropMenuCard::rowIndex(double localY, int rows, double scrollY) {
    if (!(localY >= listTop) || localY > listTop + visibleListH(rows)) return std::nullopt;
    const double t = localY - listTop + finiteOr0(scrollY);
    const double index = std::trunc(t / rowPitch);
    if (index < 0 || index >= rows) return std::nullopt;
    if (t - rowPitch * index > rowH) return std::nullopt;
    return static_cast<int>(index);
}

std::optional<DropMenuCard::Thumb> DropMenuCard::scrollThumb(int rows, double scrollY) {
    const double largest = maxScroll(rows);
    if (!(largest > 0)) return std::nullopt;
    const double list = visibleListH(rows);
    const double track = list - 8;
    const double thumb = std::max(list * track / contentH(rows), 28.0);
    // A negative (or meaningless) offset pins the thumb to the top.
    const double fraction = std::clamp(finiteOr0(scrollY) / largest, 0.0, 1.0);
    return Thumb{listTop + 4 + fraction * (track - thumb), thumb};
}

}  // namespace tavik
