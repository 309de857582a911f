#pragma once
// The passkey provider of this program: there is no platform passkey
// provider on the Linux desktop, so the program is its own authenticator.
//
// - Keys: EC P-256 (COSE ES256) made with OpenSSL. The private key is kept
//   only as a keyring item (Secret Service, through `Secrets`), one item per
//   credential, beside an index item per relying party; never in a file.
// - Attestation: "none" (a software key cannot prove its make).
// - User presence: the person confirms the prompt for this one ceremony.
// - User verification: set only when the keyring gave the key to this
//   process during the ceremony, that is when the keyring collection holding
//   it was unlocked for this user (by the desktop login or by the keyring's
//   own unlock prompt). It asserts nothing more: no biometric, no fresh
//   password. A keyring that is locked and stays locked, or refuses, fails
//   the ceremony instead.
// - Sign counter: kept with the key, raised by one and saved before each
//   signature leaves.
//
// Options it cannot meet (no ES256 among the accepted algorithms, a key for
// this account it already holds, no key for the credentials asked for) fail
// as `PasskeyProviderError::Kind::failed`; a declined prompt as `cancelled`.
#include "core/account/passkey_prompt.h"
#include "core/account/passkey_provider.h"

#include <memory>
#include <mutex>

namespace tavik {

class SoftwarePasskeyProvider final : public PasskeyProvider {
public:
    static constexpr long long kES256 = -7;
    // Keyring item names: one per credential, and the list of a relying party's credentials.
    static std::string keyItem(const std::string& rpId, const std::string& credentialId);
    static std::string indexItem(const std::string& rpId);

    explicit SoftwarePasskeyProvider(std::shared_ptr<PasskeyPrompt> prompt);

    PasskeyRegistration create(const PasskeyCreation& request) override;
    PasskeyAssertion get(const PasskeyRequest& request) override;
    void cancel() override;

    // Removes every key this provider holds for the relying party (tests and sign-out tidying).
    static void forget(const std::string& rpId);

private:
    std::shared_ptr<PasskeyPrompt> prompt_;
    std::mutex mutex_;  // one ceremony touches the keyring items at a time
};

}  // namespace tavik
