#pragma once
// The tag catalogue and the tags applied to people. One store for the
// process holds the catalogue as last loaded and tells its observers when
// it changes; every apply and removal, by hand or by an automation, goes
// through here as one logged write of "person_tags" keyed "person|tag"
// that also stamps the person's `updated_at`.
//
// A tag of an exclusive facet (temperature, relationship, ...) replaces its
// siblings on the person within the same write: a hand-applied tag replaces
// them all, an automation's only those not applied by hand. Confirming or
// removing a tag the assistant proposed keeps the verdict for it.
//
// Blocks on the database queue; never call it from there.
#include "core/leads/lead_env.h"
#include "core/messaging/lead_services.h"
#include "core/util/locked.h"
#include "core/util/subscription.h"

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace tavik {

// One tag as applied to one person.
struct PersonTagPresentation {
    TagRecord tag;
    std::string why;
    std::string by;  // "human", "automation" or "ai"
    std::vector<std::string> evidence;
    double confidence = 0;
    double at = 0;

    const std::string& id() const { return tag.id; }
    bool operator==(const PersonTagPresentation&) const = default;

    // The person's tags, oldest first; hidden tags, tags missing from the
    // catalogue and the outbound-origin mark are left out.
    static std::vector<PersonTagPresentation> load(const std::string& person, const LeadEnv& env = LeadEnv::app());
    // The same, on a handle the caller already holds on the database queue.
    static std::vector<PersonTagPresentation> read(const std::string& person, sqlite3* db);
};

class TagStore {
public:
    static TagStore& shared();
    explicit TagStore(LeadEnv env);

    // The catalogue as last loaded: every tag but the hidden ones, by label.
    std::vector<TagRecord> all() const;
    // Told (on the loading thread) when a load changed the catalogue.
    [[nodiscard]] Subscription observe(std::function<void()> changed) const;
    void loadAll();

    // Applies the tag with that label by hand (a built-in tag of the same
    // label wins over a made one), creating it when the catalogue has none.
    bool add(const std::string& label, const std::string& person);
    bool remove(const std::string& tagId, const std::string& person);

    // An automation's tag is the label's made id, never looked up.
    static bool addByAutomation(const std::string& label, const std::string& person, const std::string& why,
                                const LeadEnv& env = LeadEnv::app());
    static bool removeByAutomation(const std::string& label, const std::string& person,
                                   const LeadEnv& env = LeadEnv::app());
    // Removes the person's other tags of the tag's exclusive facet (by a
    // machine: only those not applied by hand), each in its own write;
    // answers the labels it set out to remove.
    static std::vector<std::string> clearFacet(const std::string& tagId, const std::string& person, bool byMachine,
                                               const LeadEnv& env = LeadEnv::app());

    // The id of a label: an existing tag of that label (ASCII case aside;
    // built-in and rule tags first, then the smallest id), else `id`.
    static std::string resolveId(const std::string& label, const LeadEnv& env = LeadEnv::app());
    // "tag_" and the trimmed, lower-cased label with every user-perceived
    // character that is neither a letter nor a number made "_".
    static std::string id(const std::string& label);

    // Deletes the assistant's pending suggestion of the tag for the person;
    // installed by the assistant's tag layer. Without one the suggestion
    // stays and the health log says so (once per run).
    using ReviewClearer = std::function<void(const std::string& tagId, const std::string& person)>;
    static void installReviewClearer(ReviewClearer clearer);
    static void clearReview(const std::string& tagId, const std::string& person);

private:
    LeadEnv env_;
    Locked<std::vector<TagRecord>> all_;
    mutable Subscribers<> changed_;
};

}  // namespace tavik
