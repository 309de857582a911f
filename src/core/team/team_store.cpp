#include "core/team/team_store.h"

#include "core/gateway/account_role.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/sync/os_mirror.h"
#include "core/team/actor.h"
#include "core/team/owner_identity.h"
#include "core/team/team_roster.h"
#include "core/team/team_seats.h"
#include "core/team/team_text.h"
#include "core/util/clock.h"
#include "core/util/notification_center.h"
#include "core/util/utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace tavik {
namespace {

constexpr const char* kLoad = R"SQL(
SELECT id, name, email, role, active, IFNULL(created_at, 0), IFNULL(timezone, ''), capacity_leads, capacity_convos,
       commission_pct, IFNULL(avatar_path, ''), weight, ramp_days, ramp_start
FROM team WHERE active = 1 ORDER BY role = 'owner' DESC, name ASC
)SQL";
constexpr const char* kSeed =
    "INSERT OR REPLACE INTO team(id, name, email, role, active, created_at, timezone, updated_at) "
    "VALUES(?, ?, ?, 'owner', 1, ?, ?, ?)";
// The owner's row never changes role or leaves, even when the caller's copy
// of the member is out of date.
constexpr const char* kSetRole = "UPDATE team SET role = ?, updated_at = ? WHERE id = ? AND role <> 'owner'";
constexpr const char* kArchive = "UPDATE team SET active = 0, updated_at = ? WHERE id = ? AND role <> 'owner'";
constexpr const char* kCapacity =
    "UPDATE team SET capacity_leads = ?, capacity_convos = ?, updated_at = ? WHERE id = ?";

constexpr long long kMaxCapacity = 2147483647;

std::optional<double> optReal(const Statement& st, int column) {
    if (st.isNull(column)) return std::nullopt;
    return st.real(column);
}

std::int64_t int32At(const Statement& st, int column) { return sqlite3_column_int(st.get(), column); }

TeamMember memberAt(const Statement& st) {
    TeamMember m;
    m.id = st.text(0);
    m.name = st.text(1);
    m.email = st.text(2);
    m.role = st.text(3);
    m.active = int32At(st, 4) == 1;
    m.createdAt = st.real(5);
    m.timezone = st.text(6);
    m.capacityLeads = int32At(st, 7);
    m.capacityConvos = int32At(st, 8);
    m.commissionRaw = optReal(st, 9);
    m.avatarPath = st.text(10);
    m.weight = int32At(st, 11);
    m.rampDays = int32At(st, 12);
    m.rampStart = optReal(st, 13);
    return m;
}

// The identifier of this machine's time zone ("Europe/Berlin"), "UTC" when
// none can be found.
std::string zoneIdentifier() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) return *tz == ':' ? tz + 1 : tz;
    std::ifstream file("/etc/timezone");
    std::string line;
    if (file && std::getline(file, line) && !utf8::trimmed(line).empty()) return utf8::trimmed(line);
    std::error_code error;
    auto target = std::filesystem::read_symlink("/etc/localtime", error).string();
    if (auto at = target.find("zoneinfo/"); !error && at != std::string::npos) return target.substr(at + 9);
    return "UTC";
}

bool hasTeam(const AccountCredential& c) { return c.team && !c.team->empty(); }

// Only an owner's machine may put an owner row into an empty roster: on a
// teammate's machine it would be mirrored over the real owner's row.
bool seedsOwner(const CredentialReading& reading) {
    if (reading.state == CredentialState::unreadable) return false;
    const auto& c = reading.credential;
    return !c || !hasTeam(*c) || c->owner || AccountRole::role(reading) == "owner";
}

bool changedOneRow(sqlite3* h) { return sqlite3_changes(h) == 1; }

}  // namespace

TeamStore& TeamStore::shared() {
    static TeamStore store(TavikDB::shared());
    return store;
}

TeamStore::TeamStore(TavikDB& db) : TeamStore(db, Clock::system()) {}

TeamStore::TeamStore(TavikDB& db, const Clock& clock) : db_(db), clock_(clock) {}

Subscription TeamStore::observe(std::function<void()> changed) { return observers_.add(std::move(changed)); }

TeamSeats& TeamStore::seats() { return seats_ ? *seats_ : TeamSeats::shared(); }

