#pragma once
// The team as the server knows it: the organisation's details, the signed-in
// user's role there and the people with access, each with a status and, for
// managers, the permissions the owner granted. Replies of every team call go
// through `take`. The organisation's details are also cached per workspace
// identity in "organization/<sha256 of the identity>.json" under the
// workspace folder, and the logo is kept there as "<sha256 of the PNG>.png".
//
// Main thread only. The calls run their request in the background and answer
// through their callback on the main thread: nothing on success, otherwise
// the text to show.
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class TeamStore;

class TeamSeats {
public:
    struct Remote {
        std::string email;  // lower case; the entry's identity
        std::string name;
        std::string role;
        std::string status = "invited";
        std::map<std::string, bool> permissions;
        bool operator==(const Remote&) const = default;
    };
    using Answer = std::function<void(std::optional<std::string> error)>;

    static TeamSeats& shared();

    // `folder` is the workspace folder the cache and logo live under.
    TeamSeats(TeamStore& roster, std::filesystem::path folder);
    TeamSeats(const TeamSeats&) = delete;
    TeamSeats& operator=(const TeamSeats&) = delete;

    // The workspace identity: the credential's team when it has a team value
    // (even an empty one), else its e-mail; empty with nobody signed in.
    // Lower case.
    static std::string business();

    const std::map<std::string, std::string>& status() const { return status_; }
    const std::string& org() const { return org_; }
    const std::string& organizationAbout() const { return about_; }
    const std::string& organizationWebsite() const { return website_; }
    const std::string& organizationLogo() const { return logo_; }
    const std::string& organizationLogoPath() const { return logoPath_; }
    const std::string& identity() const { return identity_; }
    const std::string& role() const { return role_; }
    const std::vector<Remote>& members() const { return members_; }
    bool loaded() const { return loaded_; }
    const std::optional<std::string>& loadError() const { return loadError_; }
    // Told on the main thread after every change of the values above.
    [[nodiscard]] Subscription observe(std::function<void()> changed);

    // Asks the server for the team ("/team/list" for an owner or manager,
    // "/team/me" otherwise). A reply that arrives after the account changed
    // is dropped. `done` runs when it has been handled.
    void refresh(std::function<void()> done = {});
    // Applies a team reply.
    void take(const nlohmann::json& reply);

    // Renames the organisation (the owner only).
    void name(const std::string& name, Answer done);
    void saveOrganization(const std::string& name, const std::string& about, const std::string& website,
                          const std::string& logo, Answer done);
    void setRole(const std::string& email, const std::string& role, Answer done);
    void remove(const std::string& email, Answer done);
    // Withdraws a person's access without answering; the reply is applied, a
    // failure dropped.
    void withdraw(const std::string& email);

    // "example.com" -> "https://example.com"; nothing for an address that is
    // not HTTPS, has no dotted host, or carries a user name or password. An
    // empty text stays empty.
    static std::optional<std::string> normalizedWebsite(const std::string& website);

private:
    void adoptIdentity();
    void takeOrganization(const nlohmann::json& organization);
    std::filesystem::path organizationFolder() const;
    std::filesystem::path cacheFile() const;
    static nlohmann::json readCache(const std::filesystem::path& file);
    static void writeCache(const std::filesystem::path& file, const nlohmann::json& value);
    void changed() { observers_.notify(); }

    TeamStore& roster_;
    std::filesystem::path folder_;
    std::map<std::string, std::string> status_;
    std::string org_, about_, website_, logo_, logoPath_, identity_, role_;
    std::vector<Remote> members_;
    bool loaded_ = false;
    std::optional<std::string> loadError_;
    Subscribers<> observers_;
    PostGuard guard_;
};

}  // namespace tavik
