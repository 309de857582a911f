#pragma once
// What the tag strip, its picker and the signal popover read and write: the
// tag store, the workspace store behind it, how a tag applied by hand is
// sent up at once, and how a person's tags are loaded off the main thread.
// The program uses the shared ones; tests hand in their own store and a
// loader they can hold.
#include "core/leads/lead_env.h"
#include "core/leads/tag_store.h"

#include <functional>
#include <string>
#include <vector>

namespace tavik {

struct TagViewEnv {
    using Deliver = std::function<void(std::vector<PersonTagPresentation>)>;
    // Called on the main thread; calls `deliver` later, on the main thread,
    // with the person's tags.
    using Loader = std::function<void(const std::string& person, Deliver deliver)>;
    using Learn = std::function<void(const std::string& label, const std::string& person)>;

    TagStore& store;
    LeadEnv lead;
    Learn learn;
    Loader load;

    // The shared tag store, the workspace store, the mirror pass and the
    // background loader.
    static TagViewEnv app();
    // Reads `PersonTagPresentation::load` on Qt's thread pool and hands the
    // list back through the main thread.
    static Loader backgroundLoader(LeadEnv lead);
};

}  // namespace tavik
