#pragma once
// Who the program is on this machine: the preference domain it reads and the
// folder name its private files live under. Earlier versions went by another
// identifier; their preferences are carried over once, and an installation
// that began under the old name keeps its folder for good.
#include <filesystem>
#include <string>

namespace tavik {

class AppIdentity {
public:
    static constexpr const char* kCurrent = "com.tavikapp.mac";
    static constexpr const char* kLegacy = "com.quendalmorr.tavik.native";
    // A Boolean in the current domain: true once the carry-over has run.
    static constexpr const char* kMigrationGuardKey = "tavik.identity.domainMigration.v1";

    // Copies every key of `source` that `destination` lacks into it and marks
    // the destination done, in one whole-domain write, at most once: with the
    // guard set to true nothing is read or written. Missing domains count as
    // empty. Answers false only when the write failed; the destination then
    // stays as it was and the next launch tries again.
    static bool preparePreferences(const std::string& destination = kCurrent, const std::string& source = kLegacy);

    // `base`/<legacy name> when anything exists there, else `base`/<current
    // name>. Creates nothing.
    static std::filesystem::path storageRoot(const std::filesystem::path& base);
};

}  // namespace tavik
