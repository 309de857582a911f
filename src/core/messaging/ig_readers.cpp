#include "core/messaging/ig_readers.h"

#include "core/messaging/ig_comment.h"
#include "core/messaging/ig_edits.h"
#include "core/messaging/ig_inbound.h"
#include "core/messaging/ig_postback.h"
#include "core/messaging/ig_reactions.h"
#include "core/messaging/ig_receipts.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace tavik {

// The readers over the workspace database and the hooks installed at
// start-up. One inbound reader serves the process, so the profile lookups it
// starts run one after another.
IGReaders IGReaders::standard() {
    static TavikDB& db = TavikDB::shared();
    static IGInbound* inbound = new IGInbound(db, Clock::system());
    IGReaders r;
    r.inbound = [](const std::string& senderId, bool outbound, const nlohmann::json& payload,
                   const std::optional<std::string>& spam) {
        return inbound->apply(senderId, outbound, payload, spam).note;
    };
    r.postback = [](const std::string& senderId, const nlohmann::json& payload) {
        return IGPostback(db, Clock::system()).apply(senderId, payload).note;
    };
    r.comment = [](const std::string& igId, const std::string& senderId, const nlohmann::json& payload) {
        return IGComment(db, Clock::system(), *inbound).apply(igId, senderId, payload).note;
    };
    r.receipts = [](const std::string& field, const std::string& senderId, const nlohmann::json& payload) {
        return IGReceipts(db, Clock::system()).apply(field, senderId, payload);
    };
    r.reactions = [](const nlohmann::json& payload) { return IGReactions(db, Clock::system()).apply(payload); };
    r.edits = [](const std::string& externalId) { return IGEdits(db, Clock::system()).mark(externalId); };
    return r;
}

}  // namespace tavik
