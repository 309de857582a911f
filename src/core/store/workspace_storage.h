#pragma once
// Which folder holds the signed-in account's local data, so that one account
// never opens another's. The folder that predates per-account storage (the
// root) belongs to the first account that claims it; every other account, and
// the signed-out state, get folders of their own under "account-workspaces".
#include <filesystem>
#include <optional>
#include <string>

namespace tavik {

class WorkspaceStorage {
public:
    static constexpr const char* kOwnerMarker = ".workspace-owner-v1";
    static constexpr const char* kUnclaimed = "unclaimed-legacy";

    // Lower-case hex SHA-256 of the trimmed, lower-cased e-mail.
    static std::string key(const std::string& email);

    // The session e-mail when there is one (even if invalid), else the
    // remembered one; trimmed and lower-cased; absent unless it holds "@".
    static std::optional<std::string> storageEmail(const std::optional<std::string>& sessionEmail,
                                                   const std::optional<std::string>& rememberedEmail);
    // True only when both give a storage e-mail and the two are the same.
    static bool matchesSession(const std::optional<std::string>& workspaceEmail,
                               const std::optional<std::string>& signedInEmail);

    // The account's folder under `root`, created with permissions 0700.
    // Throws std::filesystem::filesystem_error when a folder or the marker
    // cannot be made.
    static std::filesystem::path directory(const std::filesystem::path& root, const std::optional<std::string>& email);
};

}  // namespace tavik
