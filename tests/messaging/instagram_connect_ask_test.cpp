#include "core/messaging/instagram_connect_ask.h"
#include "instagram_link_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

class InstagramConnectAskTest : public InstagramLinkFixture {
protected:
    void SetUp() override {
        InstagramLinkFixture::SetUp();
        gateway_.on("GET", "/ig/start", Reply::json({{"url", "https://www.instagram.com/oauth/x"}}));
    }
    void TearDown() override {
        flow_.reset();
        InstagramLinkFixture::TearDown();
    }
    InstagramConnectFlow& makeFlow() {
        InstagramConnectFlow::Options o;
        o.link = link_.get();
        o.db = db_.get();
        o.scheduler = &scheduler_;
        o.done = [this] { ++left_; };
        flow_ = std::make_unique<InstagramConnectFlow>(std::move(o));
        return *flow_;
    }
    std::optional<std::string> asked() { return db_->metaValue(InstagramConnectAsk::kAskedKey); }

    std::unique_ptr<InstagramConnectFlow> flow_;
    int left_ = 0;
};

TEST_F(InstagramConnectAskTest, OnlyAnOwnerWithALoadedUnreadyLinkWhoWasNotAskedIsAsked) {
    struct Case {
        const char* name;
        bool owner;
        std::optional<json> status;  // none: no status loaded yet
        std::optional<std::string> flag;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"owner, not linked, never asked", true, status(false), std::nullopt, true},
        {"a flag other than 1", true, status(false), std::string("true"), true},
        {"an empty flag", true, status(true), std::string(), true},
        {"asked", true, status(false), std::string("1"), false},
        {"before the first status", true, std::nullopt, std::nullopt, false},
        {"ready", true, status(true, true), std::nullopt, false},
        {"not the owner", false, status(false), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(kEmail, std::string(kToken), c.owner ? std::nullopt : std::optional<std::string>("t1"));
        makeLink();
        if (c.status) {
            answerStatus(*c.status);
            link_->refresh();
            pump();
        }
        if (c.flag) db_->setMetaValue(InstagramConnectAsk::kAskedKey, *c.flag);
        EXPECT_EQ(InstagramConnectAsk::shouldAsk(*link_, *db_), c.asks);
        db_->setMetaValue(InstagramConnectAsk::kAskedKey, "0");
    }
}

TEST_F(InstagramConnectAskTest, LeavingFromAnyStateMarksTheOwnerAskedAndOnlyACardConnectingCancels) {
    answerStatus(status(true));
    for (auto leaveIn : {ConnectState::ready, ConnectState::connecting, ConnectState::connected}) {
        SCOPED_TRACE(static_cast<int>(leaveIn));
        db_->setMetaValue(InstagramConnectAsk::kAskedKey, "0");
        makeLink();
        auto& flow = makeFlow();
        if (leaveIn != ConnectState::ready) flow.beginConnection();
        pump();
        if (leaveIn == ConnectState::connected) flow.state = ConnectState::connected;
        const auto revision = link_->statusRevision.get();
        flow.dismiss();
        EXPECT_EQ(asked(), "1");
        EXPECT_EQ(link_->statusRevision.get(), revision + (leaveIn == ConnectState::connecting ? 1 : 0));
        EXPECT_FALSE(link_->busy.get() && leaveIn == ConnectState::connecting);
        EXPECT_FALSE(flow.watching());
    }
    EXPECT_EQ(left_, 3);
    answerStatus(status(false));
    link_->refresh();
    pump();
    EXPECT_FALSE(InstagramConnectAsk::shouldAsk(*link_, *db_));
}

TEST_F(InstagramConnectAskTest, TheWatchFollowsTheLinksAttemptToItsEnd) {
    // Ready on the first poll: connected once the link is no longer busy.
    answerStatus(status(true, true));
    auto& flow = makeFlow();
    flow.beginConnection();
    EXPECT_EQ(flow.state.get(), ConnectState::connecting);
    pump();
    advance(InstagramLink::kPollSeconds);
    EXPECT_FALSE(link_->busy.get());
    advance(InstagramConnectFlow::kWatchSeconds);
    EXPECT_EQ(flow.state.get(), ConnectState::connected);
    EXPECT_FALSE(flow.error.get());

    // The link's own failure is shown as it is.
    makeLink();
    gateway_.on("GET", "/ig/start", Reply::json({{"error", "Instagram is busy."}}, 429));
    auto& failing = makeFlow();
    failing.beginConnection();
    pump();
    advance(InstagramConnectFlow::kWatchSeconds);
    EXPECT_EQ(failing.state.get(), ConnectState::ready);
    EXPECT_EQ(failing.error.get(), "Instagram is busy.");

    // An attempt started elsewhere is joined, not doubled; ended without an
    // error of its own, the card explains that messaging is not ready.
    makeLink();
    gateway_.clearLog();
    gateway_.on("GET", "/ig/start", Reply::json({{"url", "https://www.instagram.com/oauth/x"}}));
    answerStatus(status(true));
    link_->connect();
    auto& joining = makeFlow();
    joining.beginConnection();
    pump();
    EXPECT_EQ(sent("/ig/start"), 1u);
    link_->cancel();  // another screen gave up
    advance(InstagramConnectFlow::kWatchSeconds);
    EXPECT_EQ(joining.state.get(), ConnectState::ready);
    EXPECT_EQ(joining.error.get(), std::string(InstagramConnectFlow::kNotReadyText));
}

TEST_F(InstagramConnectAskTest, AnAccountAlreadyReadyShowsAsConnectedOnAppearance) {
    answerStatus(status(true, true));
    auto& flow = makeFlow();
    flow.appeared();
    pump();
    EXPECT_EQ(flow.state.get(), ConnectState::connected);

    answerStatus(status(true));
    auto& other = makeFlow();
    other.appeared();
    other.disappeared();
    pump();
    EXPECT_EQ(other.state.get(), ConnectState::ready);
}

}  // namespace
}  // namespace tavik::test
