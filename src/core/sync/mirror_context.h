#pragma once
// What the mirror's flows (push, pull, sweep, restore) share for one store:
// the store, its table shapes, the way to the gateway, the account token, the
// clock, this machine's tag, the stop signal and the one-at-a-time flags.
#include "core/store/tavik_db.h"
#include "core/sync/mirror_tables.h"
#include "core/util/locked.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

namespace tavik {

class Clock;

struct MirrorContext {
    // One gateway request: path and body in, the answer object out; throws
    // like the gateway call.
    using Post = std::function<nlohmann::json(const std::string& path, const nlohmann::json& body, std::stop_token)>;
    // The account token as it is now (nothing when signed out).
    using Token = std::function<std::optional<std::string>()>;

    MirrorContext(TavikDB& store, Post postFn, Token tokenFn, const Clock& clockRef, std::string tag,
                  std::filesystem::path file)
        : db(store),
          post(std::move(postFn)),
          token(std::move(tokenFn)),
          clock(clockRef),
          deviceTag(std::move(tag)),
          storeFile(std::move(file)) {}

    TavikDB& db;
    MirrorTables tables;
    Post post;
    Token token;
    const Clock& clock;
    std::string deviceTag;
    std::filesystem::path storeFile;
    std::stop_token stop;

    Locked<bool> pulling;
    Locked<bool> sweeping;

    // Follow-ups of a pull or restore that belong to other parts of the
    // program; run on the main thread when installed.
    Locked<std::function<void(bool reuseSnapshot)>> inboxReload;
    Locked<std::function<void()>> teamLoad;
    // Rows already reported as unwritable, so a stalled pull notes each once.
    Locked<std::set<std::string>> notedStalls;
};

// Store meta keys of the mirror.
inline constexpr const char* kPushCursorKey = "os.mirror.seq";
inline constexpr const char* kPullCursorKey = "os.mirror.pullSeq";
inline constexpr const char* kSweptKey = "os.mirror.swept";
inline constexpr const char* kSweptAtKey = "os.mirror.sweptAt";
inline constexpr const char* kAccessRevisionKey = "workspace.access.revision";
inline constexpr const char* kAutomationsChanged = "tavik.automations.changed";
// Separates the table from the key values in a row's identity.
inline constexpr char kIdentitySeparator = '\x1f';

// A decimal integer with an optional sign, within 64 bits; nothing otherwise.
std::optional<std::int64_t> parseMirrorSeq(const std::string& text);

// Rows of a page handed to the database queue in one trip.
inline constexpr std::size_t kRowsPerQueueTrip = 100;

// Runs `each` on the store's database queue for the elements of `rows` in
// order, a run of them per trip: one trip per run, and other callers of the
// store wait for one run at most. Each write `each` makes through the batch
// is still its own transaction. `each` returns false to stop.
void forEachRowOnQueue(TavikDB& db, const nlohmann::json& rows,
                       const std::function<bool(TavikDB::Batch&, const nlohmann::json& row)>& each);

}  // namespace tavik
