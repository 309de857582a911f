#pragma once
// The shape of loading skeletons: bar widths that repeat every three rows,
// rows that fade towards the bottom, and how many rows fill a height.

namespace tavik {

struct GhostMetrics {
    static constexpr double kBarGap = 5;    // between the two bars of a row
    static constexpr double kUpperBar = 9;  // heights
    static constexpr double kLowerBar = 7;
    static constexpr double kBarRadius = 4;
    static constexpr double kRowSpacing = 10;  // avatar, bars, trailing pill
    static constexpr double kPillWidth = 46;
    static constexpr double kPillHeight = 14;
    static constexpr double kPillRadius = 7;
    static constexpr double kFillGap = 8;
    static constexpr double kCaptionPad = 2;
    static constexpr double kCaptionReserve = 40;  // GhostFill's allowance for a caption

    static double upperWidth(int row);
    static double lowerWidth(int row);
    static double rowOpacity(int row);
    // A row is as tall as its avatar or its two bars (21 points), whichever is more.
    static double rowHeight(double avatar);
    // Rows that fit in `height`; never fewer than one.
    static int fillRows(double height, double avatar, bool hasCaption);
};

}  // namespace tavik
