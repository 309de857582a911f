#include "core/health/support.h"

#include "core/net/http_client.h"
#include "core/net/json_body.h"
#include "core/platform/preferences.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/mind.h"
#include "core/util/error.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

// A number, as the service's timestamps are; anything else fails the answer.
double number(const nlohmann::json& j, const char* key) {
    const auto& v = j.at(key);
    if (!v.is_number()) throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number", &v);
    return v.get<double>();
}

}  // namespace

void from_json(const nlohmann::json& j, Support::Ticket::Message& m) {
    m.from = j.at("from").get<std::string>();
    m.body = j.at("body").get<std::string>();
    m.at = number(j, "at");
    m.autoSent.reset();
    if (auto it = j.find("auto"); it != j.end() && !it->is_null()) m.autoSent = it->get<bool>();
}

void to_json(nlohmann::json& j, const Support::Ticket::Message& m) {
    j = {{"from", m.from}, {"body", m.body}, {"at", m.at}};
    if (m.autoSent) j["auto"] = *m.autoSent;
}

void from_json(const nlohmann::json& j, Support::Ticket& t) {
    t.id = j.at("id").get<std::string>();
    t.email = j.at("email").get<std::string>();
    t.name = j.at("name").get<std::string>();
    t.subject = j.at("subject").get<std::string>();
    t.status = j.at("status").get<std::string>();
    t.priority = j.at("priority").get<std::string>();
    t.tags = j.at("tags").get<std::vector<std::string>>();
    t.createdAt = number(j, "createdAt");
    t.updatedAt = number(j, "updatedAt");
    t.messages = j.at("messages").get<std::vector<Support::Ticket::Message>>();
    t.draft.reset();
    if (auto it = j.find("draft"); it != j.end() && !it->is_null()) t.draft = it->get<std::string>();
    t.version = j.at("version").get<std::string>();
    t.os = j.at("os").get<std::string>();
}

void to_json(nlohmann::json& j, const Support::Ticket& t) {
    j = {{"id", t.id},           {"email", t.email},         {"name", t.name},
         {"subject", t.subject}, {"status", t.status},       {"priority", t.priority},
         {"tags", t.tags},       {"createdAt", t.createdAt}, {"updatedAt", t.updatedAt},
         {"messages", t.messages}, {"version", t.version},   {"os", t.os}};
    if (t.draft) j["draft"] = *t.draft;
}

std::string Support::url() {
    auto set = Preferences::standard().string(kUrlKey);
    if (set && !set->empty()) return *set;
    return Mind::builtInGateway() + "/support/pull";
}

std::vector<Support::Ticket> Support::mine() {
    auto token = Mind::accountToken();
    if (!token) return {};
    const std::string target = url();
    if (!GatewayAddress::isSafeForCredentials(target)) {
        throw Error(kErrorDomain, 1, "Support requests can only be loaded over a secure connection.");
    }
    HttpRequest request;
    request.method = "POST";
    request.url = target;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = jsonBodyText({{"token", *token}});
    request.totalTimeout = std::chrono::seconds(20);
    request.idleTimeout = std::chrono::seconds(20);
    request.connectTimeout = std::chrono::seconds(20);
    auto response = HttpClient::send(request);  // a transport failure throws UrlError
    if (response.status != 200) {
        throw Error(kErrorDomain, static_cast<int>(response.status),
                    "Support requests could not be loaded (" + std::to_string(response.status) + ").");
    }
    try {
        auto wrap = nlohmann::json::parse(response.body);
        return wrap.at("tickets").get<std::vector<Ticket>>();
    } catch (const nlohmann::json::exception&) {
        throw Error(kErrorDomain, 2, "Support requests could not be read.");
    }
}

}  // namespace tavik
