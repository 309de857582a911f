// The account security sheet in Qt: its window over the program's window, the
// pages and their controls, and a picture of every page. The model talks to
// the loopback gateway playing the security server.
#include "core/account/account_post.h"
#include "core/account/native_account_security.h"
#include "core/account/native_security_model.h"
#include "core/account/passkey_prompt.h"
#include "core/account/software_passkey_provider.h"
#include "core/gateway/gateway_address.h"
#include "core/platform/preferences.h"
#include "core/util/main_thread.h"
#include "support/qt/shots.h"
#include "support/test_gateway.h"
#include "ui/account/native_security_view.h"
#include "ui/account/security_controls.h"
#include "ui/account/security_pages.h"
#include "ui/account/security_sheet_window.h"
#include "ui/account/toggle_switch.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace tavik::test {
namespace {

using nlohmann::json;
using Page = NativeSecurityModel::Page;
using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds within = 20s) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

template <typename T = QAbstractButton>
T* button(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<T*>())
        if (b->text() == text && b->isVisibleTo(root)) return b;
    return nullptr;
}

bool showsText(QWidget* root, const QString& text) {
    for (auto* l : root->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

struct AutoPrompt : PasskeyPrompt {
    bool confirm(Ceremony, const std::string&, const std::string&) override { return true; }
    void cancel() override {}
};

class SecuritySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::install(
            [](std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); });
        Preferences::standard().set(GatewayAddress::kPreferenceKey, gw.baseUrl());
    }
    void TearDown() override {
        NativeAccountSecurity::installHost(nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<NativeSecurityModel> model(std::optional<std::string> session = "s-1",
                                               std::optional<std::string> pending = std::nullopt, bool offer = false) {
        auto auth = std::make_shared<NativeSecurityAuthorization>(
            std::make_shared<SoftwarePasskeyProvider>(std::make_shared<AutoPrompt>()));
        return std::make_shared<NativeSecurityModel>(
            session, pending, offer, [](const std::string& p, const json& b) { return AccountPost::post(p, b); }, auth,
            [this](const std::optional<json>&) { ++completions; });
    }
    void runAndWait(NativeSecurityModel& m, NativeSecurityModel::Operation op) {
        m.run(std::move(op));
        ASSERT_TRUE(waitFor([&] { return !m.busy(); }));
        QCoreApplication::processEvents();  // the views hear of the change
    }
    void status(json fields) {
        fields["ok"] = true;
        gw.on("/auth/security/status", Reply::json(fields));
    }
    // The view over a model, sized like the sheet (taller for pictures of a whole page).
    std::unique_ptr<NativeSecurityView> view(std::shared_ptr<NativeSecurityModel> m, int height = 700) {
        auto v = std::make_unique<NativeSecurityView>(std::move(m));
        v->resize(SecuritySheetDialog::kWidth, height);
        QCoreApplication::processEvents();
        return v;
    }

    TestGateway gw;
    int completions = 0;
};

TEST_F(SecuritySheetTest, TheSheetSitsWindowModalOverTheProgramsWindow) {
    status({{"available", true}, {"enabled", true}});
    QWidget window;
    window.resize(900, 800);
    window.show();
    QtSecuritySheetHost::install([&] { return &window; });

    auto flow = std::async(std::launch::async, [] {
        NativeAccountSecurity::manage("s-1",
                                      [](const std::string& p, const json& b) { return AccountPost::post(p, b); });
    });
    ASSERT_TRUE(
        waitFor([] { return QtSecuritySheetHost::current() && QtSecuritySheetHost::current()->dialog()->view(); }));
    QPointer<SecuritySheetDialog> dialog = QtSecuritySheetHost::current()->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->size(), QSize(540, 700));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowTitle(), "Account security");
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    auto* done = button(dialog, "Done");
    ASSERT_TRUE(done);
    ASSERT_TRUE(waitFor([&] { return showsText(dialog, "Your account. Protected.") && done->isEnabled(); }));
    EXPECT_EQ(gw.requests("/auth/security/status").size(), 1u) << "shown once, loaded once";

    // Escape and a close request leave it up: it ends through its model only.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return flow.wait_for(0s) == std::future_status::ready; }));
    flow.get();
    EXPECT_FALSE(dialog) << "the window goes with the sheet";
    EXPECT_FALSE(NativeAccountSecurity::sheetOpen());
}

