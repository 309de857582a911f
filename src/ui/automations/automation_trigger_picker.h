#pragma once
// The menu that gives an automation a new trigger: fifteen ways to start,
// each replacing the whole trigger map with its default settings.
#include "core/automations/automation.h"
#include "core/automations/automation_vocabulary.h"
#include "ui/design/row_menu.h"

#include <functional>
#include <string>
#include <vector>

namespace tavik {

class AutomationTriggerPicker {
public:
    // Writes the chosen trigger: automation id, kind, settings.
    using Write = std::function<void(const std::string&, const std::string&, const AutomationMap&)>;

    // Shows the menu at the pointer; a pick is written through the
    // automation store and then `then` runs (whether or not the store took
    // it). Dismissing the menu does nothing.
    static void pop(const Automation& automation, std::function<void()> then);

    // The rows of the menu, none checked.
    static std::vector<RowMenu::Item> items(const std::vector<AutomationTriggerMenu::Entry>& entries);
    // What picking the row at an index does: `write` the entry's kind and
    // defaults for the automation, then `then`.
    static std::function<void(int)> choice(const Automation& automation,
                                           std::vector<AutomationTriggerMenu::Entry> entries, Write write,
                                           std::function<void()> then);
};

}  // namespace tavik
