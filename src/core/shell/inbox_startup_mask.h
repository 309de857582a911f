#pragma once
// The arithmetic of the reveal's dissolve and of the placeholders it shows:
// which 6 x 10 cells of a piece have opened at a time into the dissolve, and
// how a text placeholder splits its height into bars. The pattern is the
// same on every frame and every launch: cells open roughly from the leading
// edge towards the trailing one with a random scatter, the first after 90 ms
// and the last by 400 ms.
#include <cstdint>
#include <optional>
#include <vector>

namespace tavik {

struct InboxStartupMaskGrid {
    static constexpr double kCellWidth = 6;
    static constexpr double kCellHeight = 10;

    int columns = 1;
    int rows = 1;
    double spread = 0;

    static InboxStartupMaskGrid of(double width, double height);
    // Milliseconds into the dissolve at which cell (c, r) shows content.
    double threshold(int column, int row) const;
    bool open(int column, int row, double elapsedMs) const { return elapsedMs >= threshold(column, row); }
    // How many cells show content at `elapsedMs`.
    int openCount(double elapsedMs) const;

    static std::uint32_t mix(std::uint32_t x);
};

struct InboxStartupPlaceholderLines {
    int count = 1;
    double lineHeight = 0;
    double spacing = 0;
    // Width of line `i` for a placeholder `width` wide.
    double width(int i, double width) const;

    // A media placeholder is one bar of the whole height.
    static InboxStartupPlaceholderLines of(double height, bool media);
};

}  // namespace tavik
