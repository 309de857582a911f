#pragma once
// The ports of a step in the automation graph and the choices (buttons and
// quick replies) that route a conversation.
#include "core/automations/automation.h"

namespace tavik {

struct AutomationGraph {
    // Port key → target step id, from the step's "exits" setting; anything
    // but a JSON object of strings reads as no exits.
    static AutomationMap exits(const AutomationNode& node);
};

}  // namespace tavik
