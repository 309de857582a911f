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

struct CredentialReading;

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

    // The credential together with why there is none: nobody signed in is an
    // ordinary state, a keyring that cannot be read is not, and checks that
    // would treat "nobody" as the owner must not treat it so.
    static CredentialReading read();
    // Replaces the check asked when the source gives nothing: whether a
    // credential is stored but could not be read. Without one, nothing read
    // means nobody signed in.
    static void installUnreadableCheck(std::function<bool()> check);
    // Whether the keyring item `item` of the program's secrets is there but
    // cannot be used: the keyring is unreachable or refuses, or the item
    // exists and the source still found no credential in it.
    static bool keyringItemUnreadable(const std::string& item);

    // A stable, non-empty identifier of this machine, kept in the preferences
    // and the same across launches, sign-outs and accounts.
    static std::string deviceId();
};

enum class CredentialState { signedOut, present, unreadable };

struct CredentialReading {
    CredentialState state = CredentialState::signedOut;
    std::optional<AccountCredential> credential;  // present exactly in state `present`
};

// The stored form: absent optional fields are left out; a field of the wrong
// type reads as absent.
void to_json(nlohmann::json& j, const AccountCredential& c);
void from_json(const nlohmann::json& j, AccountCredential& c);

}  // namespace tavik
