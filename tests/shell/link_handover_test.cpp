#include "core/shell/link_handover.h"

#include "core/health/health_log.h"

#include <gtest/gtest.h>

using tavik::HealthLog;
using tavik::LinkHandover;

TEST(LinkHandover, KeepsOnlyTheProgramsOwnLinksInOrder) {
    const std::string message =
        "tavik-widget://room/inbox?thread=t1\n"
        "https://example.com/phish\n"
        "\n"
        "TAVIK-Native://auth/callback?code=abc\r\n"
        "file:///etc/passwd\n"
        "tavik-widgets://room/team\n"
        " tavik-widget://room/pay\n"
        "tavik-widget://room/\x01"
        "calls\n"
        "tavik-widget://room/\xff\xfe\n"
        "javascript:alert(1)\n"
        "tavik-widget:room/calendar";
    EXPECT_EQ(LinkHandover::accept(message),
              (std::vector<std::string>{"tavik-widget://room/inbox?thread=t1", "TAVIK-Native://auth/callback?code=abc",
                                        "tavik-widget:room/calendar"}));
    EXPECT_TRUE(LinkHandover::accept("").empty());
    EXPECT_TRUE(LinkHandover::accept("\n\r\n\n").empty());
    EXPECT_TRUE(LinkHandover::accept("https://example.com\n").empty());
}

TEST(LinkHandover, AMessageOverTheCapIsRefusedWhole) {
    const std::string link = "tavik-widget://room/inbox\n";
    std::string atCap;
    while (atCap.size() + link.size() <= LinkHandover::kMaxMessageBytes) atCap += link;
    atCap += std::string(LinkHandover::kMaxMessageBytes - atCap.size(), '\n');
    ASSERT_EQ(atCap.size(), LinkHandover::kMaxMessageBytes);
    EXPECT_EQ(LinkHandover::accept(atCap).size(), atCap.size() / link.size());
    EXPECT_TRUE(LinkHandover::accept(atCap + "\n").empty());

    // The sender never builds what the receiver would refuse.
    std::vector<std::string> many(LinkHandover::kMaxMessageBytes / 20, "tavik-widget://room/inbox");
    EXPECT_FALSE(LinkHandover::compose(many));
}

TEST(LinkHandover, TheSenderPassesOnlyLinksFromItsCommandLine) {
    auto links = LinkHandover::linksIn({"/usr/bin/tavik", "--verbose", "tavik-native://cb", "tavik-widget://room/x"});
    EXPECT_EQ(links, (std::vector<std::string>{"tavik-native://cb", "tavik-widget://room/x"}));
    auto message = LinkHandover::compose(links);
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "tavik-native://cb\ntavik-widget://room/x\n");
    EXPECT_EQ(LinkHandover::accept(*message), links);
    EXPECT_FALSE(LinkHandover::compose({"https://example.com"}));
    EXPECT_FALSE(LinkHandover::compose({}));
}

TEST(LinkHandover, RoutesBySchemeAndSaysWhenNobodyTakesAWidgetLink) {
    HealthLog::shared().resetForTesting();
    LinkHandover::setWidgetLinkHandler({});
    EXPECT_EQ(LinkHandover::route("https://example.com"), LinkHandover::Route::ignored);
    // No web sign-in waits for the browser here.
    EXPECT_EQ(LinkHandover::route("tavik-native://auth"), LinkHandover::Route::signInNotWaiting);

    EXPECT_EQ(LinkHandover::route("tavik-widget://room/inbox?thread=secret-thread"),
              LinkHandover::Route::widgetNotAvailable);
    auto notes = HealthLog::shared().entries();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].subsystem, "widgets");
    EXPECT_EQ(notes[0].message.find("secret-thread"), std::string::npos);

    std::vector<std::string> opened;
    LinkHandover::setWidgetLinkHandler([&](const std::string& link) { opened.push_back(link); });
    EXPECT_EQ(LinkHandover::route("Tavik-Widget://room/calls"), LinkHandover::Route::widget);
    EXPECT_EQ(opened, std::vector<std::string>{"Tavik-Widget://room/calls"});
    LinkHandover::setWidgetLinkHandler({});
}
