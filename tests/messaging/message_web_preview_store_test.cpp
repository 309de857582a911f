#include "core/messaging/message_web_preview_store.h"
#include "core/util/clock.h"
#include "web_preview_fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;
using Preview = MessageWebPreviewStore::Preview;

// Holds page requests until the test lets them go, and counts how many the
// server holds at once.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    int passes = 0, inside = 0, most = 0;
    bool open = false;
    std::vector<std::string> arrived;

    Reply enter(const GatewayRequest& r) {
        std::unique_lock lock(m);
        arrived.push_back(r.target);
        most = std::max(most, ++inside);
        cv.wait_for(lock, 10s, [&] { return open || passes > 0; });
        if (passes > 0) --passes;
        --inside;
        return Reply::text("<title>" + r.target + "</title>", 200, "text/html");
    }
    void letOneGo() {
        std::lock_guard lock(m);
        ++passes;
        cv.notify_all();
    }
    void openUp() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

// Answers gathered from the fetch threads.
struct Answers {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Preview> got;

    MessageWebPreviewStore::Done sink() {
        return [this](const Preview& p) {
            std::lock_guard lock(m);
            got.push_back(p);
            cv.notify_all();
        };
    }
    bool waitFor(std::size_t n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 10s, [&] { return got.size() >= n; });
    }
};

class MessageWebPreviewStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pages name their title and picture plainly; pictures are bytes starting "PIC".
        MessageWebHooks::installPageParser([](std::string_view html, const std::string&) {
            LinkPreviewMeta meta;
            auto between = [&](std::string_view open, std::string_view close) {
                auto b = html.find(open);
                if (b == std::string_view::npos) return std::string();
                b += open.size();
                return std::string(html.substr(b, html.find(close, b) - b));
            };
            meta.title = between("<title>", "</title>");
            meta.imageURL = between("data-image=\"", "\"");
            return meta;
        });
        MessageWebHooks::installThumbnailer([](std::string_view bytes, int) -> std::shared_ptr<const WebPreviewImage> {
            if (!bytes.starts_with("PIC")) return nullptr;
            auto image = std::make_shared<WebPreviewImage>();
            image->width = image->height = 1;
            image->pixels = {0xff000000u};
            return image;
        });
        MessageWebPreviewStore::Options o;
        o.clock = &clock_;
        o.fetch = [options = s_.options()](const std::string& url) {
            return MessageWebPreviewStore::fetch(url, options);
        };
        store_ = std::make_unique<MessageWebPreviewStore>(std::move(o));
        s_.pub.on("GET", "/page", [](const GatewayRequest& r) {
            return Reply::text("<title>" + r.target + "</title>", 200, "text/html");
        });
    }
    void TearDown() override {
        gate_.openUp();
        MessageWebHooks::installPageParser(nullptr);
        MessageWebHooks::installThumbnailer(nullptr);
    }
    Preview ask(const std::string& url, const std::string& scope = "ana@example.com") {
        Answers a;
        store_->metadata(url, scope, a.sink());
        EXPECT_TRUE(a.waitFor(1));
        return a.got.empty() ? nullptr : a.got[0];
    }

    WebPreviewServers s_;
    ManualClock clock_;
    Gate gate_;
    std::unique_ptr<MessageWebPreviewStore> store_;
};

TEST_F(MessageWebPreviewStoreTest, SimultaneousRequestsShareOneFetchAndScopesAreApart) {
    s_.pub.on("GET", "/held", [this](const GatewayRequest& r) { return gate_.enter(r); });
    Answers a;
    for (int i = 0; i < 5; ++i) store_->metadata(s_.at("/held"), "ana@example.com", a.sink());
    ASSERT_TRUE(s_.pub.waitForRequests(1, 5s));
    gate_.openUp();
    ASSERT_TRUE(a.waitFor(5));
    for (const auto& p : a.got) EXPECT_EQ(p->title, "/held");
    EXPECT_EQ(s_.pub.requests("/held").size(), 1u);

    EXPECT_EQ(ask(s_.at("/held"))->title, "/held");
    EXPECT_EQ(s_.pub.requests("/held").size(), 1u);
    ask(s_.at("/held"), "ben@example.com");
    EXPECT_EQ(s_.pub.requests("/held").size(), 2u);
    EXPECT_EQ(store_->cachedCount(), 2u);
}

