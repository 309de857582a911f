#include "core/gateway/tavik_sync.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_answer.h"
#include "core/gateway/gateway_errors.h"
#include "core/gateway/gateway_request.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace tavik {
namespace {

std::atomic<double> gLastSyncActivityAt{0};

const GatewayErrors& syncErrors() {
    static const GatewayErrors described{
        .refusals = {{GatewayFault::noAddress, {TavikSync::kErrorDomain, 1, "gateway not configured"}},
                     {GatewayFault::badAddress, {TavikSync::kErrorDomain, 1, "gateway not configured"}},
                     {GatewayFault::noToken, {TavikSync::kErrorDomain, 2, "No account is signed in on this machine."}}},
        .refused = {TavikSync::kErrorDomain, std::nullopt, "{status} {error}"},
        .errorFallback = "sync failed",
        .unreadable = std::nullopt,
    };
    return described;
}

}  // namespace

nlohmann::json TavikSync::callGateway(const std::string& path, const nlohmann::json& body, bool authorizationHeader,
                                      std::stop_token stop) {
    return call(path, body, authorizationHeader, std::move(stop));
}

nlohmann::json TavikSync::call(const std::string& path, const nlohmann::json& body, bool authorizationHeader,
                               std::stop_token stop) {
    auto request = GatewayRequest::toGateway(path)
                       .auth(authorizationHeader ? GatewayAuth::bearer : GatewayAuth::bodyToken)
                       .addKnowledgeVersion()
                       .addMachineId()
                       .wait(GatewayWait::call)
                       .stop(std::move(stop));
    return GatewayAnswer::read(request.send(body, syncErrors()), syncErrors());
}

bool TavikSync::canSync() {
    auto credential = AccountCredential::current();
    if (credential && credential->team && !credential->team->empty()) return false;
    if (!AccountCredential::currentToken()) return false;
    return !GatewayAddress::base().empty();
}

void TavikSync::noteActivity(double now) { gLastSyncActivityAt.store(now); }

double TavikSync::lastActivityAt() { return gLastSyncActivityAt.load(); }

}  // namespace tavik
