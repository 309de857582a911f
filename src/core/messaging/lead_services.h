#pragma once
// What the inbox screens ask of the lead services built above this layer:
// stage moves, the tag catalogue, private leads and who helps on or may
// reply to a lead. The lead layers install the services at start-up; until
// then each answers the careful way and says so: a stage move or a tag is
// refused with a note in the health log, the catalogue is empty, every lead
// counts as private, nobody helps on a lead and only the owner may reply.
#include "core/team/lead_actor.h"
#include "core/util/subscription.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavik {

// One catalogue tag.
struct TagRecord {
    std::string id;
    std::string label;
    std::optional<std::string> rule;
    std::optional<std::string> kind;
    std::optional<std::string> facet;
    bool operator==(const TagRecord&) const = default;
};

struct LeadServices {
    // Moves the person to the stage; true when the stage was set. `ref`
    // names the record that caused the move: (table, row id).
    std::function<bool(const std::string& person, const std::string& stage, LeadActor by, const std::string& why,
                       const std::string& basis, const std::optional<std::pair<std::string, std::string>>& ref)>
        moveStage;
    // The catalogue as last loaded, loading it again, and applying a tag
    // (named by label or id) to a person by hand.
    std::function<std::vector<TagRecord>()> tags;
    std::function<void()> loadTags;
    std::function<bool(const std::string& tag, const std::string& person)> addTag;
    // Told when the catalogue changed.
    std::function<Subscription(std::function<void()>)> observeTags;
    std::function<bool(const std::string& person)> isPrivate;
    // The leads the signed-in teammate helps on.
    std::function<std::set<std::string>()> helping;
    std::function<bool(const std::string& person)> canReply;

    static void install(LeadServices services);
    static LeadServices installed();

    // The calls, each with its careful answer while nothing is installed.
    static bool setStage(const std::string& person, const std::string& stage, LeadActor by, const std::string& why,
                         const std::string& basis = "",
                         const std::optional<std::pair<std::string, std::string>>& ref = std::nullopt);
    static std::vector<TagRecord> allTags();
    static void reloadTags();
    static bool applyTag(const std::string& tag, const std::string& person);
    [[nodiscard]] static Subscription onTagsChanged(std::function<void()> changed);
    static bool leadIsPrivate(const std::string& person);
    static std::set<std::string> leadsHelping();
    static bool mayReply(const std::string& person);
};

}  // namespace tavik
