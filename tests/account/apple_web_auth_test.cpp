// Web Sign in with Apple against the loopback gateway: the verifier and its
// challenge, the browser part (the recording opener, the wait's Cancel, the
// callback link), the collect rounds in virtual time, and what is never opened.
#include "account_fixture.h"

#include "core/account/account_post.h"
#include "core/account/apple_web_auth.h"
#include "core/platform/url_opener_fake.h"
#include "core/util/error.h"

#include <future>
#include <thread>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

// The program's wait, as the test presses it.
class RecordingWait final : public AppleBrowserWait {
public:
    explicit RecordingWait(std::function<void()>* cancel, int* closed) : cancel_(cancel), closed_(closed) {}
    void show(std::function<void()> cancel) override { *cancel_ = std::move(cancel); }
    void close() override { ++*closed_; }

private:
    std::function<void()>* cancel_;
    int* closed_;
};

class AppleWebAuthTest : public LoopbackGatewayTest {
protected:
    void SetUp() override {
        LoopbackGatewayTest::SetUp();
        Preferences::standard().set(GatewayAddress::kPreferenceKey, gw().baseUrl());
        UrlOpener::use(&opener);
    }
    void TearDown() override {
        AppleWebAuth::installBrowserWait(nullptr);
        UrlOpener::use(nullptr);
        MainThread::drain();
        LoopbackGatewayTest::TearDown();
    }

    void answerStart(json answer) { gw().on("/auth/apple/web/start", Reply::json(answer)); }
    static json goodStart() {
        return {{"ok", true}, {"url", "https://appleid.example.com/auth?x=1"}, {"state", "st-1"}};
    }

    // Runs a sign-in on a worker, plays the main thread until it ends, and
    // lets `whileBrowsing` act once the page was opened.
    json runWith(std::function<void()> whileBrowsing, std::optional<std::string> session = std::nullopt) {
        auto result = std::async(std::launch::async, [&] {
            return AppleWebAuth::run(
                session, [](const std::string& p, const json& b) { return AccountPost::post(p, b); },
                [&](std::chrono::milliseconds wait) { pauses.push_back(wait); });
        });
        bool acted = false;
        while (result.wait_for(2ms) != std::future_status::ready) {
            MainThread::drain();
            if (!acted && !opener.opened().empty() && AppleWebAuth::browsing()) {
                acted = true;
                whileBrowsing();
            }
        }
        MainThread::drain();
        return result.get();
    }
    static std::string failureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const Error& e) {
            return e.domain() + " " + std::to_string(e.code()) + " " + e.message();
        }
        return "no failure";
    }

    FakeUrlOpener opener;
    std::vector<std::chrono::milliseconds> pauses;
};

TEST_F(AppleWebAuthTest, TheChallengeIsTheHexDigestOfTheVerifierSentLater) {
    answerStart(goodStart());
    gw().on("/auth/apple/web/collect", Reply::json({{"ok", true}, {"session", "s-1"}, {"pending", false}}));
    auto answer = runWith([] { EXPECT_TRUE(AppleWebAuth::callbackReceived("tavik-native://apple?done=1")); });
    EXPECT_EQ(answer, json({{"ok", true}, {"session", "s-1"}, {"pending", false}}));
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://appleid.example.com/auth?x=1"});

    auto start = gw().requests("/auth/apple/web/start").at(0).json;
    auto collect = gw().requests("/auth/apple/web/collect").at(0).json;
    ASSERT_EQ(start.size(), 1u) << "no session: only the challenge";
    const auto verifier = collect.at("verifier").get<std::string>();
    EXPECT_EQ(collect.at("state"), "st-1");
    EXPECT_EQ(verifier.size(), 43u);
    EXPECT_EQ(verifier.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    const auto challenge = start.at("challenge").get<std::string>();
    EXPECT_EQ(challenge, AppleWebAuth::challenge(verifier));
    EXPECT_EQ(challenge.size(), 64u);
    // The known digest of a known text, so the hex form is the one compared.
    EXPECT_EQ(AppleWebAuth::challenge("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(start.dump().find(verifier), std::string::npos);
    EXPECT_NE(AppleWebAuth::randomVerifier(), AppleWebAuth::randomVerifier());
    EXPECT_FALSE(AppleWebAuth::callbackReceived("tavik-native://late")) << "nothing waits any more";
}

TEST_F(AppleWebAuthTest, SixPendingCollectsEndTheRun) {
    answerStart(goodStart());
    gw().on("/auth/apple/web/collect", Reply::json({{"pending", true}}));
    auto failure = failureOf([&] { runWith([] { AppleWebAuth::callbackReceived("tavik-native://x"); }, "s-9"); });
    EXPECT_EQ(failure, "tavik.apple 1 Apple didn’t answer. Try again.");
    EXPECT_EQ(gw().requests("/auth/apple/web/collect").size(), 6u);
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(6, 400ms));
    EXPECT_EQ(gw().requests("/auth/apple/web/start").at(0).json.value("session", ""), "s-9");
}

TEST_F(AppleWebAuthTest, CancelInTheWaitSendsNoCollect) {
    std::function<void()> cancel;
    int closed = 0;
    AppleWebAuth::installBrowserWait([&] { return std::make_unique<RecordingWait>(&cancel, &closed); });
    answerStart(goodStart());
    auto answer = runWith([&] {
        ASSERT_TRUE(cancel);
        cancel();
    });
    EXPECT_EQ(answer, json({{"ok", false}, {"cancelled", true}}));
    EXPECT_TRUE(gw().requests("/auth/apple/web/collect").empty());
    EXPECT_EQ(closed, 1);
}

TEST_F(AppleWebAuthTest, UnusableStartsOpenNothing) {
    struct Case {
        json answer;
        std::string failure;
    };
    const std::string unavailable = "tavik.apple 1 Apple sign-in is not available right now.";
    auto with = [](const char* key, json value) {
        auto a = goodStart();
        a[key] = std::move(value);
        return a;
    };
    auto fileUrl = with("url", "file:///etc/passwd");
    fileUrl["error"] = "Try the app.";
    const std::vector<Case> cases{
        {fileUrl, "tavik.apple 1 Try the app."},
        {with("url", "file:///etc/passwd"), unavailable},
        {with("url", "x-handler://run?cmd=1"), unavailable},
        {with("url", "http://appleid.example.com/auth"), unavailable},
        {with("url", "not a url"), unavailable},
        {with("ok", "true"), unavailable},
        {with("state", nullptr), unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        answerStart(c.answer);
        EXPECT_EQ(failureOf([&] { runWith([] {}); }), c.failure);
    }
    EXPECT_TRUE(opener.opened().empty());
    EXPECT_TRUE(gw().requests("/auth/apple/web/collect").empty());
}

TEST_F(AppleWebAuthTest, APageThatCannotOpenAndAFailingCollect) {
    answerStart(goodStart());
    opener.setAccepts(false);
    EXPECT_EQ(failureOf([&] { runWith([] {}); }), "tavik.apple 1 Apple sign-in could not open.");

    opener.setAccepts(true);
    gw().on("/auth/apple/web/collect", Reply::json({{"error", "gone"}}, 410));
    EXPECT_EQ(failureOf([&] { runWith([] { AppleWebAuth::cancelBrowse(); }); }), "no failure")
        << "a cancel ends the run before any collect";
    EXPECT_EQ(failureOf([&] { runWith([] { AppleWebAuth::callbackReceived("TAVIK-NATIVE://x"); }); }),
              "tavik.account 410 gone");
    EXPECT_EQ(gw().requests("/auth/apple/web/collect").size(), 1u);
}

}  // namespace
}  // namespace tavik::test
