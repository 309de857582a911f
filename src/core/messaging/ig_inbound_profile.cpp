// A person's public Instagram profile: name, handle, followers, follow
// relations and picture, asked of the gateway's "/ig/profile".
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/avatar_file.h"
#include "core/messaging/identities.h"
#include "core/messaging/ig_gateway_request.h"
#include "core/messaging/ig_inbound.h"
#include "core/messaging/ig_sql.h"
#include "core/net/http_client.h"
#include "core/net/json_fields.h"
#include "core/store/data_store.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>

namespace tavik {
namespace {

constexpr auto kProfileTimeout = std::chrono::seconds(20);
constexpr std::size_t kLargestProfileAnswer = 256 * 1024;
constexpr int kAvatarScanRows = 400;
constexpr double kProfileQuietSeconds = 7 * 86400;

std::atomic<bool> gAvatarRefreshRan{false};

// Every byte but the unreserved ones escaped, so a value can never add a
// parameter ("&", "=", "+", "#" included).
std::string profileQueryValue(const std::string& value) {
    static const char* kHexDigits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0xF];
        }
    }
    return out;
}

bool profileNumericIgsid(const std::string& igsid) {
    if (igsid.empty()) return false;
    for (char c : igsid) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

DemoSeed::B profileFlag(const nlohmann::json& answer, const char* key) {
    auto v = boolField(answer, key);
    return v ? DemoSeed::B(std::int64_t(*v ? 1 : 0)) : DemoSeed::B();
}

}  // namespace

std::filesystem::path IGInbound::workspace() const { return workspace_ ? *workspace_ : DataStore::nativeDir(); }

std::string IGInbound::profileAddress(const std::string& base, const std::string& igsid, const std::string& handle) {
    std::string url = GatewayAddress::join(base, "/ig/profile?igsid=" + profileQueryValue(igsid));
    if (!handle.empty()) url += "&username=" + profileQueryValue(handle);
    return url;
}

void IGInbound::nameIfMissing(const std::string& person, const std::string& igsid, const std::string& handle) {
    auto token = AccountCredential::currentToken();
    if (!token) return;
    auto request = IGGatewayRequest::make("GET", profileAddress("", igsid, handle), *token, kProfileTimeout);
    if (!request) return;
    request->maxResponseBytes = kLargestProfileAnswer;
    HttpResponse response;
    try {
        response = HttpClient::send(*request);
    } catch (const std::exception&) {
        return;
    }
    const auto answer = nlohmann::json::parse(response.body, nullptr, false);
    if (!answer.is_object() || !boolField(answer, "ok").value_or(false)) return;

    saveAvatar(textField(answer, "profilePic").value_or(""), person);
    const std::string name = textField(answer, "name").value_or("");
    const std::string username = textField(answer, "username").value_or("");
    if (name.empty() && username.empty()) return;
    const double now = clock_.now();
    DemoSeed::B followers;
    if (auto n = integerField(answer, "followers")) followers = *n;
    DemoSeed::B storedHandle;
    if (!username.empty()) storedHandle = "@" + username;
    IGSql::write(db_, "people", "person/" + person, "update",
                 "UPDATE people SET display_name = ?, handle = ?, ig_followers = COALESCE(?, ig_followers), "
                 "ig_verified = COALESCE(?, ig_verified), follows_us = COALESCE(?, follows_us), "
                 "we_follow = COALESCE(?, we_follow), profile_at = ?, updated_at = ? WHERE id = ?",
                 {name.empty() ? "@" + username : name, storedHandle, followers, profileFlag(answer, "verified"),
                  profileFlag(answer, "follows"), profileFlag(answer, "followsBack"), now, now, person});
    if (!username.empty()) {
        const std::string id = "id_" + person + "_ighandle";
        IGSql::write(db_, "identities", id, "insert",
                     "INSERT OR REPLACE INTO identities (id, person_id, kind, value, confidence, source, updated_at) "
                     "VALUES(?,?,'ig_handle',?,1.0,'stated',?)",
                     {id, person, username, now});
    }
    if (auto reload = hooks_().reloadLive) reload();
}

void IGInbound::saveAvatar(const std::string& url, const std::string& person) {
    if (url.empty()) return;
    // Public https hosts only; the key is our own person id, never outside text.
    auto path = AvatarFile::download(url, person, AvatarFile::kAvatarsFolder, workspace());
    if (!path) return;
    IGSql::write(db_, "people", "person/" + person, "update",
                 "UPDATE people SET avatar_path = ?, updated_at = ? WHERE id = ?", {*path, clock_.now(), person});
}

IGInbound::AvatarRefresh IGInbound::refreshAvatars(int limit, bool force) {
    if (gAvatarRefreshRan.exchange(true) && !force) return {};
    struct Row {
        std::string person, igsid;
    };
    std::vector<Row> kept;
    std::vector<std::pair<Row, std::string>> rows;
    db_.read([&](sqlite3* h) {
        Statement st(h,
                     "SELECT p.id, i.value, IFNULL(p.avatar_path,'') FROM people p JOIN identities i ON i.person_id = "
                     "p.id AND i.kind = 'igsid' WHERE p.deleted = 0 AND (p.profile_at IS NULL OR p.profile_at < ?) "
                     "ORDER BY p.updated_at DESC, p.id LIMIT ?");
        if (!st) return;
        st.bind(1, clock_.now() - kProfileQuietSeconds).bind(2, kAvatarScanRows);
        while (st.step() == SQLITE_ROW) rows.push_back({{st.text(0), st.text(1)}, st.text(2)});
    });
    for (auto& [row, avatar] : rows) {
        if (!AvatarFile::resolve(avatar, AvatarFile::kAvatarsFolder, workspace())) kept.push_back(row);
    }
    AvatarRefresh out;
    out.checked = static_cast<int>(kept.size());
    for (int i = 0; i < limit && i < static_cast<int>(kept.size()); ++i) {
        const auto& row = kept[static_cast<std::size_t>(i)];
        // Only Instagram's numeric ids can be looked up.
        if (!profileNumericIgsid(row.igsid)) continue;
        nameIfMissing(row.person, row.igsid, "");
        auto avatar = IGSql::text(db_, "SELECT IFNULL(avatar_path,'') FROM people WHERE id = ?", {row.person});
        if (avatar && AvatarFile::resolve(*avatar, AvatarFile::kAvatarsFolder, workspace())) ++out.fetched;
    }
    return out;
}

void IGInbound::nameByHand(const std::string& person, const std::string& handle) {
    const auto begin = handle.find_first_not_of("@ \n");
    if (begin == std::string::npos) return;
    const auto end = handle.find_last_not_of("@ \n");
    const std::string trimmed = handle.substr(begin, end - begin + 1);
    adoptHandle(person, trimmed);
    if (auto reload = hooks_().reloadLive) reload();
    if (auto igsid = Identities(db_).igsid(person)) nameIfMissing(person, *igsid, trimmed);
}

}  // namespace tavik
