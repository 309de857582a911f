#include "core/net/http_client.h"
#include "support/test_gateway_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using tavik::HttpClient;
using tavik::HttpRequest;
using tavik::UrlError;
using tavik::UrlErrorCode;
using tavik::test::Reply;
using tavik::test::SilentListener;
using tavik::test::StreamEnd;
using tavik::test::StreamPiece;
using tavik::test::TestGateway;

namespace {

HttpRequest post(const std::string& url, std::string body = "{}") {
    HttpRequest r;
    r.method = "POST";
    r.url = url;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    // Roomy: loading the system's authorities under the sanitizers on a busy
    // machine takes seconds. Tests about waiting set their own.
    r.connectTimeout = 10s;
    r.idleTimeout = 10s;
    return r;
}

UrlErrorCode failureOf(const HttpRequest& r) {
    try {
        HttpClient::send(r);
    } catch (const UrlError& e) {
        EXPECT_EQ(e.domain(), UrlError::kDomain);
        EXPECT_FALSE(e.message().empty());
        return e.urlCode();
    }
    ADD_FAILURE() << "no error for " << r.url;
    return UrlErrorCode::unknown;
}

template <typename F>
std::chrono::milliseconds timed(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

class HttpClientTest : public tavik::test::LoopbackGatewayTest {};

class HttpClientTlsTest : public tavik::test::LoopbackGatewayTest {
protected:
    TestGateway::Mode mode() const override { return TestGateway::Mode::tls; }
};

}  // namespace

TEST_F(HttpClientTest, PostsHeadersAndBodyAndReturnsAnyStatusAsAnAnswer) {
    gw().on("/echo", Reply::json({{"ok", true}}, 201).header("X-Tavik-Tier", "pro"));
    auto r = post(gw().baseUrl() + "/echo", R"({"a":1})");
    r.headers.emplace_back("Authorization", "Bearer abc");
    auto answer = HttpClient::send(r);
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, R"({"ok":true})");
    EXPECT_EQ(answer.header("x-tavik-tier").value_or(""), "pro");
    EXPECT_EQ(answer.header("X-TAVIK-TIER").value_or(""), "pro");

    auto seen = gw().requests("/echo");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].json["a"], 1);
    EXPECT_EQ(seen[0].header("authorization").value_or(""), "Bearer abc");
    EXPECT_EQ(seen[0].header("content-type").value_or(""), "application/json");

    // Unscripted paths and an empty POST body still reach the server.
    auto missing = HttpClient::send(post(gw().baseUrl() + "/nowhere", ""));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(gw().requests("/nowhere").at(0).header("content-length").value_or(""), "0");
}

TEST_F(HttpClientTest, HeaderWithLineBreakIsRefusedBeforeSending) {
    auto r = post(gw().baseUrl() + "/x");
    r.headers.emplace_back("X-Note", "a\r\nX-Injected: 1");
    EXPECT_EQ(failureOf(r), UrlErrorCode::badURL);
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(HttpClientTest, StreamDeliversBytesAsTheyArrive) {
    gw().on("/stream", Reply::stream({{0ms, "first\n"}, {500ms, "second\n"}}).header("X-Tavik-Cites", "%5B%5D"));
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> pieces;
    long headStatus = 0;
    std::string cites;
    auto head = HttpClient::stream(
        post(gw().baseUrl() + "/stream"),
        [&](const tavik::HttpResponse& h) {
            headStatus = h.status;
            cites = h.header("x-tavik-cites").value_or("");
        },
        [&](std::string_view bytes) {
            pieces.emplace_back(std::string(bytes), std::chrono::steady_clock::now());
            return true;
        });
    auto end = std::chrono::steady_clock::now();
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(headStatus, 200);
    EXPECT_EQ(cites, "%5B%5D");
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.front().first, "first\n");
    // The first piece was in hand well before the answer ended.
    EXPECT_GE(end - pieces.front().second, 200ms);
}

TEST_F(HttpClientTest, StopTokenEndsAStreamAtOnceAndTheServerSeesItClose) {
    std::vector<StreamPiece> pieces{{0ms, "hello\n"}};
    for (int i = 0; i < 200; ++i) pieces.push_back({25ms, "tick\n"});
    gw().on("/stream", Reply::stream(pieces));

    std::stop_source stop;
    auto r = post(gw().baseUrl() + "/stream");
    r.stop = stop.get_token();
    std::promise<void> firstBytes;
    std::atomic<bool> once{false};
    auto result = std::async(std::launch::async, [&] {
        try {
            HttpClient::stream(r, {}, [&](std::string_view) {
                if (!once.exchange(true)) firstBytes.set_value();
                return true;
            });
        } catch (const UrlError& e) {
            return e.urlCode();
        }
        return UrlErrorCode::unknown;
    });
    firstBytes.get_future().wait();
    auto took = timed([&] {
        stop.request_stop();
        EXPECT_EQ(result.get(), UrlErrorCode::cancelled);
    });
    EXPECT_LT(took, 1s);
    EXPECT_TRUE(gw().waitForStreamLeftByClient(2s));
}

TEST(HttpClient, StopTokenEndsAWaitForAnAnswerThatNeverComes) {
    SilentListener silent;
    std::stop_source stop;
    auto r = post(silent.baseUrl() + "/x");
    r.idleTimeout = 30s;
    r.stop = stop.get_token();
    auto result = std::async(std::launch::async, [&] { return failureOf(r); });
    std::this_thread::sleep_for(100ms);
    auto took = timed([&] {
        stop.request_stop();
        EXPECT_EQ(result.get(), UrlErrorCode::cancelled);
    });
    EXPECT_LT(took, 1s);

    // A token stopped before the call sends nothing at all.
    EXPECT_EQ(failureOf(r), UrlErrorCode::cancelled);
}

