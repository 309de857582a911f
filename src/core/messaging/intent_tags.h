#pragma once
// The assistant's fixed tag vocabulary (how warm a lead is, buying signals,
// objections, risks, relationships, budget, how the conversation started,
// whether it waits on them) as rows of the tags table, each with its meaning
// as the tag's rule, so the catalogue and the inbox chips know them.
//
// Seeding only ever adds a missing row or completes a row of the same id
// that has neither a kind nor a rule; it never renames or deletes, so a
// label the user changed and a tag the user turned into a rule tag stay
// theirs. Runs at every launch right after the store opens; once every row
// exists and is complete it writes nothing.
#include <span>
#include <string_view>

namespace tavik {

class Clock;
class TavikDB;

class IntentTags {
public:
    IntentTags() = delete;

    static constexpr std::string_view kIntentKind = "intent";
    static constexpr std::string_view kFactKind = "fact";

    struct Seed {
        std::string_view id;
        std::string_view label;  // written on first insert only
        std::string_view facet;
        std::string_view meaning;  // stored as the tag's rule
        bool hidden = false;       // never drawn on inbox rows

        // Applying a tag of these facets removes the person's other tags of the same facet.
        bool exclusive() const { return facet == "temperature" || facet == "qualification" || facet == "relationship"; }
    };

    // The two lists in seeding order: 33 intent tags, 5 fact tags.
    static std::span<const Seed> intents();
    static std::span<const Seed> facts();

    // Each seed in its own logged write; skipped while the store refuses writes.
    static void seedIfMissing(TavikDB& db, const Clock& clock);
    static void seedIfMissing();
};

}  // namespace tavik
