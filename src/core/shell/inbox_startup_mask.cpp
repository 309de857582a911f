#include "core/shell/inbox_startup_mask.h"

#include <algorithm>
#include <cmath>

namespace tavik {

InboxStartupMaskGrid InboxStartupMaskGrid::of(double width, double height) {
    InboxStartupMaskGrid g;
    g.columns = std::max(1, int(std::ceil(std::max(0.0, width) / kCellWidth)));
    g.rows = std::max(1, int(std::ceil(std::max(0.0, height) / kCellHeight)));
    g.spread = std::min(4.0 * g.columns + 40, 200.0);
    return g;
}

std::uint32_t InboxStartupMaskGrid::mix(std::uint32_t x) {
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return x;
}

double InboxStartupMaskGrid::threshold(int column, int row) const {
    const std::uint32_t s = std::uint32_t(row) * 0x85EBCA6Bu + 0xCEA3397Fu;
    const std::uint32_t k = std::uint32_t(column) * 0x27D4EB2Du;
    const double a = double(mix(s ^ 0x67C9749Cu ^ k)) / 4294967296.0;
    const double b = double(mix(s ^ 0x2A7C22D1u ^ k)) / 4294967296.0;
    return 90 + spread * (0.72 * column / columns + 0.28 * a) + 110 * b;
}

int InboxStartupMaskGrid::openCount(double elapsedMs) const {
    int n = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) n += open(c, r, elapsedMs) ? 1 : 0;
    return n;
}

InboxStartupPlaceholderLines InboxStartupPlaceholderLines::of(double height, bool media) {
    InboxStartupPlaceholderLines l;
    const double h = std::max(0.0, height);
    if (media) {
        l.lineHeight = h;
        return l;
    }
    l.count = std::max(1, int(std::floor((h + 4) / 20)));
    l.lineHeight = std::min(h, 12.0);
    l.spacing = std::max(0.0, (h - l.lineHeight * l.count) / std::max(1, l.count - 1));
    return l;
}

double InboxStartupPlaceholderLines::width(int i, double width) const {
    const double w = (count > 1 && i == count - 1) ? 0.76 * width : width;
    return std::max(0.0, w);
}

}  // namespace tavik