TEST_F(HttpClientTest, BadServersGiveAClearErrorWithinTheirLimits) {
    gw().on("/truncated", [] {
        Reply r = Reply::text("only part of it");
        r.declaredLength = 1000;
        return r;
    }());
    gw().on("/huge", [] {
        Reply r = Reply::text("");
        r.fillerBytes = 100u * 1024u * 1024u;
        return r;
    }());
    std::vector<StreamPiece> endless;
    for (int i = 0; i < 64; ++i) endless.push_back({0ms, std::string(64 * 1024, 'y')});
    gw().on("/endless", Reply::stream(endless));
    gw().on("/cutstream", Reply::stream({{0ms, "data: x\n"}}, StreamEnd::drop));
    gw().on("/stall", Reply::stream({{0ms, "data: x\n"}}, StreamEnd::hold));
    SilentListener silent;
    TestGateway wrongName(TestGateway::Mode::tlsWrongName);
    int closedPort = [] {
        SilentListener gone;
        return gone.port();
    }();

    struct Case {
        const char* name;
        std::string url;
        UrlErrorCode expected;
    };
    const std::vector<Case> cases{
        {"truncated body", gw().baseUrl() + "/truncated", UrlErrorCode::networkConnectionLost},
        {"100 MB body over the limit", gw().baseUrl() + "/huge", UrlErrorCode::dataLengthExceedsMaximum},
        {"chunked body over the limit", gw().baseUrl() + "/endless", UrlErrorCode::dataLengthExceedsMaximum},
        {"stream cut before its end", gw().baseUrl() + "/cutstream", UrlErrorCode::networkConnectionLost},
        {"stream that stalls", gw().baseUrl() + "/stall", UrlErrorCode::timedOut},
        {"accepts and never answers", silent.baseUrl() + "/x", UrlErrorCode::timedOut},
        {"certificate for another name", wrongName.baseUrl() + "/x", UrlErrorCode::serverCertificateUntrusted},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(closedPort) + "/x",
         UrlErrorCode::cannotConnectToHost},
        {"not http", "ftp://127.0.0.1/x", UrlErrorCode::unsupportedURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = post(c.url);
        // Short where the wait itself is the point, roomy elsewhere so a busy
        // machine does not turn a slow answer into a timeout.
        r.idleTimeout = c.expected == UrlErrorCode::timedOut ? 400ms : 5s;
        r.maxResponseBytes = 1024 * 1024;
        UrlErrorCode got{};
        auto took = timed([&] { got = failureOf(r); });
        EXPECT_EQ(got, c.expected);
        EXPECT_LT(took, r.idleTimeout + 1500ms);
    }
    EXPECT_TRUE(wrongName.requests().empty());
}

TEST_F(HttpClientTest, TotalTimeoutLimitsASlowAnswer) {
    std::vector<StreamPiece> trickle;
    for (int i = 0; i < 100; ++i) trickle.push_back({50ms, "."});
    gw().on("/trickle", Reply::stream(trickle));
    auto r = post(gw().baseUrl() + "/trickle");
    r.totalTimeout = 300ms;
    auto took = timed([&] { EXPECT_EQ(failureOf(r), UrlErrorCode::timedOut); });
    EXPECT_LT(took, 1500ms);
}

TEST_F(HttpClientTlsTest, TlsIsVerifiedAgainstTheTrustedAuthority) {
    gw().on("/hello", Reply::json({{"ok", true}}));
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(HttpClient::send(post(gw().baseUrlFor(host) + "/hello")).status, 200);
    }
    // Without the test authority the same server is not trusted.
    auto r = post(gw().baseUrl() + "/hello");
    r.caBundlePath = "";
    EXPECT_EQ(failureOf(r), UrlErrorCode::serverCertificateUntrusted);
    EXPECT_EQ(gw().requests().size(), 2u);
}

TEST(HttpClient, AddressCheckRefusesConnectionsAndRedirects) {
    TestGateway target;
    target.on("GET", "/inside", Reply::text("secret"));
    TestGateway front;
    front.on("GET", "/hop", Reply::text("", 302).header("Location", target.baseUrl() + "/inside"));
    front.on("GET", "/file", Reply::text("", 302).header("Location", "file:///etc/passwd"));

    auto portOf = [](const sockaddr* sa) {
        return sa->sa_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in*>(sa)->sin_port) : 0;
    };
    HttpRequest r;
    r.url = front.baseUrl() + "/hop";
    r.followRedirects = true;
    r.idleTimeout = 10s;
    int frontPort = front.port();
    r.allowAddress = [&](const sockaddr* sa, socklen_t) { return portOf(sa) == frontPort; };
    EXPECT_EQ(failureOf(r), UrlErrorCode::addressNotAllowed);
    EXPECT_TRUE(target.requests().empty());

    r.allowAddress = [](const sockaddr*, socklen_t) { return false; };
    EXPECT_EQ(failureOf(r), UrlErrorCode::addressNotAllowed);

    // With every address allowed the redirect is followed, but only to http(s).
    r.allowAddress = [](const sockaddr*, socklen_t) { return true; };
    EXPECT_EQ(HttpClient::send(r).body, "secret");
    r.url = front.baseUrl() + "/file";
    EXPECT_EQ(failureOf(r), UrlErrorCode::unsupportedURL);

    // From https, a redirect down to plain http is not followed.
    TestGateway secureFront(TestGateway::Mode::tls);
    secureFront.on("GET", "/down", Reply::text("", 302).header("Location", target.baseUrl() + "/inside"));
    r.url = secureFront.baseUrl() + "/down";
    const auto reached = target.requests().size();
    EXPECT_EQ(failureOf(r), UrlErrorCode::unsupportedURL);
    EXPECT_EQ(target.requests().size(), reached);
}
