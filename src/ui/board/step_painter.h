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

namespace tavik {

class BoardStore;
class Pen;

// Paints the whole card at (0, 0, node.w, node.h) in card points. The store
// is where pictures on the card (link art, avatars) may be read from; without
// one the card shows their placeholders.
void paintStep(Pen& pen, const Node& node, BoardStore* store);

// The port labels, the divider above them and the port dots.
void paintStepPorts(Pen& pen, const Node& node);

}  // namespace tavik
