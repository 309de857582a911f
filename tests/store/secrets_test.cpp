// The secrets store against the real keyring of the test session (a
// gnome-keyring-daemon inside dbus-run-session).
#include "core/store/secrets.h"
#include "core/platform/keychain.h"
#include "core/platform/preferences.h"
#include "core/util/main_thread.h"
#include "support/child_process.h"
#include "support/store_fault_log.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdlib>

namespace tavik {
namespace {

std::string uniqueKey(const std::string& stem) {
    static int n = 0;
    return "test." + stem + "." + std::to_string(getpid()) + "." + std::to_string(++n);
}

// Plants an item the way another tool would, outside our own code.
void plant(const std::string& service, const std::string& key, const std::string& value) {
    ASSERT_EQ(
        test::run({"sh", "-c", "printf %s \"$3\" | secret-tool store --label=planted service \"$1\" account \"$2\"",
                   "sh", service, key, value}),
        0);
}

bool present(const std::string& service, const std::string& key) {
    return Keychain::system().copy(service, key).status == Keychain::kSuccess;
}

}  // namespace

class SecretsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a D-Bus session with a keyring";
    }
    test::StoreFaultLog faults;
    test::TempHome home;
};

TEST_F(SecretsTest, RoundTripInTheKeyring) {
    auto key = uniqueKey("session");
    EXPECT_EQ(Secrets::read(key), std::nullopt);
    ASSERT_TRUE(Secrets::write("tok-1 ✓", key));
    EXPECT_EQ(Secrets::read(key), "tok-1 ✓");
    EXPECT_EQ(Keychain::system().label(Secrets::kService, key), Secrets::kLabel);
    ASSERT_TRUE(Secrets::write("tok-2", key));
    EXPECT_EQ(Secrets::read(key), "tok-2");
    EXPECT_TRUE(Secrets::remove(key));
    EXPECT_EQ(Secrets::read(key), std::nullopt);
    EXPECT_TRUE(Secrets::remove(key)) << "removing what is not there is a success";
}

TEST_F(SecretsTest, LegacyItemIsReadAndMovedUnderTheCurrentService) {
    auto key = uniqueKey("legacy");
    plant(Secrets::kLegacyService, key, "from-before");
    EXPECT_EQ(Secrets::read(key), "from-before");
    EXPECT_FALSE(present(Secrets::kLegacyService, key));
    EXPECT_TRUE(present(Secrets::kService, key));
    EXPECT_EQ(Keychain::system().label(Secrets::kService, key), Secrets::kLabel);

    // Writing a key that exists only under the legacy service moves it and then updates it.
    auto other = uniqueKey("legacy-write");
    plant(Secrets::kLegacyService, other, "old");
    ASSERT_TRUE(Secrets::write("new", other));
    EXPECT_FALSE(present(Secrets::kLegacyService, other));
    EXPECT_EQ(Keychain::system().copy(Secrets::kService, other).data, "new");
    Secrets::remove(key);
    Secrets::remove(other);
}

TEST_F(SecretsTest, StoringEmptyDeletesUnderBothServices) {
    auto key = uniqueKey("both");
    plant(Secrets::kLegacyService, key, "legacy");
    plant(Secrets::kService, key, "current");
    EXPECT_TRUE(Secrets::store("", key));
    EXPECT_FALSE(present(Secrets::kLegacyService, key));
    EXPECT_FALSE(present(Secrets::kService, key));
}

TEST_F(SecretsTest, EmptyOrNonUtf8ValuesReadAsAbsent) {
    for (std::string bad : {std::string(), std::string("\xff\xfe\x00x", 4), std::string("\xc0\xaf")}) {
        auto key = uniqueKey("bad");
        ASSERT_EQ(Keychain::system().add(Secrets::kService, key, "x", bad), Keychain::kSuccess);
        EXPECT_EQ(Secrets::read(key), std::nullopt);
        Secrets::remove(key);
    }
}

TEST_F(SecretsTest, StoreClearsTheLeftoverPreferenceAndTheDegradedMark) {
    auto key = uniqueKey("pref");
    ASSERT_TRUE(Preferences::standard().set(key, "left in the clear"));
    StoreFaults::note("secrets", "earlier refusal");
    EXPECT_TRUE(Secrets::store("v", key));
    EXPECT_EQ(Preferences::standard().value(key), std::nullopt);
    EXPECT_TRUE(faults.degraded().empty());
    Secrets::remove(key);
}

// Without any Secret Service: nothing is saved anywhere and the log says so.
TEST_F(SecretsTest, WithoutAKeyringStoreFailsAndNotesTheDegradation) {
    test::TempDir runtime;
    auto env = test::environmentWith({{"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                                      {"DISPLAY", std::nullopt},
                                      {"XDG_RUNTIME_DIR", runtime.path().string()},
                                      {"TAVIK_HOME", home.path().string()}});
    EXPECT_EQ(test::runThisTest("SecretsChild.DISABLED_StoreWithNoKeyring", env), 0);
}

TEST(SecretsChild, DISABLED_StoreWithNoKeyring) {
    ASSERT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    test::StoreFaultLog faults;
    ASSERT_TRUE(Preferences::standard().set("tavik.account.session", "plain"));
    EXPECT_EQ(Keychain::system().copy(Secrets::kService, "x").status, Keychain::kNotAvailable);
    EXPECT_FALSE(Secrets::store("secret-value", "tavik.account.session"));
    EXPECT_EQ(Preferences::standard().value("tavik.account.session"), std::nullopt);
    EXPECT_EQ(faults.degraded(), std::vector<std::string>{"secrets"});
    ASSERT_EQ(faults.messages().size(), 1u);
    EXPECT_EQ(faults.messages()[0],
              "the Keychain refused to store tavik.account.session — it was NOT saved anywhere else");
    EXPECT_EQ(faults.messages()[0].find("secret-value"), std::string::npos);
    EXPECT_EQ(Secrets::read("tavik.account.session"), std::nullopt);
}

}  // namespace tavik