TEST_F(SecuritySheetTest, WithoutAWindowThereIsNoSheet) {
    QtSecuritySheetHost::install();  // the key window, else a main window: there is none
    auto flow = std::async(std::launch::async, [] {
        NativeAccountSecurity::manage("s-1",
                                      [](const std::string& p, const json& b) { return AccountPost::post(p, b); });
    });
    ASSERT_TRUE(waitFor([&] { return flow.wait_for(0s) == std::future_status::ready; }));
    try {
        flow.get();
        ADD_FAILURE() << "a sheet without a window";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Open Tavik to manage account security.");
    }
}

TEST_F(SecuritySheetTest, OverviewWithPasskeysAndItsConfirmations) {
    status({{"available", true},
            {"enabled", true},
            {"email", "coach@example.com"},
            {"passkeys", {{{"id", "pk-1"}, {"name", "MacBook Pro"}}, {{"id", "pk-2"}}, {{"name", "No id"}}}},
            {"authenticator", true},
            {"recoveryRemaining", 8}});
    auto m = model();
    runAndWait(*m, [](NativeSecurityModel& x) { x.load(); });
    auto v = view(m, 1180);
    EXPECT_TRUE(showsText(v.get(), "Your account. Protected."));
    EXPECT_TRUE(showsText(v.get(), "Passkey")) << "an entry without a name";
    EXPECT_TRUE(showsText(v.get(), "8 unused codes remaining."));
    auto* add = button<SecurityButton>(v.get(), "Add another passkey");
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->secondary());
    EXPECT_TRUE(button(v.get(), "Remove authenticator"));
    EXPECT_EQ(v->closeTitle(), "Done");
    saveShot(v.get(), "security-overview-passkeys");

    // An entry without an identifier cannot be removed.
    auto removes = v->findChildren<QPushButton*>();
    QPushButton* noId = nullptr;
    QPushButton* second = nullptr;
    for (auto* b : removes) {
        if (b->objectName() == "remove:") noId = b;
        if (b->objectName() == "remove:pk-2") second = b;
    }
    ASSERT_TRUE(noId && second);
    noId->click();
    EXPECT_FALSE(v->confirmation());
    second->click();
    ASSERT_TRUE(v->confirmation());
    EXPECT_EQ(v->removal(), "pk-2");
    gw.on("/auth/security/factor/remove", Reply::json({{"ok", true}}));
    button(v->confirmation(), "Remove method")->click();
    EXPECT_FALSE(v->removal());
    ASSERT_TRUE(waitFor(
        [&] { return !gw.requests("/auth/security/factor/remove").empty() && !m->busy() && v->page()->isEnabled(); }));
    EXPECT_EQ(gw.requests("/auth/security/factor/remove")[0].json, json({{"id", "pk-2"}, {"session", "s-1"}}));

    // Turning off asks first; cancelling sends nothing.
    button(v.get(), "Turn off two-step verification")->click();
    ASSERT_TRUE(v->confirmation());
    button(v->confirmation(), "Cancel")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(gw.requests("/auth/security/disable").empty());
}

TEST_F(SecuritySheetTest, OfferAndUnavailableOverviews) {
    status({{"available", false}, {"enabled", false}, {"passkeys", {{{"id", "pk-1"}}}}, {"authenticator", true}});
    auto m = model("s-1", std::nullopt, true);
    runAndWait(*m, [](NativeSecurityModel& x) { x.load(); });
    auto v = view(m);
    EXPECT_TRUE(showsText(v.get(), "Security setup is being prepared."));
    EXPECT_FALSE(button(v.get(), "Add a passkey"));
    EXPECT_FALSE(button(v.get(), "Remove authenticator"));
    EXPECT_EQ(v->closeTitle(), "Not now");

    status({{"available", true}, {"enabled", false}});
    runAndWait(*m, [](NativeSecurityModel& x) { x.refresh(); });
    auto* add = button<SecurityButton>(v.get(), "Add a passkey");
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->secondary());
    EXPECT_FALSE(button(v.get(), "Turn off two-step verification"));
    saveShot(v.get(), "security-overview-offer");
}

