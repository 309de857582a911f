#include "core/gateway/account_credential.h"

#include "core/platform/preferences.h"
#include "core/util/locked.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace tavik {
namespace {

constexpr const char* kDeviceIdKey = "tavik.deviceId";

Locked<AccountCredential::Source>& source() {
    static Locked<AccountCredential::Source> cell;
    return cell;
}

std::string newDeviceId() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) {
        // Without the system's random source there is nothing good to name
        // this machine by; fall back to the clock and address mix.
        auto seed = reinterpret_cast<std::uintptr_t>(&b) ^ static_cast<std::uintptr_t>(std::time(nullptr));
        for (auto& x : b) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            x = static_cast<unsigned char>(seed >> 56);
        }
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace

std::optional<AccountCredential> AccountCredential::current() {
    auto read = source().get();
    if (!read) return std::nullopt;
    return read();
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
    auto fresh = newDeviceId();
    if (!prefs.set(kDeviceIdKey, fresh)) unsaved = fresh;
    return fresh;
}

}  // namespace tavik
