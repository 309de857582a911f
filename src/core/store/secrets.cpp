#include "core/store/secrets.h"

#include "core/util/utf8.h"

#include "core/platform/keychain.h"
#include "core/platform/preferences.h"
#include "core/store/store_faults.h"

#include <cstring>

namespace tavik {
namespace {
bool sameServices() { return std::strcmp(Secrets::kService, Secrets::kLegacyService) == 0; }

}  // namespace

int Secrets::migrate(const std::string& key) {
    if (sameServices()) return Keychain::kSuccess;
    Keychain::Changes changes;
    changes.service = kService;
    changes.label = kLabel;
    return Keychain::current().update(kLegacyService, key, changes);
}

std::optional<std::string> Secrets::read(const std::string& key) {
    auto& keychain = Keychain::current();
    auto found = keychain.copy(kService, key);
    if (found.status == Keychain::kItemNotFound) {
        int moved = migrate(key);
        if (moved != Keychain::kSuccess && moved != Keychain::kDuplicateItem) return std::nullopt;
        found = keychain.copy(kService, key);
    }
    if (found.status != Keychain::kSuccess) return std::nullopt;
    if (found.data.empty() || !utf8::isValid(found.data)) return std::nullopt;
    return found.data;
}

bool Secrets::write(const std::string& value, const std::string& key) {
    if (value.empty()) return remove(key);
    auto& keychain = Keychain::current();
    Keychain::Changes changes;
    changes.data = value;
    changes.label = kLabel;
    int status = keychain.update(kService, key, changes);
    if (status != Keychain::kItemNotFound) return status == Keychain::kSuccess;
    int moved = migrate(key);
    if (moved != Keychain::kSuccess && moved != Keychain::kItemNotFound && moved != Keychain::kDuplicateItem) {
        return false;
    }
    if (moved == Keychain::kSuccess || moved == Keychain::kDuplicateItem) {
        status = keychain.update(kService, key, changes);
        if (status != Keychain::kItemNotFound) return status == Keychain::kSuccess;
    }
    return keychain.add(kService, key, kLabel, value) == Keychain::kSuccess;
}

bool Secrets::remove(const std::string& key) {
    auto& keychain = Keychain::current();
    auto gone = [](int status) { return status == Keychain::kSuccess || status == Keychain::kItemNotFound; };
    if (!sameServices() && !gone(keychain.remove(kLegacyService, key))) return false;
    return gone(keychain.remove(kService, key));
}

bool Secrets::store(const std::string& value, const std::string& key) {
    bool ok = write(value, key);
    // An earlier build may have left the same value in the preferences; it
    // must not outlive the move into the keyring, whatever the outcome.
    Preferences::standard().remove(key);
    if (ok) {
        StoreFaults::clear(kArea);
    } else {
        StoreFaults::note(kArea, "the Keychain refused to store " + key + " — it was NOT saved anywhere else");
    }
    return ok;
}

}  // namespace tavik
