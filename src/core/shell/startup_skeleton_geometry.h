#pragma once
// The numbers of the inbox's startup skeleton: the rail's widths and
// spacings, the inbox columns for a content size, and the conversation's
// message run for the height of its message area. The skeleton has the
// geometry of the real inbox world and rail, so these are the same numbers.
namespace tavik {

struct StartupSkeletonGeometry {
    static constexpr double kRailExpanded = 224;
    static constexpr double kRailCollapsed = 104;
    static constexpr double kCardRadius = 28;
    static constexpr double kCardInset = 8;
    static constexpr double kContentPadding = 16;
    static constexpr double kColumnRadius = 24;
    static constexpr double kHeaderAllowance = 44;
    static constexpr double kCompactRailBelow = 800;

    static double railWidth(bool expanded) { return expanded ? kRailExpanded : kRailCollapsed; }

    // Inbox columns for an inbox content area W x H.
    static double leadPanelWidth(double contentWidth);
    static double listWidth(double contentWidth);
    static double columnHeight(double contentHeight);
};

struct StartupRailMetrics {
    bool compact = false;
    double topPadding = 50;
    double topBottomPadding = 22;
    double secondBottomPadding = 18;
    double worldRowHeight = 48;
    double worldSpacing = 6;
    double worldsPadding = 12;
    double dividerPadding = 12;
    double dividerWidth = 148;

    static StartupRailMetrics of(double railHeight, bool fullScreen, bool expanded);
};

struct StartupConversationMetrics {
    // Messages in a message area `height` high: (h + 60) / 94, from 4 to 10.
    static int messageCount(double height);
    // Message i is outgoing unless i is divisible by 3.
    static bool outgoing(int index) { return index % 3 != 0; }
    static double bubbleWidth(double areaWidth, bool last);
    static double secondLineWidth(double areaWidth);
};

}  // namespace tavik
