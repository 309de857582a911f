#include "core/messaging/instagram_link.h"
#include "core/messaging/avatar_file.h"
#include "core/store/statement.h"
#include "core/team/image_decoding.h"
#include "instagram_link_fixture.h"
#include "loopback_public_host.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <latch>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class InstagramLinkTest : public InstagramLinkFixture {
protected:
    std::string one(const std::string& query) {
        std::string out = "<none>";
        db_->read([&](sqlite3* h) {
            Statement st(h, query);
            if (st && st.step() == SQLITE_ROW) out = st.isNull(0) ? "NULL" : st.text(0);
        });
        return out;
    }
    void sql(const std::string& text) {
        ASSERT_TRUE(db_->writeLocal(
            [&](sqlite3* h) { return sqlite3_exec(h, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }));
    }
};

TEST_F(InstagramLinkTest, EveryRequestCarriesTheAccountAndOnlyWritesSendABody) {
    answerStatus(status(true));
    gateway_.on("GET", "/ig/start", Reply::json({{"ok", true}, {"url", "https://www.instagram.com/oauth/x"}}));
    gateway_.on("POST", "/ig/disconnect", Reply::json({{"ok", true}, {"connected", false}}));
    gateway_.on("GET", "/ig/history", Reply::json({{"ok", true}}));
    gateway_.on("POST", "/ig/history", Reply::json({{"ok", true}}));
    link_->refresh();
    link_->connect();
    pump();
    link_->disconnect();
    int histories = 0;
    link_->history(false, [&](const InstagramLink::Reply& r) { histories += r.body && !r.error; });
    link_->history(true, [&](const InstagramLink::Reply& r) { histories += r.body && !r.error; });
    pump();
    EXPECT_EQ(histories, 2);

    const auto all = gateway_.requests();
    ASSERT_EQ(all.size(), 5u);
    for (const auto& r : all) {
        SCOPED_TRACE(r.method + " " + r.path);
        EXPECT_EQ(r.header("Authorization"), "Bearer " + std::string(kToken));
        EXPECT_EQ(r.header("X-Tavik-Email"), std::string(kEmail));
        if (r.method == "POST") {
            EXPECT_TRUE(r.path == "/ig/disconnect" || r.path == "/ig/history");
            EXPECT_EQ(r.header("Content-Type"), "application/json");
            EXPECT_EQ(r.body, "{}");
        } else {
            EXPECT_FALSE(r.header("Content-Type"));
            EXPECT_TRUE(r.body.empty());
        }
    }
}

TEST_F(InstagramLinkTest, AFailedStatusReadKeepsTheStatusAndSaysWhy) {
    const std::string checkFailed = InstagramLink::kCheckFailedText;
    struct Case {
        const char* name;
        Reply reply;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"503", Reply::json({{"error", "down"}}, 503), "Instagram is not set up on the server yet."},
        {"201", Reply::json(status(false), 201), "Instagram request failed (201)."},
        {"404 with an error", Reply::json({{"error", "No such workspace."}}, 404), "No such workspace."},
        {"404 with a number", Reply::json({{"error", 7}}, 404), "Instagram request failed (404)."},
        {"404 empty", Reply::text("", 404), "Instagram request failed (404)."},
        {"ok false", Reply::json({{"ok", false}, {"connected", false}}), checkFailed},
        {"no connected", Reply::json({{"ok", true}}), checkFailed},
        {"connected as text", Reply::json({{"ok", true}, {"connected", "true"}}), checkFailed},
        {"not json", Reply::text("<html>", 200), checkFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeLink();
        answerStatus(status(true));
        link_->refresh();
        pump();
        ASSERT_TRUE(link_->connection.get().connected);
        gateway_.on("GET", "/ig/status", c.reply);
        std::optional<IGConnection> returned;
        link_->refresh([&](const IGConnection& now) { returned = now; });
        pump();
        EXPECT_EQ(link_->lastError.get(), c.error);
        EXPECT_TRUE(link_->connection.get().connected);
        EXPECT_TRUE(link_->hasLoadedStatus.get());
        ASSERT_TRUE(returned);
        EXPECT_EQ(*returned, link_->connection.get());
    }
    // Every operation says the same of a service without Instagram.
    gateway_.on("GET", "/ig/history", Reply::json(json::object(), 503));
    std::optional<IGLinkError> error;
    link_->history(false, [&](const InstagramLink::Reply& r) { error = r.error; });
    pump();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), IGLinkError::Kind::notConfigured);
}

