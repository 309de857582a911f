#include "core/health/support.h"
#include "core/gateway/account_credential.h"
#include "core/net/url_error.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavik {
using nlohmann::json;
using test::Reply;

namespace {
json ticket() {
    return {{"id", "t1"},
            {"email", "a@b.c"},
            {"name", "Ana"},
            {"subject", "Billing"},
            {"status", "open"},
            {"priority", "normal"},
            {"tags", {"billing"}},
            {"createdAt", 1700000000},
            {"updatedAt", 1700000100.5},
            {"messages",
             {{{"from", "owner"}, {"body", "Hi"}, {"at", 1700000050}, {"auto", true}, {"extra", 1}},
              {{"from", "ana"}, {"body", "Thanks"}, {"at", 1700000060}}}},
            {"version", "0.1"},
            {"os", "Debian GNU/Linux 12"},
            {"unknown", {{"nested", true}}}};
}
}  // namespace

class SupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccountCredential::installSource([]() -> std::optional<AccountCredential> {
            AccountCredential c;
            c.token = "tok-9";
            return c;
        });
    }
    void TearDown() override { AccountCredential::installSource(nullptr); }
    test::TempHome home;
    test::TestGateway gateway;
    Support support{Support::Options{gateway.baseUrl() + "/support/pull"}};
};

TEST_F(SupportTest, TicketsDecodeWithTheirOptionalFieldsAndExtraKeys) {
    gateway.on("/support/pull", Reply::json({{"tickets", {ticket()}}, {"next", nullptr}}));
    auto tickets = support.tickets();
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].subject, "Billing");
    EXPECT_EQ(tickets[0].draft, std::nullopt);
    ASSERT_EQ(tickets[0].messages.size(), 2u);
    EXPECT_EQ(tickets[0].messages[0].autoSent, true);
    EXPECT_EQ(tickets[0].messages[1].autoSent, std::nullopt);
    EXPECT_EQ(tickets[0].updatedAt, 1700000100.5);

    auto sent = gateway.requests("/support/pull");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json, json({{"token", "tok-9"}}));
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");

    // Encoded back, the absent fields stay absent.
    json back = tickets[0];
    EXPECT_FALSE(back.contains("draft"));
    EXPECT_FALSE(back["messages"][1].contains("auto"));
    EXPECT_EQ(back.get<Support::Ticket>(), tickets[0]);
}

TEST_F(SupportTest, AnEmptyHistoryIsNotAFailure) {
    gateway.on("/support/pull", Reply::json({{"tickets", json::array()}}));
    EXPECT_TRUE(support.tickets().empty());
}

TEST_F(SupportTest, FailuresReachTheCaller) {
    json noOs = ticket();
    noOs.erase("os");
    json textTime = ticket();
    textTime["createdAt"] = "yesterday";
    struct Case {
        const char* name;
        Reply reply;
        int code;
    };
    std::vector<Case> cases = {
        {"201 with a valid body", Reply::json({{"tickets", {ticket()}}}, 201), 201},
        {"204", Reply::text("", 204), 204},
        {"500", Reply::json({{"error", "x"}}, 500), 500},
        {"a ticket without os", Reply::json({{"tickets", {ticket(), noOs}}}), 2},
        {"createdAt as text", Reply::json({{"tickets", {textTime}}}), 2},
        {"not JSON", Reply::text("<html>"), 2},
        {"no tickets key", Reply::json({{"items", json::array()}}), 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.on("/support/pull", c.reply);
        try {
            support.tickets();
            ADD_FAILURE() << "a failure looked like a history";
        } catch (const Error& e) {
            EXPECT_EQ(e.domain(), Support::kErrorDomain);
            EXPECT_EQ(e.code(), c.code);
        }
    }
}

TEST_F(SupportTest, SignedOutMakesNoRequestAndAnUnreachableServiceThrows) {
    AccountCredential::installSource(nullptr);
    EXPECT_TRUE(support.tickets().empty());
    EXPECT_EQ(gateway.requestCount(), 0u);

    AccountCredential::installSource([]() -> std::optional<AccountCredential> {
        AccountCredential c;
        c.token = "tok";
        return c;
    });
    EXPECT_THROW(Support(Support::Options{"http://127.0.0.1:1/support/pull"}).tickets(), UrlError);
    try {
        Support(Support::Options{"http://support.example.com/support/pull"}).tickets();
        ADD_FAILURE() << "the token travelled over plain HTTP to another machine";
    } catch (const Error& e) {
        EXPECT_EQ(e.domain(), Support::kErrorDomain);
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.message(), "Support requests can only be loaded over a secure connection.");
    }
    EXPECT_EQ(gateway.requestCount(), 0u);
}

}  // namespace tavik
