#include "core/gateway/tavik_sync.h"

#include "core/net/url_error.h"
#include "support/error_capture.h"
#include "support/test_gateway_fixture.h"

#include <nlohmann/json.hpp>

#include <thread>

using namespace std::chrono_literals;
using nlohmann::json;
using tavik::AccountCredential;
using tavik::Error;
using tavik::GatewayAddress;
using tavik::TavikSync;
using tavik::UrlError;
using tavik::UrlErrorCode;
using tavik::test::failureOf;
using tavik::test::GatewayTest;
using tavik::test::Reply;
using tavik::test::SilentListener;
using tavik::test::TestGateway;

class TavikSyncTest : public GatewayTest {};

TEST_F(TavikSyncTest, InjectedFieldsReplaceTheCallersAndTheAnswerComesBack) {
    gw().on("/team/list", Reply::json({{"members", json::array({"a"})}}));
    auto answer = TavikSync::callGateway(
        "/team/list", {{"knowledgeVersion", 1}, {"token", "mine"}, {"machineId", "other"}, {"keep", "me"}});
    EXPECT_EQ(answer, json({{"members", json::array({"a"})}}));

    auto sent = gw().requests("/team/list").at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type").value_or(""), "application/json");
    EXPECT_FALSE(sent.header("Authorization"));
    EXPECT_EQ(sent.json, json({{"knowledgeVersion", 2},
                               {"token", "tok-123"},
                               {"machineId", AccountCredential::deviceId()},
                               {"keep", "me"}}));
}

TEST_F(TavikSyncTest, HeaderModeSendsTheBearerAndNoTokenInTheBody) {
    gw().on("/m/device", Reply::json({{"ok", true}}));
    TavikSync::callGateway("/m/device", {{"id", "reg-1"}}, true);
    auto sent = gw().requests("/m/device").at(0);
    EXPECT_EQ(sent.header("Authorization").value_or(""), "Bearer tok-123");
    EXPECT_FALSE(sent.json.contains("token"));
    EXPECT_EQ(sent.json["knowledgeVersion"], 2);
    EXPECT_EQ(sent.json["machineId"], AccountCredential::deviceId());

    // A token the caller put there itself travels unchanged.
    TavikSync::callGateway("/m/device", {{"token", "callers"}}, true);
    EXPECT_EQ(gw().requests("/m/device").at(1).json["token"], "callers");
}

