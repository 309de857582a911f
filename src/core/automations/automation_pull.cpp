#include "core/automations/automation_sync.h"

#include "core/gateway/tavik_sync.h"

namespace tavik {

// Asks for the first page and takes nothing from it yet.
void AutomationSync::pull() {
    try {
        TavikSync::callGateway("/automations/pull", {{"since", 0}, {"limit", 300}}, false);
    } catch (...) {}
}

}  // namespace tavik
