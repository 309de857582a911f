#pragma once
// Private conversations. A lead is private while any of their threads is
// private or archived: the assistant leaves such a lead alone, and only the
// owner may move it or reply to it. The owner hides and unhides a
// conversation through a confirmation window, and forgetting a lead erases
// what the assistant keeps about them here (summaries, observations, morning
// read lines) and, in the background, on the service.
//
// Reads and writes block on the database queue; never call them from it.
// Hiding, unhiding, forgetting and the reconcile pass run on the main thread.
#include "core/leads/lead_env.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class PrivateLeads {
public:
    PrivateLeads() = delete;

    // False for an empty id, a closed store or a failed read.
    static bool isPrivate(const std::string& person, const LeadEnv& env = LeadEnv::app());
    // The people with a private or archived thread (never an empty id).
    static std::set<std::string> personIds(const LeadEnv& env = LeadEnv::app());
    // Whether the key is one of the prefixes or lies under one ("p/x" is
    // under "p"; "p1" is not under "p"). Case-sensitive.
    static bool owns(std::string_view key, const std::vector<std::string>& prefixes);
    // The names the lead may be mentioned by: the handle without "@", then
    // a display name of two words or more; each of at least four
    // user-perceived characters and never holding the product's name.
    static std::vector<std::string> names(const std::string& displayName, const std::string& handle);

    // Erases what the assistant keeps about the lead. The local part is done
    // when it returns; the service is asked afterwards, in the background,
    // and its failures are dropped. Does nothing for an empty id.
    static void forget(const std::string& person, const std::string& name, const std::string& handle,
                       const LeadEnv& env = LeadEnv::app());
    // Each summary of the lead but call transcripts and call evidence, one
    // logged delete each.
    static void eraseSummaries(const std::string& person, const LeadEnv& env = LeadEnv::app());
    // Both service erasures, one after the other; blocks; never throws.
    static void eraseOnServer(const std::string& key, const std::vector<std::string>& names);

    // Owner only: forgets every private or archived lead not forgotten yet
    // in this run (so each once again after a restart).
    static void reconcileOwnerOnly(const LeadEnv& env = LeadEnv::app());

    // The conversation header's private button: the unhide window for a
    // private thread, the hide window otherwise. Owner only, as are the two
    // windows; accepting checks the role again.
    static void toggle(const std::string& threadId, const std::string& person, const std::string& name,
                       const std::string& handle, bool isPrivate, const LeadEnv& env = LeadEnv::app());
    static void confirmHide(const std::string& threadId, const std::string& person, const std::string& name,
                            const std::string& handle, const LeadEnv& env = LeadEnv::app());
    static void confirmUnhide(const std::string& threadId, const std::string& name, const std::string& handle,
                              const LeadEnv& env = LeadEnv::app());
    // Marks the thread private and forgets the lead; owner only.
    static void hide(const std::string& threadId, const std::string& person, const std::string& name,
                     const std::string& handle, const LeadEnv& env = LeadEnv::app());

    // Shows the hide (or unhide) window for the shown name and runs
    // `accepted` on the main thread when the user confirms. The views
    // install it at start-up; without one the request is noted in the
    // health log and nothing happens.
    using Presenter = std::function<void(const std::string& shownName, bool unhiding, std::function<void()> accepted)>;
    static void installPresenter(Presenter presenter);

    // What forgetting asks of the knowledge index and the morning read,
    // installed by those layers. Missing ones are noted in the health log
    // (once per run) and skipped.
    struct Neighbours {
        // Deletes the observations that cite the key or mention a name;
        // answers how many.
        std::function<int(const std::string& personKey, const std::vector<std::string>& names)> forgetObservations;
        // Drops the morning read lines owned by the key or mentioning a
        // name; answers how many.
        std::function<int(const std::string& prefix, const std::vector<std::string>& names)> redactMorningRead;
    };
    static void installNeighbours(Neighbours neighbours);

    // Waits until the service erasures asked for so far have run (tests and
    // the program's quit).
    static void settleErasures();
    // Tests only: an empty set of forgotten leads, as at start.
    static void resetForTesting();
};

}  // namespace tavik
