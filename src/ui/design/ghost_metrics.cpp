#include "ui/design/ghost_metrics.h"

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {
constexpr double kUpper[3] = {118, 92, 134};
constexpr double kLower[3] = {64, 76, 58};
int mod3(int i) { return ((i % 3) + 3) % 3; }
}  // namespace

double GhostMetrics::upperWidth(int row) { return kUpper[mod3(row)]; }
double GhostMetrics::lowerWidth(int row) { return kLower[mod3(row)]; }
double GhostMetrics::rowOpacity(int row) { return std::max(1.0 - 0.15 * row, 0.25); }
double GhostMetrics::rowHeight(double avatar) { return std::max(avatar, kUpperBar + kBarGap + kLowerBar); }

int GhostMetrics::fillRows(double height, double avatar, bool hasCaption) {
    const double c = hasCaption ? kCaptionReserve : 0;
    const double rows = std::floor((kFillGap + (height - c)) / (kFillGap + rowHeight(avatar)));
    if (!(rows >= 1)) return 1;  // also catches NaN from a nonsense height
    return static_cast<int>(std::min(rows, 10000.0));
}

}  // namespace tavik
