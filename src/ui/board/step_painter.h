#pragma once
// The face of an automation step card: the card frame and header, the body
// of the step's kind inside its well (or the route panels), the delivery
// figures, the footer and the output ports. Each paint records the card's
// clickable controls in `StepCardHits` under the card's id, once, replacing
// what an earlier paint stored.
//
// Runs wherever `renderCard` runs (the raster queue, or the main thread for
// board snapshots); it keeps no state of its own.
#include "core/board/board_model.h"

#include <QRectF>

#include <string>

namespace tavik {

class BoardStore;
class Pen;

// Paints the whole card at (0, 0, node.w, node.h) in card points. The
// trigger card and message or question cards have faces of their own
// (`paintTrigger`, `paintMessage`) and are handed to them. The store
// is where pictures on the card (link art, avatars) may be read from; without
// one the card shows their placeholders.
void paintStep(Pen& pen, const Node& node, BoardStore* store);

// The port labels, the divider above them and the port dots.
void paintStepPorts(Pen& pen, const Node& node);

// The step kind's icon tile filling `rect`: a dark rounded tile with a
// diagonal gradient, a faint white rim and the kind's symbol in near-white.
void paintStepIcon(Pen& pen, const std::string& kind, const QRectF& rect);

}  // namespace tavik
