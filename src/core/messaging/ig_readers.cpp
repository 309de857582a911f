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
IGReaders IGReaders::over(TavikDB& db, const Clock& clock) {
    // One inbound reader for the set: its profile-lookup queue lives as long
    // as any copy of the readers.
    auto inbound = std::make_shared<IGInbound>(db, clock);
    IGReaders r;
    r.inbound = [inbound](const std::string& senderId, bool outbound, const nlohmann::json& payload,
                          const std::optional<std::string>& spam) {
        return inbound->apply(senderId, outbound, payload, spam).note;
    };
    r.postback = [&db, &clock](const std::string& senderId, const nlohmann::json& payload) {
        return IGPostback(db, clock).apply(senderId, payload).note;
    };
    r.comment = [&db, &clock, inbound](const std::string& igId, const std::string& senderId,
                                       const nlohmann::json& payload) {
        return IGComment(db, clock, *inbound).apply(igId, senderId, payload).note;
    };
    r.receipts = [&db, &clock](const std::string& field, const std::string& senderId, const nlohmann::json& payload) {
        return IGReceipts(db, clock).apply(field, senderId, payload);
    };
    r.reactions = [&db, &clock](const nlohmann::json& payload) { return IGReactions(db, clock).apply(payload); };
    r.edits = [&db, &clock](const std::string& externalId) { return IGEdits(db, clock).mark(externalId); };
    return r;
}

IGReaders IGReaders::standard() {
    // Kept for the whole process, as the program's store is.
    static const IGReaders* readers = new IGReaders(over(TavikDB::shared(), Clock::system()));
    return *readers;
}

}  // namespace tavik
