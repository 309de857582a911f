#include "core/team/team_seats.h"

#include "core/gateway/account_role.h"
#include "core/store/data_store.h"
#include "core/team/actor.h"
#include "core/team/team_gateway.h"
#include "core/team/team_store.h"
#include "core/team/team_text.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

constexpr const char* kCheckFailed = "We couldn\u2019t check your team. Check your connection and try again.";
constexpr const char* kOwnerOnly = "Only the owner can change organization details.";
constexpr const char* kNoOrganizationName = "Give it a name.";
constexpr const char* kBadName = "Add an organization name of up to 80 characters.";
constexpr const char* kLongAbout = "Keep the description under 280 characters.";
constexpr const char* kBadWebsite = "Add a valid HTTPS website.";
constexpr const char* kAccountChanged = "Your account changed. Reopen organization settings.";
constexpr const char* kNoCustomization =
    "Organization customization is not available on the server yet. Please try again shortly.";

std::size_t characters(const std::string& text) { return utf8::decode(text).size(); }

std::string textOr(const nlohmann::json& object, const char* key, const std::string& fallback = "") {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The local roster's member with this e-mail (a copy: changing it reloads the roster).
std::optional<TeamMember> rosterMember(const TeamStore& roster, const std::string& email) {
    for (const auto& m : roster.members()) {
        if (utf8::lower(m.email) == email) return m;
    }
    return std::nullopt;
}

bool localRoleWins(const std::string& role) { return role == "owner" || role == "manager"; }

}  // namespace

TeamSeats& TeamSeats::shared() {
    static TeamSeats seats(TeamStore::shared(), DataStore::nativeDir());
    return seats;
}

TeamSeats::TeamSeats(TeamStore& roster, std::filesystem::path folder) : roster_(roster), folder_(std::move(folder)) {
    adoptIdentity();
}

Subscription TeamSeats::observe(std::function<void()> changed) { return observers_.add(std::move(changed)); }

std::string TeamSeats::business() {
    auto c = AccountCredential::current();
    if (!c) return "";
    return utf8::lower(c->team ? *c->team : c->email);
}

void TeamSeats::adoptIdentity() {
    auto id = business();
    if (id == identity_) return;
    identity_ = id;
    org_.clear();
    about_.clear();
    website_.clear();
    logo_.clear();
    logoPath_.clear();
    members_.clear();
    status_.clear();
    loaded_ = false;
    role_.clear();
    if (!identity_.empty()) {
        if (auto cached = readCache(cacheFile()); cached.is_object()) {
            org_ = textOr(cached, "org", org_);
            if (auto o = cached.find("organization"); o != cached.end() && o->is_object()) takeOrganization(*o);
        }
    }
    changed();
}

void TeamSeats::refresh(std::function<void()> done) {
    adoptIdentity();
    const auto remembered = identity_;
    loadError_.reset();
    changed();
    const auto path = localRoleWins(Actor::role()) ? "/team/list" : "/team/me";
    TeamGateway::post(guard_, path, nlohmann::json::object(),
                      [this, remembered, done](const nlohmann::json* reply, const std::string&) {
                          if (!reply) {
                              loadError_ = kCheckFailed;
                              changed();
                          } else if (business() == remembered) {
                              take(*reply);
                              if (auto r = Actor::role(); localRoleWins(r)) {
                                  role_ = r;
                                  changed();
                              }
                          }
                          if (done) done();
                      });
}

void TeamSeats::take(const nlohmann::json& reply) {
    if (!reply.is_object()) return;
    if (auto o = reply.find("org"); o != reply.end() && o->is_string()) org_ = o->get<std::string>();
    if (auto o = reply.find("organization"); o != reply.end() && o->is_object()) {
        takeOrganization(*o);
        if (!identity_.empty()) writeCache(cacheFile(), {{"org", org_}, {"organization", *o}});
    }
    if (auto r = reply.find("role"); r != reply.end() && r->is_string()) role_ = r->get<std::string>();
    loaded_ = true;
    if (auto list = reply.find("members"); list != reply.end() && list->is_array()) {
        std::vector<Remote> people;
        std::map<std::string, std::string> statuses;
        for (const auto& entry : *list) {
            if (!entry.is_object()) continue;
            auto email = entry.find("email");
            if (email == entry.end() || !email->is_string()) continue;
            Remote r;
            r.email = utf8::lower(email->get<std::string>());
            r.status = textOr(entry, "status", "invited");
            r.name = textOr(entry, "name");
            r.role = textOr(entry, "role");
            if (auto p = entry.find("permissions"); p != entry.end() && p->is_object()) {
                for (const auto& [key, value] : p->items()) {
                    if (value.is_boolean()) r.permissions[key] = value.get<bool>();
                }
            }
            statuses[r.email] = r.status;
            people.push_back(std::move(r));
        }
        status_ = std::move(statuses);
        members_ = std::move(people);
    }
    changed();
}

void TeamSeats::name(const std::string& raw, Answer done) {
    if (!Actor::isOwner()) return done(kOwnerOnly);
    auto trimmed = utf8::trimmed(raw);
    if (trimmed.empty()) return done(kNoOrganizationName);
    TeamGateway::post(guard_, "/team/org", {{"name", trimmed}},
                      [this, done](const nlohmann::json* reply, const std::string& failure) {
                          if (!reply) return done(failure);
                          take(*reply);
                          done(std::nullopt);
                      });
}

void TeamSeats::saveOrganization(const std::string& name, const std::string& about, const std::string& website,
                                 const std::string& logo, Answer done) {
    if (!Actor::isOwner()) return done(kOwnerOnly);
    const auto remembered = business();
    const auto trimmed = utf8::trimmed(name);
    if (trimmed.empty() || characters(trimmed) > 80) return done(kBadName);
    if (characters(about) > 280) return done(kLongAbout);
    auto site = normalizedWebsite(website);
    if (!site) return done(kBadWebsite);
    const nlohmann::json body = {{"name", trimmed},
                                 {"organization", {{"about", about}, {"website", *site}, {"logo", logo}}}};
    TeamGateway::post(guard_, "/team/org", body,
                      [this, remembered, done](const nlohmann::json* reply, const std::string& failure) {
                          if (!reply) return done(failure);
                          if (business() != remembered) return done(kAccountChanged);
                          auto o = reply->find("organization");
                          if (o == reply->end() || !o->is_object()) return done(kNoCustomization);
                          take(*reply);
                          done(std::nullopt);
                      });
}

void TeamSeats::setRole(const std::string& email, const std::string& role, Answer done) {
    TeamGateway::post(guard_, "/team/role", {{"email", email}, {"role", role}},
                      [this, email, role, done](const nlohmann::json* reply, const std::string& failure) {
                          if (!reply) return done(failure);
                          take(*reply);
                          if (auto member = rosterMember(roster_, email)) roster_.setRole(*member, role);
                          done(std::nullopt);
                      });
}

void TeamSeats::remove(const std::string& email, Answer done) {
    TeamGateway::post(guard_, "/team/remove", {{"email", email}},
                      [this, email, done](const nlohmann::json* reply, const std::string& failure) {
                          if (!reply) return done(failure);
                          take(*reply);
                          if (auto member = rosterMember(roster_, email)) roster_.archive(*member, false);
                          done(std::nullopt);
                      });
}

void TeamSeats::withdraw(const std::string& email) {
    TeamGateway::post(guard_, "/team/remove", {{"email", email}},
                      [this](const nlohmann::json* reply, const std::string&) {
                          if (reply) take(*reply);
                      });
}

}  // namespace tavik
