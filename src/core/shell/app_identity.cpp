#include "core/shell/app_identity.h"

#include "core/platform/preferences.h"

#include <nlohmann/json.hpp>

namespace tavik {

bool AppIdentity::preparePreferences(const std::string& destination, const std::string& source) {
    Preferences target(destination);
    auto values = target.persistentDomain();
    // Only the Boolean true marks the work done; anything else under the key
    // was not written by us and counts as not done.
    auto guard = values.find(kMigrationGuardKey);
    if (guard != values.end() && guard->is_boolean() && guard->get<bool>()) return true;

    const auto legacy = Preferences(source).persistentDomain();
    for (const auto& [key, value] : legacy.items()) {
        if (!values.contains(key)) values[key] = value;
    }
    // Written even when nothing came over, so the old domain is read at most once.
    values[kMigrationGuardKey] = true;
    return target.setPersistentDomain(values);
}

std::filesystem::path AppIdentity::storageRoot(const std::filesystem::path& base) {
    auto legacy = base / kLegacy;
    std::error_code ec;
    return std::filesystem::exists(legacy, ec) ? legacy : base / kCurrent;
}

}  // namespace tavik
