#include "core/health/support.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_answer.h"
#include "core/gateway/gateway_errors.h"
#include "core/gateway/gateway_request.h"
#include "core/net/json_fields.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

// A number, as the service's timestamps are; anything else fails the answer.
double number(const nlohmann::json& j, const char* key) {
    auto value = numberField(j, key);
    if (!value) throw nlohmann::json::type_error::create(302, std::string(key) + " is not a number", &j);
    return *value;
}

const GatewayErrors& supportErrors() {
    static const GatewayErrors described{
        .refusals = {{GatewayFault::badAddress,
                      {Support::kErrorDomain, 1, "Support requests can only be loaded over a secure connection."}}},
        .refused = {Support::kErrorDomain, std::nullopt, "Support requests could not be loaded ({status})."},
        .errorFallback = "",
        .unreadable = GatewayFailure{Support::kErrorDomain, 2, "Support requests could not be read."},
    };
    return described;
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
    j = {{"id", t.id},
         {"email", t.email},
         {"name", t.name},
         {"subject", t.subject},
         {"status", t.status},
         {"priority", t.priority},
         {"tags", t.tags},
         {"createdAt", t.createdAt},
         {"updatedAt", t.updatedAt},
         {"messages", t.messages},
         {"version", t.version},
         {"os", t.os}};
    if (t.draft) j["draft"] = *t.draft;
}

std::string Support::url() { return GatewayAddress::builtIn() + "/support/pull"; }

Support& Support::shared() {
    static Support support(Options{});
    return support;
}

Support::Support(Options options) : options_(std::move(options)) {}

std::vector<Support::Ticket> Support::mine() { return shared().tickets(); }

std::vector<Support::Ticket> Support::tickets() const {
    if (!AccountCredential::currentToken()) return {};
    auto request = GatewayRequest::toAddress(options_.address.empty() ? url() : options_.address)
                       .auth(GatewayAuth::bodyToken)
                       .within(std::chrono::seconds(20));
    // A transport failure throws UrlError.
    auto answer = request.send(nlohmann::json::object(), supportErrors());
    std::vector<Ticket> tickets;
    GatewayAnswer::read(answer, supportErrors(),
                        [&](const nlohmann::json& value) { tickets = value.at("tickets").get<std::vector<Ticket>>(); });
    return tickets;
}

}  // namespace tavik
