#pragma once
// Turns the server's passkey options (WebAuthn creation and request options
// as JSON, binary values in unpadded base64url) into a ceremony with the
// passkey provider, and the provider's result back into the WebAuthn
// registration or assertion JSON the server reads.
//
// Every ceremony is for one relying party, the service's web domain, a
// setting ("tavik.security.passkeyDomain", "tavik.app" when unset); options
// naming any other domain fail before the provider is asked. One ceremony
// runs at a time: a second one fails at once and leaves the first alone.
// Failures are `NativeSecurityError`s with the sentences below.
#include "core/account/passkey_provider.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class NativeSecurityAuthorization {
public:
    static constexpr const char* kDomainKey = "tavik.security.passkeyDomain";
    static constexpr const char* kDefaultDomain = "tavik.app";

    static constexpr const char* kSetupFailed = "Passkey setup could not start. Please try again.";
    static constexpr const char* kRequestInvalid = "The verification request was invalid.";
    static constexpr const char* kValueInvalid = "The verification request was invalid. Please try again.";
    static constexpr const char* kBusy = "Finish the verification prompt first.";
    static constexpr const char* kNoCredential = "Apple did not return a credential. Please try again.";
    static constexpr const char* kCancelled =
        "Verification was canceled. Nothing was changed. Try again when you’re ready.";
    static constexpr const char* kFailed =
        "Apple could not complete verification. Check that passkeys are available in your Passwords settings, then "
        "try again or use an authenticator.";

    // The relying-party domain now in the settings.
    static std::string relyingPartyDomain();

    // `domain` empty: the setting.
    explicit NativeSecurityAuthorization(std::shared_ptr<PasskeyProvider> provider, std::string domain = {});

    const std::string& domain() const { return domain_; }

    // Both block while the provider's prompt is up; never on the main thread.
    nlohmann::json registerPasskey(const nlohmann::json& creationOptions);
    nlohmann::json assertCredential(const nlohmann::json& requestOptions);
    // Ends a running ceremony as the user's cancel would.
    void cancel();
    bool running() const { return running_.load(); }

    // Unpadded base64url to bytes; fails with the invalid-value sentence.
    static std::string decode(const std::optional<std::string>& text);
    static std::string encode(const std::string& bytes);

private:
    template <typename F>
    auto ceremony(F&& perform);

    std::shared_ptr<PasskeyProvider> provider_;
    std::string domain_;
    std::atomic<bool> running_{false};
};

}  // namespace tavik
