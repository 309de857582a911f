#pragma once
// Where this machine keeps the signed-in account's credential: one keyring
// item, "tavik.account.credential", holding the record as JSON. Never a file,
// never a log line.
//
// Where its fields come from: the sign-in answer's "token" is the bearer
// token (the credential value adoption hands to the install step); "account"
// gives the id; the e-mail is the session's; "name", "business", "team",
// "role", "seat" (strings) and "owner" (Boolean, false when absent) are read
// from the same answer, each absent when the answer leaves it out.
#include "core/gateway/account_credential.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace tavik {

class AccountCredentialStore {
public:
    static constexpr const char* kItem = "tavik.account.credential";
    // The sign-in answer's key that carries the credential value.
    static constexpr const char* kTokenKey = "token";

    // The stored record, or nothing (also for an item that does not decode).
    static std::optional<AccountCredential> read();

    // Stores a new credential for the adopted session. Throws `Error`
    // ("tavik.account", 1) when the token is empty or the keyring refuses.
    static void establish(const std::string& token, const nlohmann::json& answer, const std::string& email);
    // Brings the stored record's facts up to date from a new answer whose
    // token equals the stored one; keeps the token. A refusal is ignored.
    static void refresh(const nlohmann::json& answer, const std::string& email);
    // True unless the keyring refuses (nothing stored counts as erased).
    static bool erase();

    // Makes the stored credential the one every gateway call reads.
    static void install();
};

}  // namespace tavik
