#include "core/messaging/public_preview_request.h"
#include "web_preview_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

std::string html(std::size_t size) {
    std::string page = "<html><title>t</title>";
    page.resize(size, 'x');
    return page;
}

class PublicPreviewRequestTest : public ::testing::Test {
protected:
    std::optional<PublicPreviewBody> page(const std::string& url) {
        return PublicPreviewRequest::read(url, PublicPreviewRequest::kPageCap, false, false, s_.options());
    }
    WebPreviewServers s_;
};

TEST_F(PublicPreviewRequestTest, APublicPageArrivesWithOnlyTheAgentAndAcceptHeaders) {
    s_.pub.on("GET", "/page", Reply::text(html(300), 200, "text/html; charset=utf-8"));
    auto body = page(s_.at("/page"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->bytes, html(300));
    EXPECT_EQ(body->finalUrl, s_.at("/page"));
    auto sent = s_.pub.requests("/page");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].header("User-Agent").value_or(""), "Tavik-LinkPreview/1.0");
    EXPECT_EQ(sent[0].header("Accept").value_or(""), "text/html,application/xhtml+xml");
    EXPECT_FALSE(sent[0].header("Cookie"));
    EXPECT_FALSE(sent[0].header("Authorization"));
}

TEST_F(PublicPreviewRequestTest, UserInfoAndPrivateTargetsSendNothing) {
    s_.pub.on("GET", "/page", Reply::text(html(100), 200, "text/html"));
    s_.priv.on("GET", "/page", Reply::text(html(100), 200, "text/html"));
    const std::string port = std::to_string(s_.pub.port());
    for (const std::string& url :
         {"http://user@127.0.0.1:" + port + "/page", "http://user:secret@127.0.0.1:" + port + "/page",
          "http://:secret@127.0.0.1:" + port + "/page", s_.priv.baseUrl() + "/page",
          s_.pub.baseUrlFor("localhost") + "/page", std::string("ftp://127.0.0.1/page")}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(page(url));
    }
    EXPECT_EQ(s_.pub.requestCount(), 0u);
    EXPECT_EQ(s_.priv.requestCount(), 0u);
}

TEST_F(PublicPreviewRequestTest, RedirectsAreJudgedHopByHop) {
    s_.pub.on("GET", "/to-private", Reply::text("", 302).header("Location", s_.priv.baseUrl() + "/page"));
    s_.pub.on("GET", "/hop", Reply::text("", 301).header("Location", "/page"));
    s_.pub.on("GET", "/page", Reply::text(html(50), 200, "text/html"));
    s_.priv.on("GET", "/page", Reply::text(html(50), 200, "text/html"));

    EXPECT_FALSE(page(s_.at("/to-private")));
    EXPECT_EQ(s_.priv.requestCount(), 0u);

    auto followed = page(s_.at("/hop"));
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->finalUrl, s_.at("/page"));
    EXPECT_EQ(followed->bytes, html(50));
}

