#pragma once
// Rule tags: a tag that carries a plain-language rule, so that the assistant
// decides which people get it. Writing the rule tag, finding who has spoken
// and asking the service for a fresh read belong to the assistant's tag
// reader, which installs them here at start-up; until then rule tags are not
// available and the picker says why instead of pretending to create one.
//
// Blocks on the database queue; never call it from there.
#include "core/leads/lead_env.h"
#include "core/messaging/lead_services.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class TagRules {
public:
    TagRules() = delete;

    struct Hooks {
        // Writes the rule tag (both texts trimmed by the hook); nothing when
        // refused or failed.
        std::function<std::optional<TagRecord>(const std::string& label, const std::string& rule)> createRule;
        // People who spoke since the time, oldest last message first, at most `limit`.
        std::function<std::vector<std::string>(double since, int limit)> spokenSince;
        // Asynchronous; calls `done` on the main thread when the read was
        // asked for (or failed).
        std::function<void(const TagRecord& tag, std::vector<std::string> people, std::function<void()> done)> sweep;
    };

    // Empty hooks: not available.
    static void install(Hooks hooks);
    static bool available();
    // What the picker tells the user while rule tags are not available.
    static std::string unavailableReason();

    // Creates the rule tag and asks the service to read the people who have
    // spoken (private leads are never handed over); `swept` runs once that
    // read was asked for. Answers the tag, or nothing when rule tags are not
    // available or the tag was not created (then `swept` never runs).
    static std::optional<TagRecord> create(const std::string& label, const std::string& rule,
                                           std::function<void()> swept, const LeadEnv& env = LeadEnv::app());

    // How many people a new rule's read covers at most.
    static constexpr int kSweepLimit = 400;
};

}  // namespace tavik
