#include "core/gateway/account_credential.h"

#include "core/net/json_fields.h"
#include "core/platform/keychain.h"
#include "core/platform/preferences.h"
#include "core/store/secrets.h"
#include "core/util/locked.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace tavik {
namespace {

constexpr const char* kDeviceIdKey = "tavik.deviceId";

Locked<AccountCredential::Source>& source() {
    static Locked<AccountCredential::Source> cell;
    return cell;
}

Locked<std::function<bool()>>& unreadableCheck() {
    static Locked<std::function<bool()>> cell;
    return cell;
}

}  // namespace

std::optional<AccountCredential> AccountCredential::current() {
    auto read = source().get();
    if (!read) return std::nullopt;
    return read();
}

std::optional<std::string> AccountCredential::currentToken() {
    auto credential = current();
    if (!credential || !credential->token || credential->token->empty()) return std::nullopt;
    return credential->token;
}

void AccountCredential::installSource(Source s) { source().set(std::move(s)); }

CredentialReading AccountCredential::read() {
    if (auto credential = current()) return {CredentialState::present, std::move(credential)};
    auto check = unreadableCheck().get();
    if (check && check()) return {CredentialState::unreadable, std::nullopt};
    return {};
}

void AccountCredential::installUnreadableCheck(std::function<bool()> check) { unreadableCheck().set(std::move(check)); }

bool AccountCredential::keyringItemUnreadable(const std::string& item) {
    auto& keychain = Keychain::current();
    int status = keychain.copy(Secrets::kService, item).status;
    // An item under the earlier service name is carried forward on reading;
    // one left there means the carrying failed.
    if (status == Keychain::kItemNotFound && std::string(Secrets::kService) != Secrets::kLegacyService) {
        status = keychain.copy(Secrets::kLegacyService, item).status;
    }
    return status != Keychain::kItemNotFound;
}

std::string AccountCredential::deviceId() {
    static std::mutex mutex;
    // Kept for the process when the preferences cannot be written, so the
    // identifier at least stays the same for this run.
    static std::string unsaved;
    std::lock_guard lock(mutex);
    auto& prefs = Preferences::standard();
    if (auto stored = prefs.string(kDeviceIdKey); stored && !stored->empty()) return *stored;
    if (!unsaved.empty()) return unsaved;
    auto fresh = uuidV4(UuidCase::upper);
    if (!prefs.set(kDeviceIdKey, fresh)) unsaved = fresh;
    return fresh;
}

void to_json(nlohmann::json& j, const AccountCredential& c) {
    j = {{"name", c.name}, {"email", c.email}, {"business", c.business}, {"owner", c.owner}};
    if (c.token) j["token"] = *c.token;
    if (c.id) j["id"] = *c.id;
    if (c.team) j["team"] = *c.team;
    if (c.role) j["role"] = *c.role;
    if (c.seat) j["seat"] = *c.seat;
}

void from_json(const nlohmann::json& j, AccountCredential& c) {
    c.token = textField(j, "token");
    c.id = textField(j, "id");
    c.name = textField(j, "name").value_or("");
    c.email = textField(j, "email").value_or("");
    c.business = textField(j, "business").value_or("");
    c.team = textField(j, "team");
    c.role = textField(j, "role");
    c.seat = textField(j, "seat");
    c.owner = boolField(j, "owner").value_or(false);
}

}  // namespace tavik
