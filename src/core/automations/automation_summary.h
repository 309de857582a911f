#pragma once
// What a step shows as a card on the flow board and as a row in the builder
// and the template preview: a one-line summary in words, the typed values the
// card painter draws, and whether a webhook address looks safe to post to.
//
// Two kinds look outside the step: "goto" names the automation it starts
// (every automation, archived ones too) and "resource" the tracked link it
// sends (links that are not archived). Both read afresh on every call, on
// the thread that builds the card. A board that builds many cards at once
// can read both lists once into a `Sources` and pass it to every card.
//
// Nothing here fails: missing or unreadable settings give the stated
// fallbacks, and a target that is gone reads as not chosen.
#include "core/automations/automation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavik {

class AutomationStore;

class AutomationSummary {
public:
    AutomationSummary() = delete;

    // A tracked link as the resource step shows it.
    struct ResourceLink {
        std::string id;
        std::string label;
        std::string targetURL;
        std::string ogTitle;
        std::string ogDescription;
        std::string ogImagePath;
        std::string bgImagePath;
        bool operator==(const ResourceLink&) const = default;
    };
    // The workspace's tracked links that are not archived. The links room
    // installs the real reader; until then the list is empty (noted once in
    // the health log) and resource steps read as not chosen.
    using Resources = std::function<std::vector<ResourceLink>()>;
    static void installResources(Resources resources);
    static std::vector<ResourceLink> resources();
    // The note the empty default leaves, once per process.
    static constexpr const char* kNoLinksNote =
        "Resource steps show no link: the tracked links store is not there yet.";

    // The automation list and link list a card may look up.
    struct Sources {
        std::vector<Automation> automations;  // archived ones included
        std::vector<ResourceLink> links;      // not archived
    };
    // Both lists, read once.
    static Sources read(const AutomationStore& store);

    using CardValue = std::variant<bool, std::int64_t, std::string, std::vector<std::string>, std::vector<std::int64_t>,
                                   std::vector<AutomationMap>>;
    using CardFields = std::map<std::string, CardValue>;

    // The summary line; goto and resource steps read the program's store
    // (or `store`) and the installed links.
    static std::string line(const AutomationNode& node);
    static std::string line(const AutomationNode& node, const AutomationStore& store);
    static std::string line(const AutomationNode& node, const Sources& sources);

    // The card painter's values per kind; kinds without fields give an
    // empty map.
    static CardFields cardFields(const AutomationNode& node);
    static CardFields cardFields(const AutomationNode& node, const AutomationStore& store);
    static CardFields cardFields(const AutomationNode& node, const Sources& sources);

    // "unset", "blocked" or "ok". A display state only, computed without
    // any name lookup; the server makes its own check before posting.
    static std::string webhookState(std::string_view url);
    // The host of an address, or the address itself when it has none.
    static std::string host(std::string_view url);

    // Tests only: the default reader back, its note not yet written.
    static void resetForTesting();
};

}  // namespace tavik