TEST_F(SecuritySheetTest, EnrolmentPagesWaitForTheSavedSwitch) {
    status({{"available", true}, {"enabled", false}});
    gw.on("/auth/security/enroll/start", Reply::json({{"ok", true},
                                                      {"setup", "su-1"},
                                                      {"secret", "JBSWY3DPEHPK3PXP"},
                                                      {"recoveryCodes", {"7KQ2-M9XD", "P4TR-8WVN", "H3LC-2ZBY"}}}));
    auto m = model();
    runAndWait(*m, [](NativeSecurityModel& x) { x.load(); });
    runAndWait(*m, [](NativeSecurityModel& x) { x.begin("authenticator"); });
    auto v = view(m, 1100);
    EXPECT_TRUE(showsText(v.get(), "One more step."));
    EXPECT_TRUE(showsText(v.get(), "JBSWY3DPEHPK3PXP"));
    auto* primary = button<SecurityButton>(v.get(), "Verify and enable");
    ASSERT_TRUE(primary);
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_DOUBLE_EQ(primary->drawOpacity(), 0.45);
    auto* field = v->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, "12 34-56");
    EXPECT_EQ(m->code(), "12 34-56") << "the field keeps what is typed";
    saveShot(v.get(), "security-enroll-authenticator");
    auto* toggle = v->findChild<ToggleSwitch*>();
    ASSERT_TRUE(toggle);
    toggle->click();
    EXPECT_TRUE(m->saved());
    EXPECT_TRUE(primary->isEnabled());

    // The codes leave only as the share text: on the clipboard, or in a file
    // only this user can read.
    auto* codes = v->findChild<SecurityRecoveryCodes*>();
    ASSERT_TRUE(codes);
    codes->copyToClipboard();
    const QString share =
        "Tavik recovery codes\nKeep these private. Each code works once.\n\n7KQ2-M9XD\nP4TR-8WVN\nH3LC-2ZBY";
    EXPECT_EQ(QApplication::clipboard()->text(), share);
    const auto file = std::filesystem::temp_directory_path() / ("tavik-codes-" + std::to_string(::getpid()) + ".txt");
    EXPECT_EQ(codes->saveTo(QString::fromStdString(file.string())), "");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(file);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(QString::fromStdString(written), share);
    std::filesystem::remove(file);

    // The passkey set-up, without codes: enabled from the start.
    gw.on("/auth/security/enroll/start", Reply::json({{"ok", true}, {"setup", "su-2"}, {"options", json::object()}}));
    runAndWait(*m, [](NativeSecurityModel& x) { x.back(); });
    runAndWait(*m, [](NativeSecurityModel& x) { x.begin("passkey"); });
    auto* create = button<SecurityButton>(v.get(), "Create passkey");
    ASSERT_TRUE(create);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(showsText(v.get(), "Apple will ask you to save a passkey for tavik.app and confirm with your device."));
    v->resize(540, 700);
    saveShot(v.get(), "security-enroll-passkey");
}

