#include "core/team/channel_store.h"

#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"

namespace tavik {
namespace {

constexpr const char* kJoin = "INSERT OR IGNORE INTO channel_members(channel_id, member_id, added_at) VALUES(?, ?, ?)";
constexpr const char* kLeave = "DELETE FROM channel_members WHERE channel_id = ? AND member_id = ?";

}  // namespace

ChannelStore::ChannelStore(TavikDB& db) : db_(db) {}

bool ChannelStore::setMember(const std::string& memberId, const std::string& channelId, bool joined, double now) {
    return db_.apply("channel_members", channelId + "|" + memberId, joined ? "insert" : "delete",
                     TavikDB::defaultActor(), [&](sqlite3* h) {
                         if (joined) return DemoSeed::exec(h, kJoin, {channelId, memberId, now});
                         return DemoSeed::exec(h, kLeave, {channelId, memberId});
                     });
}

bool ChannelStore::post(const std::string&, const std::string&, const std::vector<std::string>&,
                        const std::optional<std::string>&, const std::string&, const std::optional<std::string>&,
                        const std::optional<std::string>&) {
    return false;
}

}  // namespace tavik
