#include "core/board/board_store.h"

#include "core/board/board_cards.h"
#include "core/platform/atomic_file.h"
#include "core/platform/system_log.h"
#include "core/store/web_local_store.h"
#include "core/util/clock.h"
#include "core/util/iso_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace tavik {
using nlohmann::json;

namespace {

// The predecessor web shell's stores a backup carries, in the order they are looked up.
const std::vector<std::string>& backupStoreKeys() {
    static const std::vector<std::string> keys = {
        "quarn_competitors",
        "quarn_offer",
        "quarn_offer_v2",
        "quarn_mythos",
        "quarn_calendar",
        "quarn_library",
        "quarn_chats",
        "quarn_last_brief",
        "quarn_vault_files",
        "quarn_instagram",
        "quarn_youtube",
        "quarn_tiktok",
        "quarn_bookings",
        "quarn_typeform",
        "quarn_scout",
        "quarn_theme",
        "quarn_graph_xp",
        "quarn_level",
        "quarn_inbox",
        "quarn_last_client",
        "quarn_profile",
        "quarn_knowledge",
        "quarn_customers",
        "tavik_ledger",
        "quarn_hotkeys",
        "quarn_field_battleplan",
        "quarn_content_strategy",
        "quarn_content_read",
        "quarn_content_ideas",
        "tavik_concierge",
        "quarn_compwatch",
        "tavik_autopilot_log",
    };
    return keys;
}

constexpr int kBackupFormatVersion = 4;

// Deeper than any board the program writes; nesting beyond it would only
// exhaust the stack of every later copy and save of the document.
constexpr int kBackupMaxNesting = 512;

// Parsed JSON that counts as a store's value: an object or an array.
std::optional<json> backupStoreJson(std::string_view text) {
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return std::nullopt;
    return parsed;
}

// Whether arrays and objects nest deeper than `limit` (strings skipped).
bool backupNestsTooDeep(std::string_view bytes, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool backupAllObjects(const json& list) {
    for (const auto& item : list)
        if (!item.is_object()) return false;
    return true;
}

}  // namespace

json BoardStore::rehydratedCanvases() const {
    json boards = rawRoot_.is_array() ? rawRoot_ : json::array();
    forEachCardData(boards, [&](json& card, json& data) {
        auto id = card.find("id");
        auto thumb = data.find("thumb");
        if (id == card.end() || !id->is_string() || thumb == data.end() || !thumb->is_string() ||
            thumb->get_ref<const std::string&>() != "@thumbstore")
            return;
        auto url = thumbURLs_.find(id->get_ref<const std::string&>());
        if (url != thumbURLs_.end()) *thumb = url->second;
    });
    return boards;
}

std::optional<json> BoardStore::exportStoreValue(const std::string& key,
                                                 const std::map<std::string, std::string>& fromLocalStore) const {
    // No legacy folder means no file source, never a path relative to wherever the program runs.
    if (!options_.legacyFolder.empty()) {
        if (auto text = readFile(options_.legacyFolder / "stores" / (key + ".json")))
            if (auto value = backupStoreJson(*text)) return value;
    }
    if (auto it = fromLocalStore.find(key); it != fromLocalStore.end())
        if (auto value = backupStoreJson(it->second)) return value;
    return std::nullopt;
}

std::optional<std::string> BoardStore::exportBackupData() {
    const auto& keys = backupStoreKeys();
    const auto local = WebLocalStore::read(keys);
    json stores = json::object();
    for (const auto& key : keys)
        if (auto value = exportStoreValue(key, local)) stores[key] = std::move(*value);
    json backup = {
        {"version", kBackupFormatVersion},
        {"exported", isoTimeMillis(clock().now())},
        {"recovery", true},
        {"canvases", rehydratedCanvases()},
        {"stores", std::move(stores)},
    };
    try {
        // Text that is not UTF-8 is replaced, not thrown: one bad card must not make every export fail.
        return backup.dump(2, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        systemLog(std::string("tavik.native: backup export failed: ") + e.what());
        return std::nullopt;
    }
}

std::optional<int> BoardStore::importCanvases(const std::string& bytes) {
    if (backupNestsTooDeep(bytes, kBackupMaxNesting)) {
        systemLog("tavik.native: backup import refused a file nested too deeply");
        return std::nullopt;
    }
    json parsed = json::parse(bytes, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    json* list = nullptr;
    if (parsed.is_array()) {
        list = &parsed;
    } else if (parsed.is_object()) {
        auto it = parsed.find("canvases");
        if (it != parsed.end() && it->is_array()) list = &*it;
    }
    if (!list || list->empty() || !backupAllObjects(*list)) return std::nullopt;

    rawRoot_ = resolveBlobs(std::move(*list), blobDir());
    rebuildCanvases();
    repairThumbs();
    markDirty();
    systemLog("tavik.native: imported " + std::to_string(canvases_.size()) + " boards from a backup");
    return static_cast<int>(canvases_.size());
}

}  // namespace tavik
