#pragma once
// The face of an automation's trigger card: what starts the automation, on
// which channel and with which keyword, a row for adding further triggers and
// the one "Then" port. Each paint records the add row in `StepCardHits` under
// the card's id, replacing what an earlier paint stored.
//
// Runs wherever `renderCard` runs and keeps no state of its own.
#include "core/board/board_model.h"

namespace tavik {

class Pen;

// Paints the card at (0, 0, node.w, node.h) in card points.
void paintTrigger(Pen& pen, const Node& node);

}  // namespace tavik
