#pragma once
// Which Instagram media brought a lead in. `note` keeps one `ig_media` row
// per story, post or reel, merging what each sighting knows; `backfill` is a
// one-time pass that makes leads whose first inbound message answered a story
// story-reply leads with that story as their source media. Both write
// through the change-logged write.
//
// Blocks on the database queue; never call it from there.
#include "core/leads/lead_env.h"

#include <optional>
#include <string>

namespace tavik {

class LeadAttribution {
public:
    LeadAttribution() = delete;

    static constexpr const char* kDoneKey = "os.leadsource.backfilled";

    // Upserts the medium: empty texts and a missing posting time keep what
    // was stored; the seen and updated times always move to now. False for
    // an empty id or a write that did not commit.
    static bool note(const std::string& media, const std::string& kind, const std::string& caption,
                     const std::string& permalink, std::optional<double> postedAt, const LeadEnv& env = LeadEnv::app());
    // Once per store. While the store refuses writes it does nothing and
    // leaves its flag unset, so a later launch that can write runs it.
    static void backfill(const LeadEnv& env = LeadEnv::app());
};

}  // namespace tavik