TEST_F(SecuritySheetTest, TheRecoveryPageHoldsTheSheetUntilSaved) {
    status({{"available", true}, {"enabled", true}});
    gw.on("/auth/security/recovery/replace",
          Reply::json({{"ok", true}, {"recoveryCodes", {"7KQ2-M9XD", "P4TR-8WVN", "H3LC-2ZBY", "Q8FN-5JRT"}}}));
    auto m = model();
    runAndWait(*m, [](NativeSecurityModel& x) { x.load(); });
    auto v = view(m, 900);
    button(v.get(), "Replace recovery codes")->click();
    ASSERT_TRUE(v->confirmation());
    button(v->confirmation(), "Replace codes")->click();
    ASSERT_TRUE(waitFor([&] { return m->page() == Page::recovery && !m->busy(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsText(v.get(), "Keep these safe."));
    EXPECT_FALSE(v->closeButton()->isEnabled());
    auto* done = button(v->page(), "Done");
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->isEnabled());
    saveShot(v.get(), "security-recovery-codes");
    v->findChild<ToggleSwitch*>()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(done->isEnabled());
    EXPECT_TRUE(v->closeButton()->isEnabled());
    v->closeButton()->click();
    EXPECT_EQ(completions, 1);
}

TEST_F(SecuritySheetTest, VerificationOffersOnlyTheAllowedMethods) {
    gw.on("/auth/security/challenge/options", Reply::json({{"methods", {{"recovery", true}}}}));
    auto m = model(std::nullopt, "p-1");
    runAndWait(*m, [](NativeSecurityModel& x) { x.load(); });
    auto v = view(m);
    EXPECT_EQ(v->closeTitle(), "Cancel sign-in");
    EXPECT_TRUE(showsText(v.get(), "Confirm it’s you."));
    EXPECT_FALSE(button(v.get(), "Use passkey"));
    EXPECT_FALSE(button(v.get(), "Verify authenticator code"));
    auto* recovery = button(v.get(), "Use recovery code");
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->isEnabled());
    QTest::keyClicks(v->findChild<QLineEdit*>(), "x");
    EXPECT_TRUE(recovery->isEnabled());

    gw.on("/auth/security/challenge/options",
          Reply::json({{"methods", {{"passkey", true}, {"authenticator", true}, {"recovery", true}}}}));
    runAndWait(*m, [](NativeSecurityModel& x) { x.load(); });
    EXPECT_TRUE(button(v.get(), "Use passkey"));
    EXPECT_TRUE(button(v.get(), "Verify authenticator code"));
    saveShot(v.get(), "security-verify");
}

TEST_F(SecuritySheetTest, TheIdentityCheckAndItsEmailCode) {
    status({{"available", true}, {"enabled", true}, {"email", "coach@example.com"}, {"signInMethod", "apple"}});
    gw.on("/auth/security/enroll/start",
          Reply::json({{"ok", false}, {"error", "Sign in again before changing your account security."}}));
    auto m = model();
    runAndWait(*m, [](NativeSecurityModel& x) { x.load(); });
    auto v = view(m);
    button(v.get(), "Set up authenticator")->click();
    ASSERT_TRUE(waitFor([&] { return m->page() == Page::reauthenticate && !m->busy(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsText(v.get(), "Verify to continue."));
    EXPECT_TRUE(showsText(v.get(), QString::fromStdString(NativeSecurityModel::kReauthenticateNote)));
    EXPECT_TRUE(button(v.get(), "Verify with Apple"));
    EXPECT_FALSE(button(v.get(), "Send an email code")) << "an Apple account proves itself with Apple";

    status({{"available", true}, {"enabled", true}, {"email", "coach@example.com"}});
    runAndWait(*m, [](NativeSecurityModel& x) { x.refresh(); });
    runAndWait(*m, [](NativeSecurityModel& x) { x.begin("authenticator"); });
    ASSERT_TRUE(button(v.get(), "Send an email code"));
    saveShot(v.get(), "security-reauthenticate");

    gw.on("/auth/start", Reply::json({{"ok", true}}));
    button(v.get(), "Send an email code")->click();
    ASSERT_TRUE(waitFor([&] { return m->page() == Page::emailCode && !m->busy(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsText(v.get(), "Enter the code sent to coach@example.com."));
    auto* verify = button(v.get(), "Verify email");
    ASSERT_TRUE(verify);
    EXPECT_TRUE(verify->isEnabled()) << "enabled with an empty field";
    QTest::keyClicks(v->findChild<QLineEdit*>(), "42");
    saveShot(v.get(), "security-email-code");
    button(v.get(), "Back")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(m->page(), Page::reauthenticate);
    EXPECT_EQ(m->code(), "");
}

TEST(SecurityButtonLook, OpacityFollowsTheState) {
    SecurityButton primary("Create passkey", false);
    primary.resize(primary.sizeHint());
    EXPECT_DOUBLE_EQ(primary.drawOpacity(), 1.0);
    primary.setDown(true);
    EXPECT_DOUBLE_EQ(primary.drawOpacity(), 0.75);
    primary.setDown(false);
    primary.setEnabled(false);
    EXPECT_DOUBLE_EQ(primary.drawOpacity(), 0.45);
    int clicks = 0;
    QObject::connect(&primary, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&primary, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    SecurityButton wrapped("A very long title that has to wrap onto more than one centred line", true);
    EXPECT_GT(wrapped.heightForWidth(160), wrapped.heightForWidth(1000));
    EXPECT_GE(wrapped.heightForWidth(1000), 44);
}

}  // namespace
}  // namespace tavik::test
