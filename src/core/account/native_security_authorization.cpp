#include "core/account/native_security_authorization.h"

#include "core/account/base64url.h"
#include "core/account/native_security_error.h"
#include "core/net/json_fields.h"
#include "core/platform/preferences.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

std::vector<std::string> descriptorIds(const nlohmann::json& options, const char* key) {
    std::vector<std::string> ids;
    auto it = options.find(key);
    if (it == options.end() || !it->is_array()) return ids;
    for (const auto& entry : *it) ids.push_back(NativeSecurityAuthorization::decode(textField(entry, "id")));
    return ids;
}

nlohmann::json credential(const std::string& id, nlohmann::json response) {
    const auto encoded = NativeSecurityAuthorization::encode(id);
    return {{"id", encoded},
            {"rawId", encoded},
            {"type", "public-key"},
            {"authenticatorAttachment", "platform"},
            {"clientExtensionResults", nlohmann::json::object()},
            {"response", std::move(response)}};
}

}  // namespace

std::string NativeSecurityAuthorization::relyingPartyDomain() {
    auto set = Preferences::standard().string(kDomainKey);
    return set && !set->empty() ? *set : kDefaultDomain;
}

NativeSecurityAuthorization::NativeSecurityAuthorization(std::shared_ptr<PasskeyProvider> provider, std::string domain)
    : provider_(std::move(provider)), domain_(domain.empty() ? relyingPartyDomain() : std::move(domain)) {}

std::string NativeSecurityAuthorization::decode(const std::optional<std::string>& text) {
    auto bytes = text ? base64urlDecode(*text) : std::nullopt;
    if (!bytes) throw NativeSecurityError(kValueInvalid);
    return *bytes;
}

std::string NativeSecurityAuthorization::encode(const std::string& bytes) { return base64urlEncode(bytes); }

void NativeSecurityAuthorization::cancel() {
    if (running_.load() && provider_) provider_->cancel();
}

template <typename F>
auto NativeSecurityAuthorization::ceremony(F&& perform) {
    if (running_.exchange(true)) throw NativeSecurityError(kBusy);
    struct Idle {
        std::atomic<bool>& running;
        ~Idle() { running.store(false); }
    } idle{running_};
    if (!provider_) throw NativeSecurityError(kFailed);
    try {
        return perform(*provider_);
    } catch (const PasskeyProviderError& e) {
        throw NativeSecurityError(e.kind() == PasskeyProviderError::Kind::cancelled ? kCancelled : kFailed);
    }
}

nlohmann::json NativeSecurityAuthorization::registerPasskey(const nlohmann::json& options) {
    const auto rp = options.find("rp");
    const auto user = options.find("user");
    if (rp == options.end() || textField(*rp, "id") != domain_ || user == options.end() || !textField(*user, "name")) {
        throw NativeSecurityError(kSetupFailed);
    }
    PasskeyCreation request;
    request.rpId = domain_;
    request.challenge = decode(textField(options, "challenge"));
    request.userId = decode(textField(*user, "id"));
    request.userName = *textField(*user, "name");
    request.exclude = descriptorIds(options, "excludeCredentials");
    if (auto params = options.find("pubKeyCredParams"); params != options.end() && params->is_array()) {
        for (const auto& p : *params)
            if (auto alg = integerField(p, "alg")) request.algorithms.push_back(*alg);
        // A list that names no algorithm at all is read as no preference.
    }

    auto made = ceremony([&](PasskeyProvider& p) { return p.create(request); });
    if (made.credentialId.empty() || made.attestationObject.empty() || made.clientDataJSON.empty()) {
        throw NativeSecurityError(kNoCredential);
    }
    return credential(made.credentialId, {{"clientDataJSON", encode(made.clientDataJSON)},
                                          {"attestationObject", encode(made.attestationObject)},
                                          {"transports", {"internal"}}});
}

nlohmann::json NativeSecurityAuthorization::assertCredential(const nlohmann::json& options) {
    if (textField(options, "rpId") != domain_) throw NativeSecurityError(kRequestInvalid);
    PasskeyRequest request;
    request.rpId = domain_;
    request.challenge = decode(textField(options, "challenge"));
    request.allow = descriptorIds(options, "allowCredentials");

    auto signed_ = ceremony([&](PasskeyProvider& p) { return p.get(request); });
    if (signed_.credentialId.empty() || signed_.authenticatorData.empty() || signed_.signature.empty() ||
        signed_.userHandle.empty()) {
        throw NativeSecurityError(kNoCredential);
    }
    return credential(signed_.credentialId, {{"clientDataJSON", encode(signed_.clientDataJSON)},
                                             {"authenticatorData", encode(signed_.authenticatorData)},
                                             {"signature", encode(signed_.signature)},
                                             {"userHandle", encode(signed_.userHandle)}});
}

}  // namespace tavik
