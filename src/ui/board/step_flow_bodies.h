#pragma once
// The bodies of the step kinds that carry their own controls on the card: a
// wait with its stepper, duration chips and 24-hour warning, a condition with
// its rule rows and otherwise branch, a split test with its share bar and arm
// rows. Each paints inside the card's well and the footer below it (these
// kinds show no delivery figures, so the footer follows the well directly)
// and returns its clickable regions in drawing order, for the step painter to
// append after the card's "more" and well "open" regions.
//
// `well` is the card's well rectangle (x 20, y 84, width w − 40, height
// `StepCardGeometry::wellH`); the card's width comes from the node.
#include "core/board/board_model.h"
#include "core/board/step_card_hits.h"

#include <vector>

namespace tavik {

class Pen;

// Keys "delay:up", "delay:down", then one "delay:set:<minutes>" per preset
// chip and "open" for the Custom chip.
std::vector<CardHit> paintWaitBody(Pen& pen, const Node& node, const CardRect& well);
// Keys "cond:rule:<i>" per rule row, then "cond:add" and "open" (the
// otherwise row).
std::vector<CardHit> paintConditionBody(Pen& pen, const Node& node, const CardRect& well);
// Keys "split:arm:<i>" per arm row, then "split:add".
std::vector<CardHit> paintSplitBody(Pen& pen, const Node& node, const CardRect& well);

}  // namespace tavik
