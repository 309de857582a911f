#include "core/leads/signal_freshness.h"

#include "core/store/statement.h"
#include "core/store/tavik_db.h"

namespace tavik {
namespace {

constexpr const char* kSignalFreshnessSql =
    "SELECT MAX(last_message_at), MAX(last_inbound_at) FROM threads WHERE person_id=?";

}  // namespace

std::optional<SignalFreshness> SignalFreshness::read(const std::string& person, const LeadEnv& env) {
    std::optional<SignalFreshness> out;
    env.db.read([&](sqlite3* h) {
        Statement st(h, kSignalFreshnessSql);
        if (!st) return;
        // An aggregate always answers one row; NULL reads as 0.
        if (st.bind(1, person).step() != SQLITE_ROW) return;
        out = SignalFreshness{st.real(0), st.real(1)};
    });
    return out;
}

}  // namespace tavik
