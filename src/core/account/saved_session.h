#pragma once
// The saved session: which account signed in on this machine. It lives in the
// keyring item "tavik.account.session" (JSON text) and its e-mail picks the
// private workspace folder at the next launch. Earlier versions kept the same
// JSON in a plaintext "account.json" in that folder; it is read once, moved
// into the keyring and deleted.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace tavik {

struct SavedSession {
    static constexpr const char* kSessionItem = "tavik.account.session";
    static constexpr const char* kIdentityItem = "tavik.workspace.identity";
    static constexpr const char* kLegacyFile = "account.json";

    std::string id;
    std::string account;
    std::string email;  // as the user typed it; case kept
    std::optional<std::string> contactEmail;
    std::optional<double> at;  // seconds since 1970 when it was adopted

    bool operator==(const SavedSession&) const = default;

    // Decodes only with "id", "account" and "email" as strings; other keys are ignored.
    static std::optional<SavedSession> decode(const std::string& text);
    std::string encode() const;

    // The keyring item alone (no legacy file): what the workspace folder is
    // chosen by, since the legacy file lies inside that folder.
    static std::optional<SavedSession> fromKeyring();
    // The keyring item; else the legacy file, moved into the keyring (the
    // file is deleted only once the keyring took it). Any thread.
    static std::optional<SavedSession> load(const std::filesystem::path& legacyFile);
};

void from_json(const nlohmann::json& j, SavedSession& s);
void to_json(nlohmann::json& j, const SavedSession& s);

}  // namespace tavik
