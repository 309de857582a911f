#pragma once
// Inbox views: a named setting of the inbox (filter, grouping, segment,
// priority queue, search) applied in one step. The built-in views are fixed
// and follow the current role; the user's saved views live in the
// preferences under a key private to the workspace, the account and the
// member, so they follow whoever is signed in.
//
// The saved list is kept as the text of a JSON array. An element that does
// not read is left out of the list but kept exactly as stored, in its place,
// whenever the list is written again: one damaged view never costs the
// others. Nothing is written before the roster has loaded once, because the
// member part of the key is only known from then on.
//
// Every successful write posts "tavikInboxPresetsChanged" on the default
// notification centre. Called from the main thread; no state in memory.
#include "core/messaging/inbox_filter.h"
#include "core/messaging/inbox_grouping.h"
#include "core/messaging/inbox_priority_queue.h"
#include "core/messaging/os_segment.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Preferences;

struct InboxPreset {
    std::string id;  // a fixed word for a built-in view, "pre_" + an upper-case UUID for a saved one
    std::string name;
    std::string glyph;  // a symbol name
    InboxFilter filter;
    InboxGrouping grouping = InboxGrouping::recent;
    bool builtIn = false;
    std::optional<std::string> segmentRaw;  // an `OSSegments::raw` text
    std::optional<InboxPriorityQueue> priorityQueue;
    std::optional<std::string> query;
    // Applying the view puts the member of that moment in the filter's assignee.
    std::optional<bool> assigneeIsMe;

    bool operator==(const InboxPreset&) const = default;

    // Keys "id", "name", "glyph", "filter", "grouping", "builtIn", then
    // "segmentRaw", "priorityQueue", "query", "assigneeIsMe" when present.
    nlohmann::ordered_json toJson() const;
    // Nothing when a required key is missing or any key has the wrong type
    // or an unknown grouping or queue.
    static std::optional<InboxPreset> fromJson(const nlohmann::ordered_json& json);
};

class InboxPresets {
public:
    static constexpr const char* kChanged = "tavikInboxPresetsChanged";
    static constexpr const char* kKeyPrefix = "tavik.inbox.presets.v2.";
    // The older list, shared by every account; read once, never written.
    static constexpr const char* kOlderKey = "tavik.inbox.presets";
    static constexpr const char* kMigratedKey = "tavik.inbox.presets.migratedTo";
    static constexpr std::size_t kNameLimit = 48;  // user-perceived characters

    explicit InboxPresets(Preferences& preferences);
    InboxPresets();  // the program's standard preferences

    // The built-in views for the current role, built afresh on every call:
    // seven for an owner or manager ("unassigned" fourth), six otherwise.
    static std::vector<InboxPreset> builtIn();
    // The readable saved views of the current account and member, in stored
    // order. An owner whose key holds nothing gets the older list copied
    // there once in the life of the preferences.
    std::vector<InboxPreset> saved() const;
    std::vector<InboxPreset> all() const;

    // Stores the settings as a view named `name` (trimmed, 1 to 48
    // characters), replacing any saved view of that name in any letter case;
    // the new one goes last. Nothing for an unacceptable name, before the
    // roster's first load, or when the preferences cannot be written.
    std::optional<InboxPreset> save(const std::string& name, const InboxFilter& filter, InboxGrouping grouping,
                                    OSSegment segment, InboxPriorityQueue priorityQueue, const std::string& query);
    // Deletes the saved views with that id and writes the list back (and
    // posts) even when none had it. Nothing before the roster's first load.
    void remove(const std::string& id);

private:
    struct Stored;
    Stored read() const;
    bool write(const Stored& stored);

    Preferences& preferences_;
};

}  // namespace tavik
