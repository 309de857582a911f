#include "core/messaging/inbox_presets.h"

#include "core/account/account.h"
#include "core/gateway/account_credential.h"
#include "core/health/health_log.h"
#include "core/platform/graphemes.h"
#include "core/platform/preferences.h"
#include "core/team/actor.h"
#include "core/util/base64.h"
#include "core/util/locked.h"
#include "core/util/notification_center.h"
#include "core/util/utf8.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string_view>

namespace tavik {
namespace {

using PresetJson = nlohmann::ordered_json;

// Absent and null both read as absent; another type fails the whole view.
template <typename T>
bool presetOptionalField(const PresetJson& json, const char* key, std::optional<T>& out) {
    const auto found = json.find(key);
    if (found == json.end() || found->is_null()) return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean()) return false;
    } else {
        if (!found->is_string()) return false;
    }
    out = found->get<T>();
    return true;
}

std::optional<std::string> presetRequiredString(const PresetJson& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::string_view presetJsonTrimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The top-level elements of a JSON array text, each exactly as written
// (white space around it dropped); nothing when the text is not one array.
std::optional<std::vector<std::string>> presetArrayElements(std::string_view text) {
    if (!PresetJson::accept(text)) return std::nullopt;
    text = presetJsonTrimmed(text);
    if (text.empty() || text.front() != '[') return std::nullopt;
    std::vector<std::string> out;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    std::size_t start = 1;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0) {
                const auto last = presetJsonTrimmed(text.substr(start, i - start));
                if (!last.empty() || !out.empty()) out.emplace_back(last);
                break;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            out.emplace_back(presetJsonTrimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return out;
}

std::optional<InboxPreset> presetFromText(const std::string& text) {
    auto parsed = PresetJson::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return InboxPreset::fromJson(parsed);
}

// Worked out afresh at every read and write: workspace "|" account "|"
// member, in Base64, so the views follow whoever is signed in.
std::string presetsViewsKey() {
    const auto session = Account::load();
    const std::string account = session ? session->account : "local";
    // A team that is present names the workspace, as the access identity reads it.
    const auto credential = AccountCredential::current();
    const std::string workspace = credential && credential->team ? *credential->team : account;
    return InboxPresets::kKeyPrefix + base64Encode(workspace + "|" + account + "|" + Actor::me());
}

// Unreadable stored views are noted once per key in the life of the process,
// not at every read of the list.
void presetsNoteUnreadable(const std::string& key, const std::string& message) {
    static Locked<std::set<std::string>> noted;
    const bool first = noted.mutate([&](std::set<std::string>& keys) { return keys.insert(key).second; });
    if (first) HealthLog::shared().note("inbox", message, false);
}

InboxPreset presetNamed(std::string id, std::string name, std::string glyph, InboxFilter filter, InboxGrouping grouping,
                        bool builtIn) {
    InboxPreset p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.glyph = std::move(glyph);
    p.filter = std::move(filter);
    p.grouping = grouping;
    p.builtIn = builtIn;
    return p;
}

InboxFilter presetFilter(std::optional<std::string> assignee = std::nullopt) {
    InboxFilter f;
    f.assignee = std::move(assignee);
    return f;
}

}  // namespace

PresetJson InboxPreset::toJson() const {
    PresetJson out = PresetJson::object();
    out["id"] = id;
    out["name"] = name;
    out["glyph"] = glyph;
    out["filter"] = filter.toJson();
    out["grouping"] = std::string(InboxGroupings::id(grouping));
    out["builtIn"] = builtIn;
    if (segmentRaw) out["segmentRaw"] = *segmentRaw;
    if (priorityQueue) out["priorityQueue"] = std::string(InboxPriorityQueues::id(*priorityQueue));
    if (query) out["query"] = *query;
    if (assigneeIsMe) out["assigneeIsMe"] = *assigneeIsMe;
    return out;
}

std::optional<InboxPreset> InboxPreset::fromJson(const PresetJson& json) {
    if (!json.is_object()) return std::nullopt;
    InboxPreset p;
    auto id = presetRequiredString(json, "id");
    auto name = presetRequiredString(json, "name");
    auto glyph = presetRequiredString(json, "glyph");
    auto grouping = presetRequiredString(json, "grouping");
    const auto filter = json.find("filter");
    const auto builtIn = json.find("builtIn");
    if (!id || !name || !glyph || !grouping || filter == json.end() || builtIn == json.end() || !builtIn->is_boolean())
        return std::nullopt;
    auto readFilter = InboxFilter::fromJson(*filter);
    auto readGrouping = InboxGroupings::parse(*grouping);
    if (!readFilter || !readGrouping) return std::nullopt;
    p.id = std::move(*id);
    p.name = std::move(*name);
    p.glyph = std::move(*glyph);
    p.filter = std::move(*readFilter);
    p.grouping = *readGrouping;
    p.builtIn = builtIn->get<bool>();
    std::optional<std::string> queue;
    if (!presetOptionalField(json, "segmentRaw", p.segmentRaw) || !presetOptionalField(json, "priorityQueue", queue) ||
        !presetOptionalField(json, "query", p.query) || !presetOptionalField(json, "assigneeIsMe", p.assigneeIsMe))
        return std::nullopt;
    if (queue) {
        p.priorityQueue = InboxPriorityQueues::parse(*queue);
        if (!p.priorityQueue) return std::nullopt;
    }
    return p;
}

// The saved list as stored: each element either read as a view or kept as
// its stored text.
struct InboxPresets::Stored {
    struct Element {
        std::optional<InboxPreset> view;
        std::string text;  // as stored, for an element that does not read
    };
    std::string key;
    std::vector<Element> elements;

    std::vector<InboxPreset> views() const {
        std::vector<InboxPreset> out;
        for (const auto& e : elements)
            if (e.view) out.push_back(*e.view);
        return out;
    }
};

InboxPresets::InboxPresets(Preferences& preferences) : preferences_(preferences) {}

InboxPresets::InboxPresets() : InboxPresets(Preferences::standard()) {}

std::vector<InboxPreset> InboxPresets::builtIn() {
    const auto priorityView = [](const char* id, const char* name, const char* glyph, InboxPriorityQueue queue) {
        auto p = presetNamed(id, name, glyph, presetFilter(), InboxGrouping::priority, true);
        p.segmentRaw = std::string(OSSegments::raw(OSSegment::priority));
        p.priorityQueue = queue;
        return p;
    };
    const auto filteredView = [](const char* id, const char* name, const char* glyph, InboxFilter filter,
                                 InboxGrouping grouping) {
        return presetNamed(id, name, glyph, std::move(filter), grouping, true);
    };

    std::vector<InboxPreset> out;
    out.push_back(priorityView("needs-reply", "Needs reply", "envelope.badge", InboxPriorityQueue::reply));
    out.push_back(priorityView("follow-ups", "Follow-ups due", "bell", InboxPriorityQueue::followUps));
    auto mine = presetFilter(Actor::me());
    mine.unreadOnly = true;
    auto myUnread =
        filteredView("my-unread", "My unread conversations", "person.crop.circle", mine, InboxGrouping::recent);
    myUnread.segmentRaw = std::string(OSSegments::raw(OSSegment::all));
    myUnread.assigneeIsMe = true;
    out.push_back(std::move(myUnread));
    const auto role = Actor::role();
    if (role == "owner" || role == "manager") {
        out.push_back(filteredView("unassigned", "Unassigned", "person.crop.circle.badge.questionmark",
                                   presetFilter(InboxFilter::kUnassigned), InboxGrouping::recent));
    }
    auto look = presetFilter();
    look.needsALookOnly = true;
    out.push_back(filteredView("needs-look", "Tavik needs you", "hand.raised", look, InboxGrouping::recent));
    auto cooling = presetFilter();
    cooling.coolingOnly = true;
    out.push_back(filteredView("cooling", "Going cold", "thermometer.low", cooling, InboxGrouping::stage));
    auto quiet = presetFilter();
    quiet.quietDays = 3;
    out.push_back(filteredView("quiet-3", "No reply 3+ days", "moon.zzz", quiet, InboxGrouping::stage));
    return out;
}

InboxPresets::Stored InboxPresets::read() const {
    Stored stored;
    stored.key = presetsViewsKey();
    auto value = preferences_.value(stored.key);
    // The older list goes, unchanged, to the first owner's key that holds
    // nothing, once. Not before the roster has loaded: until then the key
    // names the owner fallback, not this member.
    if (!value && Actor::rosterLoaded() && Actor::role() == "owner" && !preferences_.value(kMigratedKey)) {
        if (auto older = preferences_.value(kOlderKey); older && preferences_.set(stored.key, *older)) {
            preferences_.set(kMigratedKey, stored.key);
        }
        value = preferences_.value(stored.key);
    }
    if (!value) return stored;

    // Kept as JSON text; a list written straight as a JSON array reads too.
    std::optional<std::vector<std::string>> texts;
    if (value->is_string()) {
        texts = presetArrayElements(value->get_ref<const std::string&>());
    } else if (value->is_array()) {
        texts = presetArrayElements(value->dump());
    }
    if (!texts) {
        presetsNoteUnreadable(stored.key, "The saved inbox views are not readable; the next saved view replaces them.");
        return stored;
    }
    std::size_t unreadable = 0;
    for (auto& text : *texts) {
        Stored::Element element{presetFromText(text), {}};
        if (!element.view) {
            ++unreadable;
            element.text = std::move(text);
        }
        stored.elements.push_back(std::move(element));
    }
    if (unreadable > 0) {
        presetsNoteUnreadable(
            stored.key, std::to_string(unreadable) + " saved inbox views could not be read; they are kept as stored.");
    }
    return stored;
}

bool InboxPresets::write(const Stored& stored) {
    std::string text = "[";
    try {
        for (const auto& e : stored.elements) {
            if (text.size() > 1) text += ',';
            text += e.view ? e.view->toJson().dump() : e.text;
        }
    } catch (const nlohmann::json::exception&) {
        // Text that is not UTF-8 has no JSON form: nothing is written.
        return false;
    }
    text += ']';
    if (!preferences_.set(stored.key, text)) {
        HealthLog::shared().note("inbox", "The saved inbox views could not be written.", true);
        return false;
    }
    NotificationCenter::defaultCenter().post(kChanged);
    return true;
}

std::vector<InboxPreset> InboxPresets::saved() const { return read().views(); }

std::vector<InboxPreset> InboxPresets::all() const {
    auto out = builtIn();
    auto mine = saved();
    out.insert(out.end(), std::make_move_iterator(mine.begin()), std::make_move_iterator(mine.end()));
    return out;
}

std::optional<InboxPreset> InboxPresets::save(const std::string& name, const InboxFilter& filter,
                                              InboxGrouping grouping, OSSegment segment,
                                              InboxPriorityQueue priorityQueue, const std::string& query) {
    if (!Actor::rosterLoaded()) return std::nullopt;
    auto trimmedName = utf8::trimmed(name);
    const auto length = graphemeCount(trimmedName);
    if (length == 0 || length > kNameLimit) return std::nullopt;

    Stored stored = read();
    const auto lowered = utf8::lower(trimmedName);
    std::erase_if(stored.elements,
                  [&](const Stored::Element& e) { return e.view && utf8::lower(e.view->name) == lowered; });
    const auto me = Actor::me();
    auto view =
        presetNamed("pre_" + uuidV4(UuidCase::upper), std::move(trimmedName), "bookmark", filter, grouping, false);
    view.segmentRaw = std::string(OSSegments::raw(segment));
    view.priorityQueue = priorityQueue;
    view.query = utf8::trimmed(query);
    view.assigneeIsMe = filter.assignee && *filter.assignee == me;
    stored.elements.push_back({view, {}});
    if (!write(stored)) return std::nullopt;
    return view;
}

void InboxPresets::remove(const std::string& id) {
    if (!Actor::rosterLoaded()) return;
    Stored stored = read();
    std::erase_if(stored.elements, [&](const Stored::Element& e) { return e.view && e.view->id == id; });
    write(stored);
}

}  // namespace tavik
