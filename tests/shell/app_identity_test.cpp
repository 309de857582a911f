#include "core/shell/app_identity.h"

#include "core/platform/preferences.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

using nlohmann::json;
using tavik::AppIdentity;
using tavik::Preferences;

namespace {

json domainOf(const char* name) { return Preferences(name).persistentDomain(); }

class AppIdentityPreferencesTest : public ::testing::Test {
protected:
    tavik::test::TempHome home;
};

}  // namespace

TEST_F(AppIdentityPreferencesTest, CarriesMissingKeysOverOnceAndKeepsTheDestinationsOwn) {
    Preferences legacy(AppIdentity::kLegacy);
    ASSERT_TRUE(legacy.set("tavik.feel.sound", "c"));
    ASSERT_TRUE(legacy.set("tavik.gateway.url", "https://old.example"));
    ASSERT_TRUE(Preferences(AppIdentity::kCurrent).set("tavik.gateway.url", "https://new.example"));

    ASSERT_TRUE(AppIdentity::preparePreferences());
    EXPECT_EQ(domainOf(AppIdentity::kCurrent), (json{{"tavik.feel.sound", "c"},
                                                     {"tavik.gateway.url", "https://new.example"},
                                                     {AppIdentity::kMigrationGuardKey, true}}));

    // Once done, the legacy domain is never consulted again: new values,
    // removed values, a domain deleted and re-created all change nothing.
    ASSERT_TRUE(legacy.set("tavik.feel.haptics", false));
    ASSERT_TRUE(legacy.remove("tavik.feel.sound"));
    ASSERT_TRUE(AppIdentity::preparePreferences());
    std::filesystem::remove(legacy.file());
    ASSERT_TRUE(AppIdentity::preparePreferences());
    ASSERT_TRUE(legacy.set("tavik.feel.sound", "b"));
    ASSERT_TRUE(AppIdentity::preparePreferences());
    EXPECT_EQ(domainOf(AppIdentity::kCurrent)["tavik.feel.sound"], "c");
    EXPECT_FALSE(domainOf(AppIdentity::kCurrent).contains("tavik.feel.haptics"));
}

TEST_F(AppIdentityPreferencesTest, AFreshAccountWithoutLegacyDomainStillMarksTheWorkDone) {
    ASSERT_TRUE(AppIdentity::preparePreferences());
    EXPECT_EQ(domainOf(AppIdentity::kCurrent), (json{{AppIdentity::kMigrationGuardKey, true}}));
    EXPECT_FALSE(std::filesystem::exists(Preferences(AppIdentity::kLegacy).file()));

    ASSERT_TRUE(Preferences(AppIdentity::kLegacy).set("tavik.feel.sound", "b"));
    ASSERT_TRUE(AppIdentity::preparePreferences());
    EXPECT_FALSE(domainOf(AppIdentity::kCurrent).contains("tavik.feel.sound"));
}

TEST_F(AppIdentityPreferencesTest, AGuardThatIsNotTheBooleanTrueCountsAsNotDone) {
    for (const json& guard : {json(false), json(1), json("true"), json(nullptr)}) {
        Preferences current(AppIdentity::kCurrent);
        ASSERT_TRUE(current.setPersistentDomain(json{{AppIdentity::kMigrationGuardKey, guard}}));
        ASSERT_TRUE(Preferences(AppIdentity::kLegacy).set("carried", guard.dump()));
        ASSERT_TRUE(AppIdentity::preparePreferences());
        EXPECT_EQ(domainOf(AppIdentity::kCurrent),
                  (json{{AppIdentity::kMigrationGuardKey, true}, {"carried", guard.dump()}}))
            << guard.dump();
    }
}

// The domain is replaced in one atomic write: when the write fails (here the
// file size limit stops it), the old domain stays whole, the guard stays
// unset and the next launch tries again.
TEST_F(AppIdentityPreferencesTest, AFailedWriteLeavesTheDomainWholeAndTheWorkUndone) {
    Preferences current(AppIdentity::kCurrent);
    ASSERT_TRUE(current.set("kept", std::string(40, 'k')));
    ASSERT_TRUE(Preferences(AppIdentity::kLegacy).set("carried", std::string(400, 'c')));
    const auto before = current.persistentDomain();
    const auto beforeBytes = std::filesystem::file_size(current.file());

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = beforeBytes + 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool wrote = AppIdentity::preparePreferences();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(wrote);
    EXPECT_EQ(current.persistentDomain(), before);
    ASSERT_TRUE(AppIdentity::preparePreferences());
    EXPECT_EQ(current.persistentDomain()["carried"], std::string(400, 'c'));
}

TEST(AppIdentityStorageRoot, TheLegacyFolderWinsWheneverItExists) {
    tavik::test::TempDir base;
    const auto current = base.path() / "com.tavikapp.mac";
    const auto legacy = base.path() / "com.quendalmorr.tavik.native";

    EXPECT_EQ(AppIdentity::storageRoot(base.path()), current);
    EXPECT_FALSE(std::filesystem::exists(current));  // answered, not created

    std::filesystem::create_directories(current);
    EXPECT_EQ(AppIdentity::storageRoot(base.path()), current);

    std::filesystem::create_directories(legacy);
    EXPECT_EQ(AppIdentity::storageRoot(base.path()), legacy);
}
