#pragma once
// The door between sign-in and the account security sheet:
// - a sign-in the server holds for a second factor is finished in the sheet,
//   and the sheet's verify answer becomes the sign-in answer;
// - right after a sign-in, an account that can have two-step verification
//   and has not got it is offered it;
// - "manage security" opens the sheet for the signed-in session.
// At most one sheet exists at a time. Each entry point blocks its caller
// (the account's worker, never the main thread) until the sheet is done; the
// sheet itself lives on the main thread, shown by the installed host.
#include "core/account/passkey_provider.h"
#include "core/account/security_sheet_host.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class PasskeyPrompt;

class NativeAccountSecurity {
public:
    using Post = std::function<nlohmann::json(const std::string& path, const nlohmann::json& body)>;
    // Makes the passkey provider of one sheet from the sheet's prompt.
    using ProviderFactory = std::function<std::shared_ptr<PasskeyProvider>(std::shared_ptr<PasskeyPrompt>)>;

    static constexpr const char* kSheetOpen = "Finish the account security screen first.";
    static constexpr const char* kNoWindow = "Open Tavik to manage account security.";
    static constexpr const char* kNoPending = "Sign in again to verify your account.";

    // The sign-in answer to go on with; a held one only once the sheet verified it.
    static nlohmann::json completeIfNeeded(const nlohmann::json& answer, const Post& post);
    // The same answer, after the offer when one was due; never fails.
    static nlohmann::json offerProtectionIfNeeded(const nlohmann::json& answer, const Post& post);
    static void manage(const std::string& session, const Post& post);

    // Start-up wiring. Without a host there is no window to show a sheet over.
    static void installHost(std::shared_ptr<SecuritySheetHost> host);
    // Default: the software passkey provider.
    static void installProviderFactory(ProviderFactory factory);
    static bool sheetOpen();

private:
    static std::optional<nlohmann::json> present(const std::optional<std::string>& session,
                                                 const std::optional<std::string>& pending, bool offer,
                                                 const Post& post);
};

}  // namespace tavik
