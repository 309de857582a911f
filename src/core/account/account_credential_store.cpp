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
    return j.get<AccountCredential>();
}

void AccountCredentialStore::establish(const std::string& token, const nlohmann::json& answer,
                                       const std::string& email) {
    if (token.empty()) throw Error(AccountPost::kErrorDomain, 1, kNoToken);
    AccountCredential c;
    c.token = token;
    takeFacts(c, answer, email);
    if (!Secrets::store(nlohmann::json(c).dump(), kItem)) throw Error(AccountPost::kErrorDomain, 1, kNotKept);
}

void AccountCredentialStore::refresh(const nlohmann::json& answer, const std::string& email) {
    auto c = read();
    if (!c) return;
    takeFacts(*c, answer, email);
    Secrets::store(nlohmann::json(*c).dump(), kItem);
}

bool AccountCredentialStore::erase() { return Secrets::remove(kItem); }

void AccountCredentialStore::install() {
    AccountCredential::installSource([] { return read(); });
}

}  // namespace tavik