TEST_F(InstagramLinkTest, WithoutAUsableAccountNothingIsSent) {
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::string email;
    };
    const std::vector<Case> cases = {
        {"no token", std::nullopt, kEmail},
        {"empty token", std::string(), kEmail},
        {"line break in the e-mail", std::string(kToken), "coach@example.com\r\nX-Injected: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.email, c.token);
        makeLink();
        link_->refresh();
        link_->connect();
        std::optional<IGLinkError> error;
        link_->history(true, [&](const InstagramLink::Reply& r) { error = r.error; });
        pump();
        EXPECT_EQ(link_->lastError.get(), std::string(IGLinkError::kNotSignedInText));
        EXPECT_FALSE(link_->busy.get());
        EXPECT_FALSE(link_->progress.get());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), IGLinkError::Kind::notSignedIn);
    }
    AccountCredential::installSource(nullptr);
    link_->refresh();
    pump();
    EXPECT_EQ(gateway_.requestCount(), 0u);
    EXPECT_TRUE(browser_.opened().empty());
}

TEST_F(InstagramLinkTest, ALinkedButUnreadyAccountIsPolledEveryTwoSecondsUntilFiveMinutesOfSteadyTimeHavePassed) {
    answerStatus(status(true));  // linked, but without the messaging scope or the subscription
    gateway_.on("GET", "/ig/start", Reply::json({{"url", "https://www.instagram.com/oauth/authorize?x=1"}}));
    link_->connect();
    EXPECT_TRUE(link_->busy.get());
    EXPECT_EQ(link_->progress.get(), std::string(InstagramLink::kOpeningText));
    link_->connect();  // while busy: nothing more
    pump();
    EXPECT_EQ(sent("/ig/start"), 1u);
    EXPECT_EQ(browser_.opened(), std::vector<std::string>{"https://www.instagram.com/oauth/authorize?x=1"});
    EXPECT_EQ(link_->progress.get(), std::string(InstagramLink::kWaitingText));

    advance(1.9);
    EXPECT_EQ(sent("/ig/status"), 0u);
    advance(0.1);
    EXPECT_EQ(sent("/ig/status"), 1u);
    // The wall clock jumping back a day moves no deadline.
    clock_.set(clock_.now() - 86'400);
    for (int i = 0; i < 148; ++i) advance(2);
    EXPECT_EQ(sent("/ig/status"), 149u);
    EXPECT_TRUE(link_->busy.get());
    EXPECT_FALSE(link_->lastError.get());
    advance(2);
    EXPECT_EQ(sent("/ig/status"), 150u);
    EXPECT_FALSE(link_->busy.get());
    EXPECT_FALSE(link_->progress.get());
    EXPECT_EQ(link_->lastError.get(), std::string(IGLinkError::kTimedOutText));
    EXPECT_EQ(announced_, 0);
    advance(10);
    EXPECT_EQ(sent("/ig/status"), 150u);
}

TEST_F(InstagramLinkTest, AReadyAccountEndsTheLoginAndIsAnnouncedOnce) {
    int reads = 0;
    gateway_.on("GET", "/ig/status", [&](const GatewayRequest&) { return Reply::json(status(true, ++reads >= 3)); });
    gateway_.on("GET", "/ig/start", Reply::json({{"url", "https://www.instagram.com/oauth/x"}}));
    link_->connect();
    pump();
    advance(2);
    advance(2);
    EXPECT_TRUE(link_->busy.get());
    EXPECT_EQ(announced_, 0);
    advance(2);
    EXPECT_FALSE(link_->busy.get());
    EXPECT_FALSE(link_->progress.get());
    EXPECT_FALSE(link_->lastError.get());
    EXPECT_TRUE(link_->ready());
    EXPECT_EQ(announced_, 1);
    advance(30);
    EXPECT_EQ(sent("/ig/status"), 3u);
    EXPECT_EQ(announced_, 1);
}

TEST_F(InstagramLinkTest, OnlyAnHttpsLoginLinkIsOpened) {
    struct Case {
        const char* name;
        json url;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"https", "https://www.instagram.com/oauth/x", true},
        {"a number", 12, false},
        {"a file", "file:///etc/passwd", false},
        {"the program's own scheme", "tavik-native://x", false},
        {"plain http", "http://www.instagram.com/oauth/x", false},
        {"not an address", "https://", false},
        {"missing", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto openedBefore = browser_.opened().size();
        makeLink();
        json reply = {{"ok", true}};
        if (!c.url.is_null()) reply["url"] = c.url;
        gateway_.on("GET", "/ig/start", Reply::json(reply));
        link_->connect();
        pump();
        EXPECT_EQ(browser_.opened().size() - openedBefore, c.opens ? 1u : 0u);
        EXPECT_EQ(link_->busy.get(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(link_->lastError.get(), std::string(InstagramLink::kNoLoginLinkText));
            EXPECT_FALSE(link_->progress.get());
        }
    }
}

TEST_F(InstagramLinkTest, CancellingMidPollDiscardsTheLateReply) {
    std::latch release(1);
    gateway_.on("GET", "/ig/status", [&](const GatewayRequest&) {
        release.wait();
        return Reply::json(status(true, true));
    });
    gateway_.on("GET", "/ig/start", Reply::json({{"url", "https://www.instagram.com/oauth/x"}}));
    link_->connect();
    pump();
    scheduler_.advance(2);  // the first poll goes out and waits at the server
    ASSERT_TRUE(gateway_.waitForRequests(2, 20s));
    const auto revision = link_->statusRevision.get();
    link_->cancel();
    EXPECT_EQ(link_->statusRevision.get(), revision + 1);
    EXPECT_FALSE(link_->busy.get());
    EXPECT_FALSE(link_->progress.get());
    release.count_down();
    pump();
    EXPECT_FALSE(link_->hasLoadedStatus.get());
    EXPECT_FALSE(link_->connection.get().connected);
    EXPECT_EQ(announced_, 0);
    advance(10);
    EXPECT_EQ(sent("/ig/status"), 1u);
}

TEST_F(InstagramLinkTest, AStatusReadThatOutlivesAnAccountSwitchChangesNothing) {
    std::latch release(1);
    gateway_.on("GET", "/ig/status", [&](const GatewayRequest&) {
        release.wait();
        return Reply::json(status(true, true));
    });
    link_->refresh();
    ASSERT_TRUE(gateway_.waitForRequests(1, 20s));
    signIn("partner@example.com");
    release.count_down();
    pump();
    EXPECT_FALSE(link_->hasLoadedStatus.get());
    EXPECT_EQ(link_->connection.get(), IGConnection{});
    EXPECT_FALSE(link_->lastError.get());
}

TEST_F(InstagramLinkTest, DisconnectClearsTheStatusOnlyWhenTheServiceSaysSo) {
    answerStatus(json{{"ok", true}, {"connected", true}, {"configured", false}, {"username", "coach.ana"}});
    link_->refresh();
    pump();
    const auto linked = link_->connection.get();

    gateway_.on("POST", "/ig/disconnect", Reply::json({{"ok", true}, {"connected", true}}));
    link_->disconnect();
    EXPECT_TRUE(link_->busy.get());
    link_->refresh();  // no status read while a disconnect is in flight
    pump();
    EXPECT_EQ(sent("/ig/status"), 1u);
    EXPECT_EQ(link_->lastError.get(), std::string(InstagramLink::kDisconnectFailedText));
    EXPECT_EQ(link_->connection.get(), linked);
    EXPECT_EQ(announced_, 0);

    gateway_.on("POST", "/ig/disconnect", Reply::json({{"ok", true}, {"connected", false}}));
    link_->disconnect();
    pump();
    IGConnection cleared;
    cleared.configured = false;
    EXPECT_EQ(link_->connection.get(), cleared);
    EXPECT_FALSE(link_->lastError.get());
    EXPECT_FALSE(link_->busy.get());
    EXPECT_FALSE(link_->connectedNow());
    EXPECT_EQ(announced_, 1);
}

TEST_F(InstagramLinkTest, ObserversHearOnlyARealChangeOfStatus) {
    int heard = 0;
    auto sub = link_->connection.observe([&](const IGConnection&) { ++heard; });
    auto reply = status(true);
    answerStatus(reply);
    link_->refresh();
    pump();
    reply["unknownKey"] = "ignored";
    answerStatus(reply);
    link_->refresh();
    pump();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(link_->connectedNow());
}

// ---- the owner's face ----

class InstagramOwnerFaceTest : public InstagramLinkTest {
protected:
    void SetUp() override {
        InstagramLinkTest::SetUp();
        ImageDecoding::install([](std::string_view bytes) { return bytes.substr(0, 4) == "\x89PNG"; });
        AvatarFile::setAddressCheck(loopbackPlaysPublicHost(pictures_.port()));
        std::string png("\x89PNG\r\n\x1a\n", 8);
        png.resize(2048, 'p');
        pictures_.on("GET", "/face.png", Reply::text(png, 200, "image/png"));
        answerStatus(json{{"ok", true}, {"connected", true}, {"avatar", pictures_.baseUrl() + "/face.png"}});
    }
    void TearDown() override {
        AvatarFile::setAddressCheck(nullptr);
        ImageDecoding::install(nullptr);
        InstagramLinkTest::TearDown();
    }
    void owner(const std::string& id, const std::string& avatar = "") {
        sql("INSERT INTO team(id, name, email, role, active, updated_at, avatar_path) VALUES('" + id +
            "', 'Ana', 'coach@example.com', 'owner', 1, 0, " + (avatar.empty() ? "NULL" : "'" + avatar + "'") + ")");
    }
    std::string teamChanges() { return one("SELECT COUNT(*) FROM changes WHERE tbl = 'team'"); }

    TestGateway pictures_{TestGateway::Mode::tls};
};

TEST_F(InstagramOwnerFaceTest, TheOwnersFirstStatusBringsTheirFaceOnce) {
    owner("team_owner");
    link_->refresh();
    pump();
    link_->refresh();
    pump();
    EXPECT_EQ(pictures_.requests("/face.png").size(), 1u);
    EXPECT_EQ(one("SELECT avatar_path FROM team WHERE id = 'team_owner'"), "avatars/team_owner.jpg");
    EXPECT_EQ(one("SELECT updated_at FROM team WHERE id = 'team_owner'"), "1700000000.0");
    EXPECT_EQ(teamChanges(), "1");
    EXPECT_EQ(team_->members().at(0).avatarPath, "avatars/team_owner.jpg");
    EXPECT_EQ(inboxReloads_, 1);
}

TEST_F(InstagramOwnerFaceTest, AnExistingFaceStaysAndANonOwnerNeverTouchesTheRoster) {
    owner("team_owner", "avatars/mine.jpg");
    link_->refresh();
    pump();
    EXPECT_EQ(one("SELECT avatar_path FROM team WHERE id = 'team_owner'"), "avatars/mine.jpg");

    sql("UPDATE team SET avatar_path = NULL");
    team_ = std::make_unique<TeamStore>(*db_, clock_);
    makeLink();
    signIn(kEmail, std::string(kToken), std::string("t1"));
    link_->refresh();
    pump();
    EXPECT_TRUE(link_->connection.get().connected);
    EXPECT_TRUE(team_->members().empty());  // never even loaded
    EXPECT_EQ(pictures_.requestCount(), 0u);
    EXPECT_EQ(teamChanges(), "0");
}

TEST_F(InstagramOwnerFaceTest, AMemberIdThatNamesAnotherFolderWritesNothing) {
    owner("../x");
    link_->refresh();
    pump();
    EXPECT_EQ(teamChanges(), "0");
    EXPECT_EQ(one("SELECT IFNULL(avatar_path, '') FROM team"), "");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_->path()))
        EXPECT_NE(entry.path().filename(), "x.jpg") << entry.path();
}

}  // namespace
}  // namespace tavik::test