TEST_F(MessageWebPreviewStoreTest, AtMostThreeFetchesRunAndTheOthersStartInArrivalOrder) {
    s_.pub.on("GET", "/held", [this](const GatewayRequest& r) { return gate_.enter(r); });
    Answers a;
    for (int i = 0; i < 10; ++i) store_->metadata(s_.at("/held?n=" + std::to_string(i)), "", a.sink());
    ASSERT_TRUE(s_.pub.waitForRequests(3, 5s));
    for (std::size_t next = 4; next <= 10; ++next) {
        gate_.letOneGo();
        ASSERT_TRUE(s_.pub.waitForRequests(next, 5s));
    }
    gate_.openUp();
    ASSERT_TRUE(a.waitFor(10));
    std::lock_guard lock(gate_.m);
    EXPECT_LE(gate_.most, 3);
    ASSERT_EQ(gate_.arrived.size(), 10u);
    for (int i = 3; i < 10; ++i) EXPECT_EQ(gate_.arrived[i], "/held?n=" + std::to_string(i));
}

TEST_F(MessageWebPreviewStoreTest, EntriesLiveSixHundredSecondsAndTheEarliestGoesAtNinetySix) {
    ask(s_.at("/page?n=0"));
    clock_.advance(599);
    ask(s_.at("/page?n=0"));
    EXPECT_EQ(s_.pub.requests("/page").size(), 1u);
    clock_.advance(1);
    ask(s_.at("/page?n=0"));
    EXPECT_EQ(s_.pub.requests("/page").size(), 2u);

    for (int i = 1; i < 96; ++i) {
        clock_.advance(1);
        ask(s_.at("/page?n=" + std::to_string(i)));
    }
    EXPECT_EQ(store_->cachedCount(), 96u);
    ask(s_.at("/page?n=96"));
    EXPECT_EQ(store_->cachedCount(), 96u);
    s_.pub.clearLog();
    ask(s_.at("/page?n=1"));  // still there
    EXPECT_EQ(s_.pub.requestCount(), 0u);
    ask(s_.at("/page?n=0"));  // the earliest went
    EXPECT_EQ(s_.pub.requestCount(), 1u);
}

TEST_F(MessageWebPreviewStoreTest, ProvisionalValuesAreFetchedAgainAndAFailedRefreshKeepsItsPicture) {
    auto missing = ask(s_.at("/missing"));
    EXPECT_TRUE(missing->shouldRetry);
    EXPECT_TRUE(missing->title.empty());
    ask(s_.at("/missing"));
    EXPECT_EQ(s_.pub.requests("/missing").size(), 2u);
    EXPECT_EQ(store_->cachedCount(), 0u);

    // A named picture that cannot be had: title kept, no picture, provisional.
    s_.pub.on("GET", "/art",
              Reply::text("<title>Art</title><i data-image=\"" + s_.at("/gone.png") + "\">", 200, "text/html"));
    auto noPicture = ask(s_.at("/art"));
    EXPECT_EQ(noPicture->title, "Art");
    EXPECT_FALSE(noPicture->image);
    EXPECT_TRUE(noPicture->shouldRetry);

    s_.pub.on("GET", "/gone.png", Reply::text("PIC-bytes", 200, "image/png"));
    auto withPicture = ask(s_.at("/art"));
    ASSERT_TRUE(withPicture->image);
    EXPECT_FALSE(withPicture->shouldRetry);

    clock_.advance(600);
    s_.pub.on("GET", "/art", Reply::text("down", 503, "text/html"));
    auto stale = ask(s_.at("/art"));
    EXPECT_EQ(stale, withPicture);
}

TEST_F(MessageWebPreviewStoreTest, AVideoShareAddressWhoseReplyFailsIsAProvisionalLoomVideo) {
    // The share host is not the loopback server: its oEmbed request is refused
    // before anything goes out.
    auto video = MessageWebPreviewStore::fetch("https://www.loom.com/share/0123456789abcdef0123456789abcdef", [&] {
        auto o = s_.options();
        o.hosts->allows = [](const std::string&) { return false; };
        return o;
    }());
    EXPECT_EQ(video.title, "Loom video");
    EXPECT_TRUE(video.detail.empty());
    EXPECT_FALSE(video.image);
    EXPECT_TRUE(video.shouldRetry);
}

}  // namespace
}  // namespace tavik::test
