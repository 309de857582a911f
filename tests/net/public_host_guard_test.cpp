#include "core/net/public_host_guard.h"
#include "core/net/http_client.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

namespace tavik {
using test::Reply;
using test::TestGateway;

TEST(PublicHostTest, AddressTable) {
    struct Case {
        const char* address;
        bool isPrivate;
    };
    for (auto c : {
             Case{"::1", true},
             Case{"0:0:0:0:0:0:0:1", true},
             Case{"::", true},
             Case{"fd00::1", true},
             Case{"fe80::1%eth0", true},
             Case{"::ffff:10.0.0.1", true},
             Case{"::ffff:a00:1", true},
             Case{"64:ff9b::a00:1", true},
             Case{"ff02::1", true},
             Case{"fec0::1", true},
             Case{"::7f00:1", true},
             Case{"2002:7f00:1::", true},
             Case{"2001:0:4136:e378::1", true},
             Case{"2001:db8::1", false},
             Case{"2606:4700::1111", false},
             Case{"::ffff:8.8.8.8", false},
             Case{"not:an:address::x", true},
             Case{"10.1.2.3", true},
             Case{"192.168.0.10", true},
             Case{"172.16.5.4", true},
             Case{"169.254.169.254", true},
             Case{"0.0.0.0", true},
             Case{"127.0.0.1", true},
             Case{"100.64.0.1", true},
             Case{"192.0.0.8", true},
             Case{"198.18.0.1", true},
             Case{"198.19.255.255", true},
             Case{"224.0.0.1", true},
             Case{"255.255.255.255", true},
             Case{"0177.0.0.1", true},
             Case{"127.1", true},
             Case{"1.2.3.4.5", true},
             Case{"-1.0.0.1", true},
             Case{"172.32.0.1", false},
             Case{"192.0.2.1", false},
             Case{"203.0.113.7", false},
             Case{"100.63.0.1", false},
             Case{"169.253.0.1", false},
             Case{"172.15.0.1", false},
             Case{"198.20.0.1", false},
         }) {
        EXPECT_EQ(PublicHost::isPrivate(c.address), c.isPrivate) << c.address;
    }
}

TEST(PublicHostTest, UrlTable) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (auto c : {
             Case{"http://[::1]/", false},
             Case{"http://[::ffff:a00:1]/", false},
             Case{"https://[64:ff9b::a00:1]/x", false},
             Case{"http://169.254.169.254/latest/meta-data", false},
             Case{"http://0177.0.0.1/", false},
             Case{"http://127.1/", false},
             Case{"http://x.local/", false},
             Case{"http://LOCALHOST:8080/", false},
             Case{"http://metadata.google.internal/", false},
             Case{"http://10.0.0.1/", false},
             Case{"ftp://203.0.113.7/", false},
             Case{"file:///etc/passwd", false},
             Case{"http:///nohost", false},
             Case{"not a url", false},
             Case{"http://172.32.0.1/", true},
             Case{"https://192.0.2.1/a?b", true},
             Case{"HTTP://203.0.113.7:8443/", true},
             Case{"http://[2001:db8::1]/", true},
             Case{"http://no-such-host.invalid/", false},
         }) {
        EXPECT_EQ(PublicHost::allows(c.url), c.allowed) << c.url;
    }
}

class GuardedFetchTest : public ::testing::Test {
protected:
    void SetUp() override { landing.on("GET", "/hit", Reply::text("private data")); }
    // The real guard, except that the first gateway plays a public host.
    HttpRequest request(const std::string& path) {
        HttpRequest r;
        r.url = start.baseUrl() + path;
        r.followRedirects = true;
        r.connectTimeout = std::chrono::seconds(5);
        int publicPort = start.port();
        r.allowAddress = [publicPort](const sockaddr* sa, socklen_t len) {
            if (sa->sa_family == AF_INET && ntohs(reinterpret_cast<const sockaddr_in*>(sa)->sin_port) == publicPort) {
                return true;
            }
            return PublicHost::allowsAddress(sa, len);
        };
        return r;
    }
    void expectRefused(const HttpRequest& r, UrlErrorCode code) {
        try {
            HttpClient::send(r);
            ADD_FAILURE() << "the fetch went through";
        } catch (const UrlError& e) {
            EXPECT_EQ(e.urlCode(), code) << e.message();
        }
    }
    TestGateway start;
    TestGateway landing;
};

TEST_F(GuardedFetchTest, RedirectToAPrivateAddressIsNotFollowed) {
    start.on("GET", "/go", Reply::text("", 302).header("Location", landing.baseUrl() + "/hit"));
    start.on("GET", "/meta", Reply::text("", 301).header("Location", "http://169.254.169.254/latest/meta-data"));
    start.on("GET", "/file", Reply::text("", 302).header("Location", "file:///etc/passwd"));
    start.on("GET", "/ok", Reply::text("public page"));

    EXPECT_EQ(HttpClient::send(request("/ok")).body, "public page");
    expectRefused(request("/go"), UrlErrorCode::addressNotAllowed);
    expectRefused(request("/meta"), UrlErrorCode::addressNotAllowed);
    EXPECT_THROW(HttpClient::send(request("/file")), UrlError);
    EXPECT_EQ(start.requests("/go").size(), 1u);
    EXPECT_EQ(landing.requestCount(), 0u);
}

TEST_F(GuardedFetchTest, NamesAreJudgedByTheAddressActuallyConnected) {
    // "localhost" is refused by name in `allows`; at connection time what counts
    // is the address the resolver gave this very connection.
    HttpRequest r;
    r.url = landing.baseUrlFor("localhost") + "/hit";
    PublicHost::guard(r);
    expectRefused(r, UrlErrorCode::addressNotAllowed);
    EXPECT_EQ(landing.requestCount(), 0u);
}

}  // namespace tavik
