#include "core/gateway/mac_ai_usage_client.h"

#include "core/gateway/account_credential.h"
#include "core/net/http_client.h"
#include "core/net/json_body.h"
#include "core/store/workspace_access.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/gateway/mind.h"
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

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool hasTeam(const AccountCredential& c) { return c.team && !c.team->empty(); }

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

std::string MacAIUsageClient::accessIdentity() {
    auto credential = AccountCredential::current();
    if (!credential) return "|";
    auto email = lower(credential->email);
    return (hasTeam(*credential) ? lower(*credential->team) : email) + "|" + email;
}

std::string MacAIUsageClient::role() {
    auto credential = AccountCredential::current();
    if (!credential || !hasTeam(*credential)) return "owner";
    return WorkspaceAccess::role(credential->role.value_or("setter"), accessIdentity());
}

std::string MacAIUsageClient::identity() {
    if (ownerExempt()) return "";
    auto check = sessionCheck().get();
    if (!check || !check()) return "";
    if (!Mind::accountToken()) return "";
    return accessIdentity() + "|" + role();
}

std::optional<AIUsageNotice> MacAIUsageClient::fetch(std::stop_token stop) {
    if (ownerExempt()) return std::nullopt;
    if (identity().empty()) throw UrlError(UrlErrorCode::userAuthenticationRequired);
    auto token = Mind::accountToken();
    if (!token) throw UrlError(UrlErrorCode::userAuthenticationRequired);
    auto base = Mind::gateway();
    // Only https, written exactly so: the token never goes out in the clear.
    if (base.rfind("https:", 0) != 0 || !GatewayAddress::isValidUrl(base))
        throw UrlError(UrlErrorCode::userAuthenticationRequired);
    auto url = base + "/ai/usage";
    if (!GatewayAddress::isValidUrl(url)) throw UrlError(UrlErrorCode::badURL);

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Authorization", "Bearer " + *token}, {"Content-Type", "application/json"}};
    request.body = jsonBodyText(nlohmann::json{{"machineId", AccountCredential::deviceId()}});
    auto limits = GatewayLimits::current();
    request.connectTimeout = limits.usage;
    request.idleTimeout = limits.usage;
    request.maxResponseBytes = limits.maxAnswerBytes;
    request.stop = std::move(stop);

    auto answer = HttpClient::send(request);
    if (answer.status != 200) throw UrlError(UrlErrorCode::badServerResponse);
    auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
    if (parsed.is_discarded()) throw Error("tavik.decoding", 1, "The AI allowance could not be read: not JSON.");
    return AIUsageNotice::workspace(AIUsageNotice::Allowance::fromJson(parsed));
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
