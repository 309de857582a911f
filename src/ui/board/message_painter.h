#pragma once
// The face of a message or question step card: the header with the step's
// icon, numbered title, description and more button, then either the blank
// layout (a dashed bubble inviting a text) or the written one (the here pill,
// the message bubble, a row per reply with its click-through rate, the four
// delivery figures and the labelled ports). Each paint records the card's
// clickable regions in `StepCardHits`, replacing what an earlier paint stored.
//
// Runs wherever `renderCard` runs and keeps no state of its own.
#include "core/board/board_model.h"

namespace tavik {

class Pen;

// Paints the card at (0, 0, node.w, node.h) in card points; every vertical
// position below the header follows `StepCardGeometry::messageMetrics`.
void paintMessage(Pen& pen, const Node& node);

}  // namespace tavik
