// Placeholder bodies, replaced by the store's own implementation.
#include "core/automations/automation_store.h"

#include "core/store/tavik_db.h"
#include "core/util/clock.h"

namespace tavik {

AutomationStore AutomationStore::shared() { return AutomationStore(TavikDB::shared(), Clock::system()); }

std::vector<Automation> AutomationStore::all(bool) const { return {}; }
std::vector<AutomationNode> AutomationStore::nodes(const std::optional<std::string>&) const { return {}; }
std::optional<std::string> AutomationStore::create(const std::string&, const std::string&,
                                                   const AutomationMap&) const {
    return std::nullopt;
}
bool AutomationStore::rename(const std::string&, const std::string&) const { return false; }
bool AutomationStore::setArmed(const std::string&, bool) const { return false; }
bool AutomationStore::archive(const std::string&, bool) const { return false; }
bool AutomationStore::setTrigger(const std::string&, const std::string&, const AutomationMap&) const { return false; }
bool AutomationStore::setCanvasId(const std::string&, const std::string&) const { return false; }
bool AutomationStore::remove(const std::string&) const { return false; }
std::optional<std::string> AutomationStore::addNode(const std::string&, const std::string&,
                                                    const AutomationMap&) const {
    return std::nullopt;
}
bool AutomationStore::place(const std::string&, const std::string&, double, double) const { return false; }
bool AutomationStore::setNext(const std::string&, const std::string&, const std::string&) const { return false; }
bool AutomationStore::setExit(const std::string&, const std::string&, const std::string&, const std::string&) const {
    return false;
}
bool AutomationStore::setConfig(const std::string&, const AutomationMap&) const { return false; }
bool AutomationStore::setKind(const std::string&, const std::string&, bool) const { return false; }
bool AutomationStore::moveToFront(const std::string&, const std::string&) const { return false; }
bool AutomationStore::move(const std::string&, const std::string&, std::int64_t) const { return false; }
bool AutomationStore::removeNode(const std::string&, const std::string&) const { return false; }
void AutomationStore::markGraph(const std::string&) const {}
bool AutomationStore::isGraph(const std::string&) const { return false; }

}  // namespace tavik
