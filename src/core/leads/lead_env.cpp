#include "core/leads/lead_env.h"

#include "core/store/tavik_db.h"
#include "core/util/clock.h"

namespace tavik {

LeadEnv LeadEnv::app() { return {TavikDB::shared(), Clock::system()}; }

}  // namespace tavik