TEST_F(TavikSyncTest, AnswersOtherThan200FailWithTheStatusAndTheGatewaysText) {
    struct Case {
        Reply reply;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {Reply::json({{"ok", true}}, 201), 201, "201 sync failed"},
        {Reply::json({{"error", "seat limit reached"}}, 403), 403, "403 seat limit reached"},
        {Reply::json({{"error", 7}}, 400), 400, "400 sync failed"},
        {Reply::json({{"error", {{"why", "x"}}}}, 409), 409, "409 sync failed"},
        {Reply::text("<html>oops</html>", 500, "text/html"), 500, "500 sync failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        gw().on("/x", c.reply);
        auto f = failureOf([] { TavikSync::callGateway("/x", json::object()); });
        EXPECT_EQ(f.domain, "TavikSync");
        EXPECT_EQ(f.code, c.code);
        EXPECT_EQ(f.message, c.message);
    }
}

TEST_F(TavikSyncTest, A200ThatIsNotAnObjectReadsAsTheEmptyObject) {
    for (auto reply : {Reply::text("plain words"), Reply::json(json::array({1, 2})), Reply::text("")}) {
        gw().on("/x", reply);
        EXPECT_EQ(TavikSync::callGateway("/x", json::object()), json::object());
    }
}

TEST_F(TavikSyncTest, NoTokenFailsWithCode2AndSendsNothing) {
    gw().on("/x", Reply::json({}));
    signOut();
    auto f = failureOf([] { TavikSync::callGateway("/x", json::object()); });
    EXPECT_EQ(f.domain, "TavikSync");
    EXPECT_EQ(f.code, 2);
    EXPECT_NE(f.message.find("signed in"), std::string::npos);
    EXPECT_FALSE(TavikSync::canSync());

    AccountCredential empty;
    empty.token = "";
    signIn(empty);
    EXPECT_EQ(failureOf([] { TavikSync::callGateway("/x", json::object()); }).code, 2);
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(TavikSyncTest, BaseAddressRules) {
    gw().on("//team/list", Reply::json({{"ok", true}}));
    // Joined as text: a trailing slash gives a double slash, unrepaired.
    pointAt(gw().baseUrl() + "/");
    EXPECT_EQ(TavikSync::callGateway("/team/list", json::object()), json({{"ok", true}}));
    EXPECT_EQ(gw().requests().at(0).path, "//team/list");

    // An empty preference means the built-in address.
    pointAt("");
    EXPECT_EQ(GatewayAddress::base(), GatewayAddress::builtIn());
    EXPECT_EQ(GatewayAddress::builtIn().rfind("https://", 0), 0u);

    // Not a URL, or plain http to another machine: not configured, nothing sent.
    for (std::string base : {"not a url", "http://gateway.example.com", "ftp://127.0.0.1"}) {
        SCOPED_TRACE(base);
        pointAt(base);
        auto f = failureOf([] { TavikSync::callGateway("/team/list", json::object()); });
        EXPECT_EQ(f.domain, "TavikSync");
        EXPECT_EQ(f.code, 1);
        EXPECT_EQ(f.message, "gateway not configured");
    }
    EXPECT_EQ(gw().requestCount(), 1u);

    // Plain http to this machine under its other names is a local gateway.
    gw().on("/team/list", Reply::json({{"local", true}}));
    pointAt("http://localhost:" + std::to_string(gw().port()));
    EXPECT_EQ(TavikSync::callGateway("/team/list", json::object()), json({{"local", true}}));
}

TEST_F(TavikSyncTest, CanSyncNeedsAnOwnersTokenAndAnAddress) {
    EXPECT_TRUE(TavikSync::canSync());
    AccountCredential member;
    member.token = "tok";
    member.team = "team-1";
    signIn(member);
    EXPECT_FALSE(TavikSync::canSync());
    // Gateway calls still work for a team member.
    gw().on("/x", Reply::json({{"ok", true}}));
    EXPECT_EQ(TavikSync::callGateway("/x", json::object()), json({{"ok", true}}));
    member.team = "";
    signIn(member);
    EXPECT_TRUE(TavikSync::canSync());
}

TEST_F(TavikSyncTest, ABodyThatCannotBeWrittenFailsBeforeSending) {
    auto f = failureOf([] { TavikSync::callGateway("/x", {{"name", std::string("\xff\xfe")}}); });
    EXPECT_EQ(f.domain, "tavik.json");
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(TavikSyncTest, BadServersGiveAClearErrorWithinTheLimit) {
    gw().on("/truncated", [] {
        Reply r = Reply::json({{"ok", true}});
        r.declaredLength = 500;
        return r;
    }());
    gw().on("/huge", [] {
        Reply r;
        r.fillerBytes = 100u * 1024u * 1024u;
        return r;
    }());
    SilentListener silent;
    TestGateway wrongName(TestGateway::Mode::tlsWrongName);
    struct Case {
        const char* name;
        std::string base;
        std::string path;
        UrlErrorCode code;
    };
    const std::vector<Case> cases{
        {"truncated body", gw().baseUrl(), "/truncated", UrlErrorCode::networkConnectionLost},
        {"100 MB body", gw().baseUrl(), "/huge", UrlErrorCode::dataLengthExceedsMaximum},
        {"accepts and never answers", silent.baseUrl(), "/x", UrlErrorCode::timedOut},
        {"certificate for another name", wrongName.baseUrl(), "/x", UrlErrorCode::serverCertificateUntrusted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pointAt(c.base);
        waitAtMost(c.code == UrlErrorCode::timedOut ? 600ms : 5s);
        auto start = std::chrono::steady_clock::now();
        auto f = failureOf([&] { TavikSync::callGateway(c.path, json::object()); });
        EXPECT_EQ(f.domain, UrlError::kDomain);
        EXPECT_EQ(f.code, static_cast<int>(c.code)) << f.message;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    }
}

TEST_F(TavikSyncTest, AStopRequestEndsTheCall) {
    SilentListener silent;
    pointAt(silent.baseUrl());
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    auto start = std::chrono::steady_clock::now();
    auto f = failureOf([&] { TavikSync::callGateway("/x", json::object(), false, stop.get_token()); });
    stopper.join();
    EXPECT_EQ(f.code, static_cast<int>(UrlErrorCode::cancelled));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}
