#include "core/shell/startup_skeleton_geometry.h"

#include <algorithm>
#include <cmath>

namespace tavik {

double StartupSkeletonGeometry::leadPanelWidth(double contentWidth) { return contentWidth < 1250 ? 310 : 340; }

double StartupSkeletonGeometry::listWidth(double contentWidth) { return std::clamp(contentWidth * 0.25, 260.0, 340.0); }

double StartupSkeletonGeometry::columnHeight(double contentHeight) {
    return std::max(0.0, contentHeight - kHeaderAllowance);
}

StartupRailMetrics StartupRailMetrics::of(double railHeight, bool fullScreen, bool expanded) {
    StartupRailMetrics m;
    m.compact = railHeight < StartupSkeletonGeometry::kCompactRailBelow;
    m.topPadding = fullScreen ? 22 : (m.compact ? 34 : 50);
    m.topBottomPadding = m.compact ? 12 : 22;
    m.secondBottomPadding = m.compact ? 8 : 18;
    m.worldRowHeight = m.compact ? 40 : 48;
    m.worldSpacing = m.compact ? 2 : 6;
    m.worldsPadding = m.compact ? 6 : 12;
    m.dividerPadding = m.compact ? 6 : 12;
    m.dividerWidth = expanded ? 148 : 32;
    return m;
}

int StartupConversationMetrics::messageCount(double height) {
    const int n = int(std::floor((height + 60) / 94));
    return std::clamp(n, 4, 10);
}

double StartupConversationMetrics::bubbleWidth(double areaWidth, bool last) {
    return std::max(areaWidth * (last ? 0.43 : 0.7), 96.0);
}

double StartupConversationMetrics::secondLineWidth(double areaWidth) { return std::max(areaWidth * 0.33, 40.0); }

}  // namespace tavik
