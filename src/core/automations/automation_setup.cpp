#include "core/automations/automation_setup.h"

#include "core/automations/automation_store.h"
#include "core/store/tavik_db.h"

namespace tavik {

std::vector<AutomationSetup::Step> AutomationSetup::steps(const Automation& automation,
                                                          const std::vector<AutomationNode>& nodes) {
    std::vector<Step> out;
    const std::string& kind = automation.triggerKind;
    if (kind == "comment") {
        out = {Step::media(), Step::words(), Step::publicReply()};
    } else if (kind == "story_reply" || kind == "dm_keyword") {
        out = {Step::words()};
    }
    for (const auto& node : nodes) out.push_back(Step::node(node.id));
    return out;
}

void AutomationSetup::backfillExisting() { backfillExisting(TavikDB::shared(), AutomationStore::shared()); }

void AutomationSetup::backfillExisting(TavikDB& db, const AutomationStore& store) {
    if (db.metaValue(kBackfilledKey) == std::optional<std::string>("1")) return;
    for (const auto& automation : store.all(true)) db.setMetaValue(flagKey(automation.id), "1");
    db.setMetaValue(kBackfilledKey, "1");
}

}  // namespace tavik
