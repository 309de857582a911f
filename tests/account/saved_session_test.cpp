// The saved session's JSON and the one-time move of the plaintext legacy
// file into the keyring.
#include "account_fixture.h"

#include "support/eventually.h"

#include <fstream>
#include <mutex>

namespace tavik::test {
namespace {

class SavedSessionTest : public AccountTest {
protected:
    std::filesystem::path legacy() { return home().path() / "account.json"; }
    void writeLegacy(const std::string& text) { std::ofstream(legacy()) << text; }
};

TEST_F(SavedSessionTest, DecodesDefensivelyAndEncodesOnlyWhatItHas) {
    auto s = SavedSession::decode(R"({"id":"s","account":"a","email":"E@x.com","extra":1})");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->contactEmail);
    EXPECT_FALSE(s->at);
    EXPECT_EQ(json::parse(s->encode()), json({{"id", "s"}, {"account", "a"}, {"email", "E@x.com"}}));
    s->contactEmail = "c@x.com";
    s->at = 1700000000.5;
    EXPECT_EQ(SavedSession::decode(s->encode()), s);
    for (const char* bad : {R"({"id":"s","email":"e"})", R"({"id":1,"account":"a","email":"e"})", "[]", "not json"}) {
        EXPECT_FALSE(SavedSession::decode(bad)) << bad;
    }
}

TEST_F(SavedSessionTest, ThePlaintextFileMovesIntoTheKeyringOnce) {
    writeLegacy(R"({"id":"s-old","account":"a-old","email":"Old@Example.com"})");
    auto loaded = SavedSession::load(legacy());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->id, "s-old");
    EXPECT_FALSE(std::filesystem::exists(legacy()));
    EXPECT_EQ(SavedSession::decode(keyring(SavedSession::kSessionItem).value_or("")), loaded);
    EXPECT_EQ(SavedSession::load(legacy()), loaded) << "the keyring answers from now on";
}

TEST_F(SavedSessionTest, AKeyringItemWithoutAccountFallsBackToTheFile) {
    Secrets::write(R"({"id":"s-broken","email":"x@example.com"})", SavedSession::kSessionItem);
    EXPECT_FALSE(SavedSession::load(legacy())) << "no file: nothing, and nothing deleted";
    EXPECT_TRUE(keyring(SavedSession::kSessionItem));

    writeLegacy(R"({"id":"s-file","account":"a","email":"f@example.com"})");
    auto loaded = SavedSession::load(legacy());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->id, "s-file");
    EXPECT_EQ(SavedSession::decode(keyring(SavedSession::kSessionItem).value_or(""))->id, "s-file");
    EXPECT_FALSE(std::filesystem::exists(legacy()));

    writeLegacy("{ not json");
    Secrets::remove(SavedSession::kSessionItem);
    EXPECT_FALSE(SavedSession::load(legacy()));
    EXPECT_TRUE(std::filesystem::exists(legacy())) << "an unreadable file is left alone";
}

TEST_F(SavedSessionTest, TheAnalyticsConnectWaitsForTheSavedSession) {
    std::vector<std::string> connected;
    std::mutex mutex;
    Account::Options o;
    o.workspaceEmail = [] { return std::optional<std::string>("coach@example.com"); };
    o.restoreNeeded = [] { return false; };
    o.connectAnalytics = [&](const std::string& session, const std::string& base) {
        std::lock_guard lock(mutex);
        connected.push_back(session + " " + base);
    };
    Account account(std::move(o));
    answerCodes(goodAnswer());
    account.verify("coach@example.com", "1", true);
    ASSERT_TRUE(eventually(
        [&] {
            std::lock_guard lock(mutex);
            return !connected.empty();
        },
        std::chrono::seconds(5)));
    std::lock_guard lock(mutex);
    EXPECT_EQ(connected, std::vector<std::string>{"s-1 " + gw().baseUrl()});
}

}  // namespace
}  // namespace tavik::test
