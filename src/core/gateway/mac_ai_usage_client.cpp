#include "core/gateway/mac_ai_usage_client.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/account_role.h"
#include "core/gateway/gateway_answer.h"
#include "core/gateway/gateway_errors.h"
#include "core/gateway/gateway_request.h"
#include "core/net/url_error.h"
#include "core/util/locked.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

Locked<std::function<bool()>>& sessionCheck() {
    static Locked<std::function<bool()>> cell;
    return cell;
}

// The token goes only over https, never to a plain-http gateway, not even a
// local one; every failure is a URL error, as the platform's own client gives.
const GatewayErrors& usageErrors() {
    const GatewayFailure signIn{UrlError::kDomain, static_cast<int>(UrlErrorCode::userAuthenticationRequired), ""};
    static const GatewayErrors described{
        .refusals = {{GatewayFault::noToken, signIn},
                     {GatewayFault::notHttps, signIn},
                     {GatewayFault::badAddress, {UrlError::kDomain, static_cast<int>(UrlErrorCode::badURL), ""}}},
        .refused = {UrlError::kDomain, static_cast<int>(UrlErrorCode::badServerResponse), ""},
        .errorFallback = "",
        .unreadable = GatewayFailure{"tavik.decoding", 1, "The AI allowance could not be read: not JSON."},
    };
    return described;
}

// An owner account acting as owner has no allowance to watch.
bool ownerExempt() {
    auto credential = AccountCredential::current();
    return credential && credential->owner && MacAIUsageClient::role() == "owner";
}

SerialQueue& fetchQueue() {
    static SerialQueue queue("tavik.ai.usage");
    return queue;
}

}  // namespace

void MacAIUsageClient::installSessionCheck(std::function<bool()> check) { sessionCheck().set(std::move(check)); }

std::string MacAIUsageClient::accessIdentity() { return AccountRole::accessIdentity(); }

std::string MacAIUsageClient::role() { return AccountRole::role(); }

std::string MacAIUsageClient::identity() {
    if (ownerExempt()) return "";
    auto check = sessionCheck().get();
    if (!check || !check()) return "";
    if (!AccountCredential::currentToken()) return "";
    return accessIdentity() + "|" + role();
}

std::optional<AIUsageNotice> MacAIUsageClient::fetch(std::stop_token stop) {
    if (ownerExempt()) return std::nullopt;
    if (identity().empty()) throw UrlError(UrlErrorCode::userAuthenticationRequired);
    auto request = GatewayRequest::toGateway("/ai/usage")
                       .auth(GatewayAuth::bearerFirst)
                       .httpsOnly()
                       .addMachineId()
                       .wait(GatewayWait::usage)
                       .stop(std::move(stop));
    std::optional<AIUsageNotice::Allowance> allowance;
    GatewayAnswer::read(request.send(nlohmann::json::object(), usageErrors()), usageErrors(),
                        [&](const nlohmann::json& value) { allowance = AIUsageNotice::Allowance::fromJson(value); });
    return AIUsageNotice::workspace(*allowance);
}

AIUsageNoticeStore::Fetch MacAIUsageClient::backgroundFetch() {
    return [](AIUsageNoticeStore::Done done) {
        fetchQueue().async([done = std::move(done)] {
            std::optional<AIUsageNotice> notice;
            std::exception_ptr error;
            try {
                notice = fetch();
            } catch (...) {
                error = std::current_exception();
            }
            MainThread::post([done, notice, error] { done(notice, error); });
        });
    };
}

}  // namespace tavik
