#include "core/automations/automation_store.h"

#include "core/store/tavik_db.h"
#include "core/util/clock.h"

namespace tavik {

AutomationStore AutomationStore::shared() { return AutomationStore(TavikDB::shared(), Clock::system()); }

}  // namespace tavik
