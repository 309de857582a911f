#pragma once
// Mends two kinds of damage in a lead's stage history. An opening stage event
// that the service classified as spam or automated within the same second
// becomes a source event saying what was received. A lead whose row was made
// anew while its older events remain gets back the last stage it had reached,
// through the one stage writer. Both are idempotent, so they can run at every
// start.
//
// Blocks on the database queue; never call it from there.
#include "core/leads/lead_env.h"

#include <optional>
#include <string>

namespace tavik {

class LeadStageRepair {
public:
    LeadStageRepair() = delete;

    // Rewrites the classified openings of one person, or of everybody when
    // none is given; answers how many writes committed.
    static int repairClassifiedOpenings(const std::optional<std::string>& person = std::nullopt,
                                        const LeadEnv& env = LeadEnv::app());
    // Gives a rebuilt lead (still at "new_lead" since its row was made) the
    // last stage it had before, as a move by the current user's hand.
    static bool adoptPriorStage(const std::string& person, const LeadEnv& env = LeadEnv::app());
    // `adoptPriorStage` for every living lead that looks rebuilt; answers how
    // many got their stage back.
    static int sweep(const LeadEnv& env = LeadEnv::app());
    // The start-up pass: every classified opening, then the sweep; a sweep
    // that restored leads is noted in the health log.
    static void runAtLaunch(const LeadEnv& env = LeadEnv::app());
};

}  // namespace tavik
