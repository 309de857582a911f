// Inviting a teammate: the server records the invitation and e-mails the
// invitee, then this machine records the teammate at once so leads can be
// assigned before the mirror brings the row back.
#include "core/gateway/account_role.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/channel_store.h"
#include "core/team/owner_identity.h"
#include "core/team/team_gateway.h"
#include "core/team/team_invite_identity.h"
#include "core/team/team_seats.h"
#include "core/team/team_store.h"
#include "core/team/team_text.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

constexpr const char* kNoInviteeName = "Add their name.";
constexpr const char* kNoEmail = "Add their email address.";
constexpr const char* kOtherSeat =
    "This teammate\u2019s access was saved. Wait for the team to sync before retrying on this Mac.";
constexpr const char* kNotSaved = "Saved on the server, but not on this Mac. Try again.";

constexpr const char* kInsert =
    "INSERT INTO team(id, name, email, role, active, created_at, updated_at) VALUES(?, ?, ?, ?, 1, ?, ?)";
constexpr const char* kReactivate = "UPDATE team SET name = ?, role = ?, active = 1, updated_at = ? WHERE id = ?";
constexpr const char* kArchivedRow = "SELECT 1 FROM team WHERE id = ? AND active = 0";

std::string newMemberId() { return "team_" + uuidV4(UuidCase::lower).substr(0, 12); }

// The person sending the invitation: the signed-in user by name (else
// e-mail), or the founder's configured name when the founder invites.
std::string inviterName() {
    if (OwnerIdentity::isFounder() && !OwnerIdentity::founderName().empty()) return OwnerIdentity::founderName();
    auto c = AccountCredential::current();
    if (!c) return "";
    auto name = utf8::trimmed(c->name);
    return name.empty() ? utf8::trimmed(c->email) : name;
}

// The seat the server keeps for this e-mail, when it names one.
std::optional<std::string> seatFor(const nlohmann::json& reply, const std::string& email) {
    auto members = reply.find("members");
    if (members == reply.end() || !members->is_array()) return std::nullopt;
    for (const auto& entry : *members) {
        if (!entry.is_object()) continue;
        auto e = entry.find("email");
        if (e == entry.end() || !e->is_string() || utf8::lower(e->get<std::string>()) != email) continue;
        auto seat = entry.find("seat");
        if (seat != entry.end() && seat->is_string() && !seat->get<std::string>().empty())
            return seat->get<std::string>();
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

void TeamStore::invite(const std::string& rawName, const std::string& rawEmail, const std::string& role,
                       std::function<void(InviteResult)> done) {
    const auto name = utf8::trimmed(rawName);
    const auto email = utf8::lower(utf8::trimmed(rawEmail));
    if (name.empty()) return done({std::nullopt, false, kNoInviteeName});
    if (!TeamInviteIdentity::validEmail(email)) return done({std::nullopt, false, kNoEmail});

    std::optional<TeamMember> existing;
    for (const auto& m : members_) {
        if (utf8::lower(m.email) == email) {
            existing = m;
            break;
        }
    }
    const auto proposed = existing ? existing->id : newMemberId();
    const nlohmann::json body = {
        {"email", email}, {"name", name}, {"role", role}, {"seat", proposed}, {"inviter", inviterName()}};
    TeamGateway::post(
        guard_, "/team/invite", body,
        [this, name, email, role, existing, proposed, done](const nlohmann::json* reply, const std::string& failure) {
            if (!reply) return done({std::nullopt, false, failure});
            finishInvite(*reply, name, email, role, existing, proposed, done);
        });
}

void TeamStore::finishInvite(const nlohmann::json& reply, const std::string& name, const std::string& email,
                             const std::string& role, const std::optional<TeamMember>& existing,
                             const std::string& proposedId, const std::function<void(InviteResult)>& done) {
    seats().take(reply);
    const auto id = seatFor(reply, email).value_or(proposedId);
    if (existing && id != existing->id) return done({std::nullopt, false, kOtherSeat});
    auto sent = reply.find("sent");
    const bool wasSent = sent != reply.end() && sent->is_boolean() && sent->get<bool>();

    // An archived teammate is not among the loaded members; when the server
    // keeps their seat, their row comes back to life instead of a second one.
    bool archived = false;
    if (!existing) {
        db_.read([&](sqlite3* h) {
            Statement st(h, kArchivedRow);
            st.bind(1, id);
            archived = st.step() == SQLITE_ROW;
        });
    }
    if (!recordInvite(id, !existing && !archived, name, email, role)) {
        return done({std::nullopt, false, kNotSaved});
    }
    if (!existing && !archived) ChannelStore(db_).setMember(id, ChannelStore::kGeneral, true, clock_.now());
    load();
    std::optional<TeamMember> member;
    for (const auto& m : members_) {
        if (m.id == id) member = m;
    }
    done({member, wasSent, std::nullopt});
}

bool TeamStore::recordInvite(const std::string& id, bool isNew, const std::string& name, const std::string& email,
                             const std::string& role) {
    const double now = clock_.now();
    if (isNew) {
        return write(id, "insert", [&](sqlite3* h) {
            return DemoSeed::exec(h, kInsert, {id, name, email, role, now, now});
        });
    }
    return write(id, "update", [&](sqlite3* h) { return DemoSeed::exec(h, kReactivate, {name, role, now, id}); });
}

}  // namespace tavik
