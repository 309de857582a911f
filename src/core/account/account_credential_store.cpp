#include "core/account/account_credential_store.h"

#include "core/account/account_post.h"
#include "core/net/json_fields.h"
#include "core/store/secrets.h"
#include "core/util/error.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

constexpr const char* kNotKept =
    "Tavik couldn't keep your sign-in in this computer's keyring, so it can't reach your account. Allow keyring "
    "access and sign in again.";
constexpr const char* kNoToken = "The server didn't send a sign-in for this computer. Sign in again.";

nlohmann::json encode(const AccountCredential& c) {
    nlohmann::json j{{"name", c.name}, {"email", c.email}, {"business", c.business}, {"owner", c.owner}};
    if (c.token) j["token"] = *c.token;
    if (c.id) j["id"] = *c.id;
    if (c.team) j["team"] = *c.team;
    if (c.role) j["role"] = *c.role;
    if (c.seat) j["seat"] = *c.seat;
    return j;
}

// The facts of a sign-in answer, on top of what is already known.
void takeFacts(AccountCredential& c, const nlohmann::json& answer, const std::string& email) {
    c.id = textField(answer, "account");
    c.email = email;
    c.name = textField(answer, "name").value_or("");
    c.business = textField(answer, "business").value_or("");
    c.team = textField(answer, "team");
    c.role = textField(answer, "role");
    c.seat = textField(answer, "seat");
    c.owner = boolField(answer, "owner").value_or(false);
}

}  // namespace

std::optional<AccountCredential> AccountCredentialStore::read() {
    auto text = Secrets::read(kItem);
    if (!text) return std::nullopt;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    AccountCredential c;
    c.token = textField(j, "token");
    c.id = textField(j, "id");
    c.name = textField(j, "name").value_or("");
    c.email = textField(j, "email").value_or("");
    c.business = textField(j, "business").value_or("");
    c.team = textField(j, "team");
    c.role = textField(j, "role");
    c.seat = textField(j, "seat");
    c.owner = boolField(j, "owner").value_or(false);
    return c;
}

void AccountCredentialStore::establish(const std::string& token, const nlohmann::json& answer,
                                       const std::string& email) {
    if (token.empty()) throw Error(AccountPost::kErrorDomain, 1, kNoToken);
    AccountCredential c;
    c.token = token;
    takeFacts(c, answer, email);
    if (!Secrets::store(encode(c).dump(), kItem)) throw Error(AccountPost::kErrorDomain, 1, kNotKept);
}

void AccountCredentialStore::refresh(const nlohmann::json& answer, const std::string& email) {
    auto c = read();
    if (!c) return;
    takeFacts(*c, answer, email);
    Secrets::store(encode(*c).dump(), kItem);
}

bool AccountCredentialStore::erase() { return Secrets::remove(kItem); }

void AccountCredentialStore::install() {
    AccountCredential::installSource([] { return read(); });
}

}  // namespace tavik
