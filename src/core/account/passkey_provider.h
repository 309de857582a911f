#pragma once
// What the passkey ceremonies ask of a passkey provider: make a new key pair
// for a relying party and sign a challenge with one. The provider is the
// client and the authenticator at once: it writes the client data (origin
// "https://" + the relying-party domain), the authenticator data and the
// attestation. Every binary value here is raw bytes in a std::string.
//
// Failures are `PasskeyProviderError`: the user cancelled the prompt, or the
// provider could not do what was asked (no usable key, a refused keyring,
// options it cannot meet).
#include <stdexcept>
#include <string>
#include <vector>

namespace tavik {

class PasskeyProviderError : public std::runtime_error {
public:
    enum class Kind { cancelled, failed };
    PasskeyProviderError(Kind kind, const std::string& why) : std::runtime_error(why), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

struct PasskeyCreation {
    std::string rpId;
    std::string challenge;
    std::string userId;
    std::string userName;
    std::vector<std::string> exclude;   // credential identifiers the server already holds
    std::vector<long long> algorithms;  // COSE algorithms the server accepts; empty: any
};

struct PasskeyRegistration {
    std::string credentialId;
    std::string clientDataJSON;
    std::string attestationObject;
};

struct PasskeyRequest {
    std::string rpId;
    std::string challenge;
    std::vector<std::string> allow;  // empty: any credential of the relying party
};

struct PasskeyAssertion {
    std::string credentialId;
    std::string clientDataJSON;
    std::string authenticatorData;
    std::string signature;
    std::string userHandle;
};

class PasskeyProvider {
public:
    virtual ~PasskeyProvider() = default;
    // Both block until the user answered the provider's prompt.
    virtual PasskeyRegistration create(const PasskeyCreation& request) = 0;
    virtual PasskeyAssertion get(const PasskeyRequest& request) = 0;
    // Ends a prompt that is waiting, as the user's cancel would. Any thread.
    virtual void cancel() = 0;
};

}  // namespace tavik