TEST_F(PublicPreviewRequestTest, StatusAndTypeDecide) {
    struct Case {
        const char* name;
        int status;
        const char* type;
        bool image, json, taken;
    } cases[] = {
        {"missing page", 404, "text/html", false, false, false},
        {"server error", 500, "text/html", false, false, false},
        {"plain text page", 200, "text/plain", false, false, false},
        {"no type", 200, "", false, false, false},
        {"xhtml", 200, "application/xhtml+xml", false, false, true},
        {"html with charset", 200, "text/html; charset=utf-8", false, false, true},
        {"upper-case html", 200, "TEXT/HTML", false, false, true},
        {"picture", 200, "image/png", true, false, true},
        {"picture in capitals", 200, "IMAGE/JPEG", true, false, true},
        {"picture served as html", 200, "text/html", true, false, false},
        {"json", 200, "application/json", false, true, true},
        {"json as text", 200, "text/json", false, true, false},
        {"both flags: picture rules", 200, "image/gif", true, true, true},
        {"both flags: no json", 200, "application/json", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_.pub.on("GET", "/x", Reply::text("body", c.status, c.type));
        auto got = PublicPreviewRequest::read(s_.at("/x"), 1000, c.image, c.json, s_.options());
        EXPECT_EQ(got.has_value(), c.taken);
        if (got) EXPECT_EQ(got->bytes, "body");
    }
}

TEST_F(PublicPreviewRequestTest, APageStopsAtItsCapWhileAPictureOrJsonAtItsCapIsRefused) {
    s_.pub.on("GET", "/long", Reply::text(html(300 * 1024), 200, "text/html"));
    auto cut = page(s_.at("/long"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->bytes.size(), 262'144u);
    EXPECT_EQ(cut->bytes, html(300 * 1024).substr(0, 262'144));

    struct Case {
        const char* type;
        std::size_t cap;
        bool image, json;
    } kinds[] = {{"image/png", PublicPreviewRequest::kImageCap, true, false},
                 {"application/json", PublicPreviewRequest::kJsonCap, false, true}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        s_.pub.on("GET", "/full", Reply::text(std::string(k.cap, 'a'), 200, k.type));
        s_.pub.on("GET", "/under", Reply::text(std::string(k.cap - 1, 'a'), 200, k.type));
        Reply streamed = Reply::stream({{0ms, std::string(k.cap / 2, 'a')}, {0ms, std::string(k.cap / 2, 'a')}},
                                       StreamEnd::finish, k.type);
        s_.pub.on("GET", "/unannounced", streamed);
        EXPECT_FALSE(PublicPreviewRequest::read(s_.at("/full"), k.cap, k.image, k.json, s_.options()));
        EXPECT_FALSE(PublicPreviewRequest::read(s_.at("/unannounced"), k.cap, k.image, k.json, s_.options()));
        auto under = PublicPreviewRequest::read(s_.at("/under"), k.cap, k.image, k.json, s_.options());
        ASSERT_TRUE(under);
        EXPECT_EQ(under->bytes.size(), k.cap - 1);
    }
}

TEST_F(PublicPreviewRequestTest, AStallingOrTricklingServerGivesNothingOnTheRequestsOwnLimits) {
    s_.pub.on("GET", "/stall", Reply::stream({{0ms, "<html>"}}, StreamEnd::hold, "text/html"));
    std::vector<StreamPiece> trickle;
    for (int i = 0; i < 40; ++i) trickle.push_back({100ms, "<p>"});
    s_.pub.on("GET", "/trickle", Reply::stream(trickle, StreamEnd::finish, "text/html"));

    auto options = s_.options();
    options.limits.idle = 400ms;
    options.limits.whole = 1200ms;
    for (const char* path : {"/stall", "/trickle"}) {
        SCOPED_TRACE(path);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(PublicPreviewRequest::read(s_.at(path), PublicPreviewRequest::kPageCap, false, false, options));
        EXPECT_LT(std::chrono::steady_clock::now() - began, 3800ms);
    }
}

TEST_F(PublicPreviewRequestTest, AStopRequestEndsTheDownload) {
    s_.pub.on("GET", "/stall", Reply::stream({{0ms, "<html>"}}, StreamEnd::hold, "text/html"));
    std::stop_source stop;
    auto options = s_.options();
    options.stop = stop.get_token();
    std::thread stopper([&] {
        s_.pub.waitForRequests(1, 5s);
        stop.request_stop();
    });
    EXPECT_FALSE(PublicPreviewRequest::read(s_.at("/stall"), PublicPreviewRequest::kPageCap, false, false, options));
    stopper.join();
    stop = std::stop_source();
    stop.request_stop();
    options.stop = stop.get_token();
    s_.pub.clearLog();
    EXPECT_FALSE(PublicPreviewRequest::read(s_.at("/stall"), PublicPreviewRequest::kPageCap, false, false, options));
    EXPECT_EQ(s_.pub.requestCount(), 0u);
}

}  // namespace
}  // namespace tavik::test
