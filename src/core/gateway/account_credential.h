#pragma once
// The signed-in account as the gateway sees it: its bearer token and the facts
// features key their data by. Readers ask for it anew at every use, so an
// erased or replaced credential takes effect at their next read.
//
// The account layer installs the source that reads the stored credential;
// until it does, nobody is signed in. `deviceId` names this machine and does
// not depend on who is signed in.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

namespace tavik {

struct AccountCredential {
    std::optional<std::string> token;
    std::optional<std::string> id;
    std::string name;
    std::string email;
    std::string business;
    std::optional<std::string> team;
    std::optional<std::string> role;
    std::optional<std::string> seat;
    bool owner = false;

    using Source = std::function<std::optional<AccountCredential>()>;

    // The credential of the account signed in on this machine, or nothing.
    static std::optional<AccountCredential> current();
    // Replaces the reader of the stored credential; an empty source means
    // nobody is signed in.
    static void installSource(Source source);
    // The signed-in account's bearer token, when there is a non-empty one.
    // (Named apart from the member `token`, which a credential may hold empty.)
    static std::optional<std::string> currentToken();

    // A stable, non-empty identifier of this machine, kept in the preferences
    // and the same across launches, sign-outs and accounts.
    static std::string deviceId();
};

// The stored form: absent optional fields are left out; a field of the wrong
// type reads as absent.
void to_json(nlohmann::json& j, const AccountCredential& c);
void from_json(const nlohmann::json& j, AccountCredential& c);

}  // namespace tavik
