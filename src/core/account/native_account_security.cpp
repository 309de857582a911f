#include "core/account/native_account_security.h"

#include "core/account/native_security_error.h"
#include "core/account/native_security_model.h"
#include "core/account/software_passkey_provider.h"
#include "core/net/json_fields.h"
#include "core/util/locked.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <future>

namespace tavik {
namespace {

std::atomic<bool> gSheetOpen{false};

Locked<std::shared_ptr<SecuritySheetHost>>& installedHost() {
    static Locked<std::shared_ptr<SecuritySheetHost>> cell;
    return cell;
}

Locked<NativeAccountSecurity::ProviderFactory>& installedFactory() {
    static Locked<NativeAccountSecurity::ProviderFactory> cell;
    return cell;
}

// Runs `work` on the main thread and waits for it; its failure comes back here.
template <typename F>
auto onMain(F work) -> decltype(work()) {
    using R = decltype(work());
    auto done = std::make_shared<std::promise<R>>();
    auto result = done->get_future();
    MainThread::post([done, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                done->set_value();
            } else {
                done->set_value(work());
            }
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    return result.get();
}

}  // namespace

void NativeAccountSecurity::installHost(std::shared_ptr<SecuritySheetHost> host) {
    installedHost().set(std::move(host));
}

void NativeAccountSecurity::installProviderFactory(ProviderFactory factory) {
    installedFactory().set(std::move(factory));
}

bool NativeAccountSecurity::sheetOpen() { return gSheetOpen.load(); }

std::optional<nlohmann::json> NativeAccountSecurity::present(const std::optional<std::string>& session,
                                                             const std::optional<std::string>& pending, bool offer,
                                                             const Post& post) {
    if (gSheetOpen.exchange(true)) throw NativeSecurityError(kSheetOpen);
    struct Release {
        ~Release() { gSheetOpen.store(false); }
    } release;

    auto host = installedHost().get();
    if (!host) throw NativeSecurityError(kNoWindow);
    std::shared_ptr<SecuritySheet> sheet = onMain([host] { return std::shared_ptr<SecuritySheet>(host->makeSheet()); });
    if (!sheet) throw NativeSecurityError(kNoWindow);
    // Whatever happens below, the sheet comes down on the main thread.
    struct TakeDown {
        std::shared_ptr<SecuritySheet>& sheet;
        ~TakeDown() {
            if (sheet) onMain([this] { sheet.reset(); });
        }
    } takeDown{sheet};

    auto prompt = onMain([sheet] { return sheet->prompt(); });
    auto factory = installedFactory().get();
    auto provider = factory ? factory(prompt) : std::make_shared<SoftwarePasskeyProvider>(prompt);
    auto authorization = std::make_shared<NativeSecurityAuthorization>(std::move(provider));

    auto outcome = std::make_shared<std::promise<std::optional<nlohmann::json>>>();
    auto result = outcome->get_future();
    auto once = std::make_shared<std::atomic<bool>>(false);
    auto model = std::make_shared<NativeSecurityModel>(session, pending, offer, post, authorization,
                                                       [outcome, once](const std::optional<nlohmann::json>& answer) {
                                                           if (!once->exchange(true)) outcome->set_value(answer);
                                                       });
    onMain([sheet, model] { sheet->show(model); });
    auto answer = result.get();
    // The model goes on the main thread, where its notices run.
    onMain([&sheet, &model] {
        sheet.reset();
        model.reset();
    });
    return answer;
}

nlohmann::json NativeAccountSecurity::completeIfNeeded(const nlohmann::json& answer, const Post& post) {
    if (boolField(answer, "mfaRequired") != true) return answer;
    auto pending = textField(answer, "pending");
    if (!pending) throw NativeSecurityError(kNoPending);
    auto verified = present(std::nullopt, pending, false, post);
    if (verified && boolField(*verified, "ok") == true && textField(*verified, "session")) return *verified;
    throw SecurityCancellation();
}

nlohmann::json NativeAccountSecurity::offerProtectionIfNeeded(const nlohmann::json& answer, const Post& post) {
    auto session = textField(answer, "session");
    if (!session) return answer;
    nlohmann::json status;
    try {
        status = post("/auth/security/status", {{"session", *session}});
    } catch (const std::exception&) {
        return answer;  // the offer is a courtesy; sign-in goes on without it
    }
    const bool due = boolField(status, "ok") == true && boolField(status, "available") == true &&
                     boolField(status, "enabled") == false;
    if (!due) return answer;
    try {
        present(session, std::nullopt, true, post);
    } catch (const std::exception&) {
        // Neither a closed nor a failed offer holds up the sign-in.
    }
    return answer;
}

void NativeAccountSecurity::manage(const std::string& session, const Post& post) {
    present(session, std::nullopt, false, post);
}

}  // namespace tavik
