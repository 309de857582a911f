#include "core/util/hover_gate.h"

#include "core/util/locked.h"

namespace tavik {

namespace {

Locked<HoverGate::Rule>& hoverGateRuleSlot() {
    static Locked<HoverGate::Rule> slot;
    return slot;
}

}  // namespace

void HoverGate::install(Rule rule) { hoverGateRuleSlot().set(std::move(rule)); }

bool HoverGate::allow(bool over) {
    auto rule = hoverGateRuleSlot().get();
    return rule ? rule(over) : over;
}

}  // namespace tavik
