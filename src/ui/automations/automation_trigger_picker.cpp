#include "ui/automations/automation_trigger_picker.h"

#include "core/automations/automation_store.h"

namespace tavik {

void AutomationTriggerPicker::pop(const Automation& automation, std::function<void()> then) {
    auto entries = AutomationTriggerMenu::entries();
    const auto rows = items(entries);
    const Write write = [](const std::string& id, const std::string& kind, const AutomationMap& trigger) {
        // A refusal (writing switched off, a vanished automation) is the
        // store's to report; the caller refreshes either way.
        AutomationStore::shared().setTrigger(id, kind, trigger);
    };
    RowMenu::pop(rows, choice(automation, std::move(entries), write, std::move(then)));
}

std::vector<RowMenu::Item> AutomationTriggerPicker::items(const std::vector<AutomationTriggerMenu::Entry>& entries) {
    std::vector<RowMenu::Item> out;
    out.reserve(entries.size());
    for (const auto& entry : entries)
        out.push_back({QString::fromStdString(entry.title), QString::fromStdString(entry.symbol), false});
    return out;
}

std::function<void(int)> AutomationTriggerPicker::choice(const Automation& automation,
                                                         std::vector<AutomationTriggerMenu::Entry> entries, Write write,
                                                         std::function<void()> then) {
    return [id = automation.id, entries = std::move(entries), write = std::move(write),
            then = std::move(then)](int index) {
        if (index < 0 || std::size_t(index) >= entries.size()) return;
        const auto& entry = entries[std::size_t(index)];
        if (write) write(id, entry.kind, entry.defaults);
        if (then) then();
    };
}

}  // namespace tavik
