#include "core/messaging/loom_video_preview.h"
#include "web_preview_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavik::test {
namespace {

const std::string kId = "0123456789abcdefABCDEF0123456789";
const std::string kEndpoint = "https://www.loom.com/v1/oembed?url=https%3A%2F%2Fwww.loom.com%2Fshare%2F" + kId;

TEST(LoomVideoPreviewTest, ShareAddressesAreRecognisedByTheirTables) {
    struct Case {
        std::string url;
        bool recognised;
    } cases[] = {
        {"https://www.loom.com/share/" + kId, true},
        {"http://loom.com/embed/" + kId, true},
        {"HTTPS://WWW.LOOM.COM/share/" + kId, true},
        {"https://www.loom.com/share/" + kId + "/", true},
        {"https://www.loom.com//share//" + kId, true},
        {"https://www.loom.com/share/" + kId.substr(1), false},
        {"https://www.loom.com/share/" + kId + "a", false},
        {"https://www.loom.com/share/" + kId.substr(0, 31) + "g", false},
        {"https://www.loom.com/share/" + kId.substr(0, 31) + "\xEF\xBC\x91", false},  // full-width one
        {"https://www.loom.com:443/share/" + kId, false},
        {"https://me@www.loom.com/share/" + kId, false},
        {"https://me:pw@www.loom.com/share/" + kId, false},
        {"https://www.loom.com/share/" + kId + "/more", false},
        {"https://www.loom.com/Share/" + kId, false},
        {"https://www.loom.com/watch/" + kId, false},
        {"ftp://www.loom.com/share/" + kId, false},
        {"https://app.loom.com/share/" + kId, false},
        {"https://notloom.com/share/" + kId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto endpoint = LoomVideoPreview::endpoint(c.url);
        EXPECT_EQ(endpoint.has_value(), c.recognised);
        if (endpoint) EXPECT_EQ(*endpoint, kEndpoint);
    }
}

TEST(LoomVideoPreviewTest, RepliesGiveMetadataOnlyWhenEveryRuleHolds) {
    const nlohmann::json good = {{"type", "video"},
                                 {"provider_name", "Loom"},
                                 {"title", "Walkthrough"},
                                 {"thumbnail_url", "https://cdn.loom.com/t.gif"},
                                 {"width", 1280}};
    auto meta = LoomVideoPreview::parse(good.dump());
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->title, "Walkthrough");
    EXPECT_EQ(meta->imageURL, "https://cdn.loom.com/t.gif");
    EXPECT_EQ(meta->domain, "loom.com");
    EXPECT_TRUE(meta->description.empty());

    auto with = [&](const char* key, nlohmann::json value) {
        auto reply = good;
        if (value.is_null())
            reply.erase(key);
        else
            reply[key] = value;
        return reply.dump();
    };
    for (const auto& bad :
         {with("provider_name", "loom"), with("type", "photo"), with("title", nullptr), with("title", 5),
          with("thumbnail_url", "http://cdn.loom.com/t.gif"), with("thumbnail_url", "HTTPS://cdn.loom.com/t.gif"),
          with("thumbnail_url", "https://u:p@cdn.loom.com/t.gif"), with("thumbnail_url", nullptr), std::string("[1]"),
          std::string("{not json")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(LoomVideoPreview::parse(bad));
    }

    auto long_title = LoomVideoPreview::parse(with("title", std::string(200, 'x')));
    ASSERT_TRUE(long_title);
    EXPECT_EQ(long_title->title, std::string(180, 'x'));
}

TEST(LoomVideoPreviewTest, TheReplyMustBeJsonAndUnderItsCap) {
    WebPreviewServers s;
    nlohmann::json reply = {{"type", "video"},
                            {"provider_name", "Loom"},
                            {"title", "Demo"},
                            {"thumbnail_url", "https://cdn.loom.com/t.gif"},
                            {"pad", ""}};
    s.pub.on("GET", "/ok", Reply::json(reply));
    s.pub.on("GET", "/text", Reply::text(reply.dump(), 200, "text/plain"));
    reply["pad"] = std::string(64 * 1024, ' ');
    s.pub.on("GET", "/big", Reply::json(reply));

    auto meta = LoomVideoPreview::fetchReply(s.at("/ok"), s.options());
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->title, "Demo");
    EXPECT_FALSE(LoomVideoPreview::fetchReply(s.at("/text"), s.options()));
    EXPECT_FALSE(LoomVideoPreview::fetchReply(s.at("/big"), s.options()));
    EXPECT_EQ(s.pub.requests("/ok")[0].header("Accept").value_or(""), "application/json");
    // Not a share address: nothing is asked for at all.
    EXPECT_FALSE(LoomVideoPreview::fetch(s.at("/ok"), s.options()));
    EXPECT_EQ(s.pub.requests("/ok").size(), 1u);
}

}  // namespace
}  // namespace tavik::test
