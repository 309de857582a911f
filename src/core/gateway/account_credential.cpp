#include "core/gateway/account_credential.h"

#include "core/platform/preferences.h"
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

}  // namespace tavik
