#include "core/account/saved_session.h"

#include "core/net/json_fields.h"
#include "core/store/secrets.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace tavik {

void from_json(const nlohmann::json& j, SavedSession& s) {
    auto id = textField(j, "id");
    auto account = textField(j, "account");
    auto email = textField(j, "email");
    if (!id || !account || !email) throw nlohmann::json::other_error::create(501, "not a session", &j);
    s.id = *id;
    s.account = *account;
    s.email = *email;
    s.contactEmail = textField(j, "contactEmail");
    s.at = numberField(j, "at");
}

void to_json(nlohmann::json& j, const SavedSession& s) {
    j = nlohmann::json{{"id", s.id}, {"account", s.account}, {"email", s.email}};
    if (s.contactEmail) j["contactEmail"] = *s.contactEmail;
    if (s.at) j["at"] = *s.at;
}

std::optional<SavedSession> SavedSession::decode(const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    try {
        return parsed.get<SavedSession>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string SavedSession::encode() const { return nlohmann::json(*this).dump(); }

std::optional<SavedSession> SavedSession::fromKeyring() {
    auto text = Secrets::read(kSessionItem);
    return text ? decode(*text) : std::nullopt;
}

std::optional<SavedSession> SavedSession::load(const std::filesystem::path& legacyFile) {
    if (auto saved = fromKeyring()) return saved;
    std::ifstream in(legacyFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    auto legacy = decode(text.str());
    if (!legacy) return std::nullopt;
    // The plain write, not the logging store: a refusal here is retried at the
    // next load, with the file still in place.
    if (Secrets::write(legacy->encode(), kSessionItem)) {
        std::error_code ignored;
        std::filesystem::remove(legacyFile, ignored);
    }
    return legacy;
}

}  // namespace tavik
