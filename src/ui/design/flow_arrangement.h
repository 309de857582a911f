#pragma once
// The arithmetic of a row of items that wraps like words in a paragraph:
// items keep their ideal sizes, go left to right with `spacing` between them
// and start a new row, `spacing` lower, when the next one would pass the right
// edge. Rows hang from their top edge and are as tall as their tallest item.
// Plain numbers only, so it is tested without a display.
#include <optional>
#include <span>
#include <vector>

namespace tavik {

struct FlowItemSize {
    double width = 0;
    double height = 0;
};

struct FlowPlacement {
    double x = 0;
    double y = 0;
    bool operator==(const FlowPlacement&) const = default;
};

class FlowArrangement {
public:
    // The size wanted for a proposed width (absent or infinite: no limit).
    // With a limit the width is the limit; without one all items share one
    // row and the width counts one spacing per item.
    static FlowItemSize sizeThatFits(std::span<const FlowItemSize> items, std::optional<double> width, double spacing);
    // Top-left corners of the items inside bounds from `left` to `right`,
    // starting at `top`. The first item of a row stays on it even when it is
    // wider than the bounds.
    static std::vector<FlowPlacement> place(std::span<const FlowItemSize> items, double left, double top, double right,
                                            double spacing);
};

}  // namespace tavik