bool TeamStore::write(const std::string& key, const std::string& op, const std::function<bool(sqlite3*)>& body) {
    return db_.apply("team", key, op, TavikDB::defaultActor(), body);
}

void TeamStore::load() {
    std::vector<TeamMember> list;
    db_.read([&](sqlite3* h) {
        Statement st(h, TavikDB::flattenSql(kLoad));
        while (st.step() == SQLITE_ROW) list.push_back(memberAt(st));
    });
    const bool changed = list != members_;
    members_ = std::move(list);
    std::vector<TeamRoster::Face> faces;
    for (const auto& m : members_) {
        if (m.active) faces.push_back({m.name, m.avatarPath, m.role});
    }
    TeamRoster::replace(std::move(faces));
    Actor::setMe(meId());
    Actor::markRosterLoaded();
    if (changed) observers_.notify();
    NotificationCenter::defaultCenter().post(kChanged);
}

std::string TeamStore::meId() const {
    auto reading = AccountCredential::read();
    // Whoever's keyring cannot be read is nobody in particular, never the owner.
    if (reading.state == CredentialState::unreadable) return kMemberId;
    const auto& c = reading.credential;
    if (c && hasTeam(*c)) {
        const auto seat = c->seat.value_or("");
        if (!seat.empty()) {
            for (const auto& m : members_) {
                if (m.id == seat) return seat;
            }
        }
        const auto email = utf8::lower(c->email);
        if (!email.empty()) {
            for (const auto& m : members_) {
                if (utf8::lower(m.email) == email) return m.id;
            }
        }
        return seat.empty() ? kMemberId : seat;
    }
    for (const auto& m : members_) {
        if (m.role == "owner") return m.id;
    }
    return kOwnerId;
}

void TeamStore::seedOwnerIfEmpty() {
    load();
    if (!members_.empty()) return;
    auto reading = AccountCredential::read();
    if (!seedsOwner(reading)) return;
    const auto& c = reading.credential;
    std::string name = c ? utf8::trimmed(c->name) : "";
    if (OwnerIdentity::isFounder() && !OwnerIdentity::founderName().empty()) name = OwnerIdentity::founderName();
    if (name.empty()) name = c ? c->email : "Workspace owner";
    if (name.empty()) return;
    const double now = clock_.now();
    const std::string email = c ? c->email : "";
    write(kOwnerId, "insert", [&](sqlite3* h) {
        return DemoSeed::exec(h, kSeed, {kOwnerId, name, email, now, zoneIdentifier(), now});
    });
    load();
}

bool TeamStore::setRole(const TeamMember& member, const std::string& role) {
    if (member.role == "owner" || role.empty() || role == "owner") return false;
    if (!Actor::managesTeam()) return false;
    const double now = clock_.now();
    bool ok = write(member.id, "update", [&](sqlite3* h) {
        return DemoSeed::exec(h, kSetRole, {role, now, member.id}) && changedOneRow(h);
    });
    if (ok) load();
    return ok;
}

bool TeamStore::archive(const TeamMember& member, bool revoke) {
    if (member.role == "owner") return false;
    if (!Actor::managesTeam()) return false;
    if (revoke) revokeAccess(member.email);
    const double now = clock_.now();
    bool ok = write(member.id, "update", [&](sqlite3* h) {
        return DemoSeed::exec(h, kArchive, {now, member.id}) && changedOneRow(h);
    });
    if (ok) load();
    return ok;
}

bool TeamStore::setCapacity(const TeamMember& member, long long leads, long long convos) {
    if (!Actor::managesTeam()) return false;
    const double now = clock_.now();
    // Never below 1; and no more than the 32 bits the roster reads back.
    const std::int64_t l = std::clamp<long long>(leads, 1, kMaxCapacity);
    const std::int64_t c = std::clamp<long long>(convos, 1, kMaxCapacity);
    bool ok = write(member.id, "update", [&](sqlite3* h) {
        return DemoSeed::exec(h, kCapacity, {l, c, now, member.id});
    });
    if (ok) load();
    return ok;
}

void TeamStore::revokeAccess(const std::string& email) {
    auto e = utf8::lower(utf8::trimmed(email, false));
    if (e.empty() || !Actor::seesEverything()) return;
    seats().withdraw(e);
}

void TeamStore::followMirror(OSMirror& mirror) {
    mirror.setTeamLoad([this] { load(); });
}

}  // namespace tavik
