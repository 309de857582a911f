#include "core/leads/profile_query.h"

#include "core/store/statement.h"
#include "core/store/tavik_db.h"

namespace tavik {
namespace {

std::optional<bool> flag(const Statement& st, int column) {
    if (st.isNull(column)) return std::nullopt;
    // Compared as a number, so a stored 1.5 is not truncated into a yes.
    return st.real(column) == 1.0;
}

}  // namespace

std::optional<PersonProfile> ProfileQuery::load(const std::string& person) { return load(TavikDB::shared(), person); }

std::optional<PersonProfile> ProfileQuery::load(TavikDB& db, const std::string& person) {
    std::optional<PersonProfile> out;
    db.read([&](sqlite3* h) {
        auto st = Statement::kept(h,
                                  "SELECT id, display_name, handle, email, phone, source, source_detail,\n"
                                  "       setter_id, closer_id, owner_id, first_seen_at, last_activity_at,\n"
                                  "       ig_followers, ig_verified, follows_us, we_follow\n"
                                  "  FROM people WHERE id = ? AND deleted = 0");
        if (!st || st.bind(1, person).step() != SQLITE_ROW) return;
        PersonProfile p;
        p.id = st.text(0);
        p.displayName = st.text(1);
        p.handle = st.text(2);
        p.email = st.text(3);
        p.phone = st.text(4);
        p.source = st.text(5);
        p.sourceDetail = st.text(6);
        p.setterId = st.text(7);
        p.closerId = st.text(8);
        p.ownerId = st.text(9);
        if (!st.isNull(10)) p.firstSeenAt = st.real(10);
        if (!st.isNull(11)) p.lastActivityAt = st.real(11);
        if (!st.isNull(12)) p.followers = st.int64(12);
        p.verified = flag(st, 13);
        p.followsUs = flag(st, 14);
        p.weFollow = flag(st, 15);
        out = std::move(p);
    });
    return out;
}

}  // namespace tavik
