#pragma once
// Sign-in security tests: the loopback gateway scripted as the security
// server, the real keyring of the test session (skipped without one), a
// prompt the test answers, and a sheet host that records the sheets the
// entry points open instead of drawing them.
#include "core/account/account_post.h"
#include "core/account/native_account_security.h"
#include "core/account/native_security_authorization.h"
#include "core/account/native_security_model.h"
#include "core/account/passkey_prompt.h"
#include "core/account/software_passkey_provider.h"
#include "core/util/main_thread.h"
#include "support/eventually.h"
#include "support/test_gateway_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavik::test {

using nlohmann::json;

// Answers passkey prompts as the test says: at once, or only when released.
class ScriptedPrompt : public PasskeyPrompt {
public:
    bool confirm(Ceremony ceremony, const std::string& rpId, const std::string&) override {
        std::unique_lock lock(mutex_);
        ++asked;
        lastRpId = rpId;
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !hold || released_ || cancelled_; });
        waiting_ = false;
        released_ = false;
        return answer && !cancelled_;
    }
    void cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }
    bool waitUntilAsked() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    bool answer = true;
    bool hold = false;
    int asked = 0;
    std::string lastRpId;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool released_ = false;
    bool cancelled_ = false;
};

// Keeps the sheets the entry points open; a shown sheet starts its load as
// the real view does.
class RecordingHost : public SecuritySheetHost {
public:
    struct Sheet : SecuritySheet {
        RecordingHost* host;
        explicit Sheet(RecordingHost* h) : host(h) {}
        ~Sheet() override {
            std::lock_guard lock(host->mutex);
            host->model.reset();
            ++host->takenDown;
        }
        std::shared_ptr<PasskeyPrompt> prompt() override { return host->prompt; }
        void show(std::shared_ptr<NativeSecurityModel> shown) override {
            shown->run([](NativeSecurityModel& m) { m.load(); });
            std::lock_guard lock(host->mutex);
            host->model = std::move(shown);
            ++host->shown;
        }
    };
    std::unique_ptr<SecuritySheet> makeSheet() override {
        if (!hasWindow) return nullptr;
        return std::make_unique<Sheet>(this);
    }
    std::shared_ptr<NativeSecurityModel> current() {
        std::lock_guard lock(mutex);
        return model;
    }

    bool hasWindow = true;
    std::shared_ptr<ScriptedPrompt> prompt = std::make_shared<ScriptedPrompt>();
    std::mutex mutex;
    std::shared_ptr<NativeSecurityModel> model;
    int shown = 0;
    int takenDown = 0;
};

class SecurityTest : public GatewayTest {
protected:
    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a D-Bus session with a keyring";
        GatewayTest::SetUp();
        SoftwarePasskeyProvider::forget(NativeSecurityAuthorization::kDefaultDomain);
    }
    void TearDown() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
        MainThread::drain();
        NativeAccountSecurity::installHost(nullptr);
        SoftwarePasskeyProvider::forget(NativeSecurityAuthorization::kDefaultDomain);
        GatewayTest::TearDown();
    }

    static NativeSecurityModel::Post post() {
        return [](const std::string& path, const json& body) { return AccountPost::post(path, body); };
    }

    std::shared_ptr<NativeSecurityAuthorization> authorization() {
        return std::make_shared<NativeSecurityAuthorization>(std::make_shared<SoftwarePasskeyProvider>(prompt));
    }

    // A model as the entry points make it; completions are counted.
    std::unique_ptr<NativeSecurityModel> model(std::optional<std::string> session = "s-1",
                                               std::optional<std::string> pending = std::nullopt, bool offer = false,
                                               NativeSecurityModel::AppleProof apple = {}) {
        return std::make_unique<NativeSecurityModel>(
            session, pending, offer, post(), authorization(),
            [this](const std::optional<json>& answer) { completions.push_back(answer); }, std::move(apple));
    }

    // The status the server answers, with "ok" added.
    void status(json fields) {
        fields["ok"] = true;
        gw().on("/auth/security/status", Reply::json(fields));
    }
    // The bodies the gateway received at `path`.
    std::vector<json> sent(const std::string& path) {
        std::vector<json> out;
        for (const auto& r : gw().requests(path)) out.push_back(r.json);
        return out;
    }
    // Runs an operation through the model's runner and waits for it to end.
    static void runAndWait(NativeSecurityModel& m, NativeSecurityModel::Operation op) {
        m.run(std::move(op));
        ASSERT_TRUE(eventually([&] { return !m.busy(); }, std::chrono::seconds(20)));
    }

    std::shared_ptr<ScriptedPrompt> prompt = std::make_shared<ScriptedPrompt>();
    std::vector<std::optional<json>> completions;
};

}  // namespace tavik::test
