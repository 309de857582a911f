#pragma once
// The drop shadow a room's raised rows and cards fall by, straight down. The
// light look uses one soft shadow for every height; the dark look deepens it
// with the height.
#include "ui/design/pane_material.h"

class QPainter;

namespace tavik {

enum class QuarnElevation { seated, floating, lifted };

struct RoomShadow {
    static PaneMaterial::Shadow of(QuarnElevation elevation, bool light);
    // The shadow of the rounded rectangle at `rect`. Under an opaque fill
    // the part the fill hides is left out.
    static void paint(QPainter& p, const QRectF& rect, double radius, QuarnElevation elevation, bool light,
                      bool opaqueFill);
};

}  // namespace tavik
