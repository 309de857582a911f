#include "ui/messaging/room_shadow.h"

namespace tavik {

PaneMaterial::Shadow RoomShadow::of(QuarnElevation elevation, bool light) {
    if (light) return {0.11, 2.5, 1};
    switch (elevation) {
        case QuarnElevation::seated:
            return {0.55, 3, 1.5};
        case QuarnElevation::floating:
            return {0.5, 6, 3};
        case QuarnElevation::lifted:
            return {0.58, 12, 6};
    }
    return {0.55, 3, 1.5};
}

void RoomShadow::paint(QPainter& p, const QRectF& rect, double radius, QuarnElevation elevation, bool light,
                       bool opaqueFill) {
    PaneMaterial(OSFeedbackShape::rounded(radius), false, of(elevation, light)).paintShadow(p, rect, opaqueFill);
}

}  // namespace tavik
