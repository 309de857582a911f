#include "ui/board/step_flow_bodies.h"

namespace tavik {

std::vector<CardHit> paintWaitBody(Pen&, const Node&, const CardRect&) { return {}; }
std::vector<CardHit> paintConditionBody(Pen&, const Node&, const CardRect&) { return {}; }
std::vector<CardHit> paintSplitBody(Pen&, const Node&, const CardRect&) { return {}; }

}  // namespace tavik
