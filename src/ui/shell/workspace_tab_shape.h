#pragma once
// The outline of the selected workspace tab: rounded by 16 on the leading
// side, while the trailing edge runs on 12 points above and below the tab and
// meets its top and bottom through outward-flaring curves, so the tab reads
// as one piece with the panel beside the rail.
#include <QPainterPath>
#include <QRectF>

namespace tavik {

class WorkspaceTabShape {
public:
    static QPainterPath path(const QRectF& rect);
};

}  // namespace tavik
