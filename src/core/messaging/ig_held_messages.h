#pragma once
// Messages the attachment repair took out of `messages` so the inbound
// reader can record them again from their events. Each old row waits in the
// meta table under "ig.reclaim.held." and its message id until its event is
// applied again; then the message is settled: the re-recorded row takes back
// what the old one carried (reaction, stamps, edit, media), or, when the
// reader did not record it, the old row is put back, and its thread's unread
// count and reply window are set back to what they were before the reader
// ran. Holding, deleting and re-opening happen in one transaction, so no
// message is ever only gone.
#include "core/store/demo_seed.h"

#include <sqlite3.h>
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

namespace tavik {

class TavikDB;

class IGHeldMessages {
public:
    static constexpr const char* kKeyPrefix = "ig.reclaim.held.";

    // A thread as it was before the reader ran.
    struct Snapshot {
        std::string threadId;
        bool found = false;
        DemoSeed::B unread;
        DemoSeed::B window;
    };

    // "m_ig_" and the last 28 characters of an Instagram message id.
    static std::string localIdFor(const std::string& mid);
    // The local id of the payload's "message"."mid"; empty without one.
    static std::string localId(const nlohmann::json& payload);

    // Message id -> the old row, for every message waiting.
    static std::map<std::string, nlohmann::json> read(TavikDB& db);
    // Inside a write: keeps the row under its message id.
    static bool hold(sqlite3* h, const std::string& messageId, const nlohmann::json& row);

    static Snapshot snapshot(TavikDB& db, const nlohmann::json& row);
    // One change-logged write; false when the store refused it (the message
    // then keeps waiting).
    static bool settle(TavikDB& db, const std::string& messageId, const nlohmann::json& row, const Snapshot& before);
};

}  // namespace tavik
