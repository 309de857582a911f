#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/avatar_file.h"
#include "core/messaging/tapped_text.h"
#include "core/net/public_host_guard.h"
#include "core/platform/preferences.h"
#include "core/team/image_decoding.h"
#include "ig_reader_fixture.h"
#include "support/test_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <filesystem>

namespace tavik::test {
namespace {

class IGProfileTest : public IGReaderTest {
protected:
    void SetUp() override {
        IGReaderTest::SetUp();
        gateway_ = std::make_unique<TestGateway>(TestGateway::Mode::tls);
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gateway_->baseUrl());
        AccountCredential::installSource([] {
            AccountCredential c;
            c.token = "tok-ig";
            return std::optional<AccountCredential>(c);
        });
        ImageDecoding::install([](std::string_view bytes) { return bytes.substr(0, 4) == "\x89PNG"; });
        // The loopback gateway plays a public picture host; every other
        // private address stays refused.
        const int port = gateway_->port();
        AvatarFile::setAddressCheck([port](const sockaddr* sa, socklen_t length) {
            if (sa->sa_family == AF_INET) {
                auto* in = reinterpret_cast<const sockaddr_in*>(sa);
                if (ntohl(in->sin_addr.s_addr) == INADDR_LOOPBACK && ntohs(in->sin_port) == port) return true;
            }
            return PublicHost::allowsAddress(sa, length);
        });
        std::string picture = "\x89PNG";
        picture.resize(2000, 'p');
        gateway_->on("GET", "/pic.png", Reply::text(picture, 200, "image/png"));
    }
    void TearDown() override {
        inbound_->settle();
        AvatarFile::setAddressCheck(nullptr);
        ImageDecoding::install(nullptr);
        AccountCredential::installSource(nullptr);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        gateway_.reset();
        IGReaderTest::TearDown();
    }
    void answer(const json& profile) { gateway_->on("GET", "/ig/profile", Reply::json(profile)); }
    std::string person() { return IGIds::person("17841400000000001"); }

    std::unique_ptr<TestGateway> gateway_;
};

TEST_F(IGProfileTest, ANewPersonTakesTheirProfileAndPicture) {
    answer({{"ok", true},
            {"name", "Ana Shop"},
            {"username", "ana.shop"},
            {"followers", 1200},
            {"verified", true},
            {"follows", false},
            {"followsBack", true},
            {"profilePic", gateway_->baseUrl() + "/pic.png"}});
    inbound_->apply("", false, message("17841400000000001", "m1", "hi", 1000), std::nullopt);
    inbound_->settle();
    auto asked = gateway_->requests("/ig/profile");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, "/ig/profile?igsid=17841400000000001");
    EXPECT_EQ(asked[0].header("Authorization"), "Bearer tok-ig");
    EXPECT_EQ(value("SELECT display_name FROM people WHERE id = ?", person()), "Ana Shop");
    EXPECT_EQ(value("SELECT handle FROM people WHERE id = ?", person()), "@ana.shop");
    EXPECT_EQ(value("SELECT ig_followers || '/' || ig_verified || '/' || follows_us || '/' || we_follow FROM people "
                    "WHERE id = ?",
                    person()),
              "1200/1/0/1");
    EXPECT_EQ(value("SELECT value FROM identities WHERE id = ?", "id_" + person() + "_ighandle"), "ana.shop");
    const auto avatar = value("SELECT avatar_path FROM people WHERE id = ?", person());
    EXPECT_EQ(avatar, "avatars/" + person() + ".jpg");
    EXPECT_TRUE(std::filesystem::exists(home_->path() / "workspace" / *avatar));

    // An answer without followers keeps the count; one with only a name clears the handle.
    answer({{"ok", true}, {"name", "Ana"}});
    inbound_->nameIfMissing(person(), "17841400000000001", "");
    EXPECT_EQ(value("SELECT display_name || '/' || ig_followers FROM people WHERE id = ?", person()), "Ana/1200");
    EXPECT_EQ(value("SELECT handle FROM people WHERE id = ?", person()), std::nullopt);
}

TEST_F(IGProfileTest, HostileAnswersAndHandlesReachNothingTheyShouldNot) {
    inbound_->apply("", false, message("17841400000000001", "m1", "hi", 1000), std::nullopt);
    inbound_->settle();
    const std::string before = snapshot();

    // A picture on the cloud metadata address is never fetched.
    answer({{"ok", false}, {"name", "x"}, {"profilePic", gateway_->baseUrl() + "/pic.png"}});
    inbound_->nameIfMissing(person(), "17841400000000001", "");
    gateway_->on("GET", "/ig/profile", Reply::text("not json"));
    inbound_->nameIfMissing(person(), "17841400000000001", "");
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(gateway_->requests("/pic.png").empty());

    answer({{"ok", true}, {"name", "x"}, {"profilePic", "https://169.254.169.254/latest/meta-data/pic.png"}});
    inbound_->nameIfMissing(person(), "17841400000000001", "");
    EXPECT_EQ(value("SELECT avatar_path FROM people WHERE id = ?", person()), std::nullopt);

    // A typed handle is one query value, whatever it holds.
    gateway_->clearLog();
    inbound_->nameByHand(person(), "@shop&x=1+y#z\n");
    auto asked = gateway_->requests("/ig/profile");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, "/ig/profile?igsid=17841400000000001&username=shop%26x%3D1%2By%23z");
    inbound_->nameByHand(person(), "@@");
    EXPECT_EQ(gateway_->requests("/ig/profile").size(), 1u);

    // Nothing was written outside the workspace's avatar folder.
    std::error_code missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_->path() / "workspace", missing))
        EXPECT_EQ(entry.path().parent_path().filename(), "avatars") << entry.path();

    // Nobody signed in: no request at all.
    AccountCredential::installSource(nullptr);
    gateway_->clearLog();
    inbound_->nameIfMissing(person(), "17841400000000001", "");
    EXPECT_EQ(gateway_->requestCount(), 0u);
}

TEST_F(IGProfileTest, TheAvatarRefreshRunsOncePerProcessAndOnlyForNumericIds) {
    answer({{"ok", true}, {"username", "ana"}, {"profilePic", gateway_->baseUrl() + "/pic.png"}});
    AccountCredential::installSource(nullptr);  // create quietly first
    inbound_->apply("", false, message("17841400000000001", "m1", "hi", 1000), std::nullopt);
    inbound_->apply("", false, message("letters", "m2", "hi", 1000), std::nullopt);
    inbound_->settle();
    AccountCredential::installSource([] {
        AccountCredential c;
        c.token = "tok-ig";
        return std::optional<AccountCredential>(c);
    });
    auto first = inbound_->refreshAvatars(40, true);
    EXPECT_EQ(first.checked, 2);
    EXPECT_EQ(first.fetched, 1);
    EXPECT_EQ(value("SELECT display_name FROM people WHERE id = ?", person()), "@ana");
    auto second = inbound_->refreshAvatars(40, false);
    EXPECT_EQ(second.checked, 0);
    EXPECT_EQ(second.fetched, 0);
}

TEST(IGAttachments, EachKindReadsItsLabelLinkAndFetchAddress) {
    auto attached = [](json first) { return IGInbound::attachment({{"attachments", json::array({first})}}); };
    const std::string reel = "https://www.instagram.com/reel/Cx12345abc/";
    auto a = attached({{"type", "IG_REEL"}, {"payload", {{"url", reel}, {"title", "Tour"}}}});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, "share");
    EXPECT_EQ(a->label, "Reel");
    EXPECT_EQ(a->link, reel);
    EXPECT_EQ(a->fetch, "https://www.instagram.com/p/Cx12345abc/media/?size=l");
    a = attached({{"type", "image"}, {"payload", {{"url", "https://cdn.example/p.jpg"}}}});
    EXPECT_EQ(a->kind + "/" + a->label + "/" + a->link + "/" + a->fetch, "image/Photo//https://cdn.example/p.jpg");
    EXPECT_EQ(attached({{"type", "animated_image_share"}})->label, "Animated Image Share");
    EXPECT_EQ(attached({{"type", "ig_"}})->label, "Attachment");
    a = attached({{"type", "template"},
                  {"payload",
                   {{"generic", {{"elements", {{{"title", "  Book a call "}, {"buttons", {{{"title", "Yes"}}}}}}}}}}}});
    EXPECT_EQ(a->kind, "button");
    EXPECT_EQ(a->label, "Book a call\n[button: Yes]");
    EXPECT_EQ(attached({{"type", "template"}, {"payload", json::object()}})->label, "Automated message");
    a = IGInbound::attachment({{"reply_to", {{"story", {{"id", "s1"}, {"url", "https://cdn/s.jpg"}}}}},
                               {"attachments", json::array({{{"type", "image"}}})}});
    EXPECT_EQ(a->kind + "/" + a->label + "/" + a->mediaId, "story_reply/Replied to your story/s1");
    EXPECT_FALSE(IGInbound::attachment({{"attachments", json::array()}}));
}

TEST(TappedText, MarkersFillTheirWholeLine) {
    auto p = TappedText::parse(
        "  Pick one:\n [button: Book a call ] \n[button: no end\n[Button: Caps]\n[reply: A]\n[reply: ]");
    EXPECT_EQ(p.body, "Pick one:\n[button: no end\n[Button: Caps]");
    EXPECT_EQ(p.buttons, std::vector<std::string>{"Book a call "});
    EXPECT_EQ(p.replies, (std::vector<std::string>{"A", ""}));
    EXPECT_TRUE(TappedText::carriesTaps("x [button: y"));
    EXPECT_FALSE(TappedText::carriesTaps("just words"));
    EXPECT_EQ(TappedText::parse("  plain\n").body, "plain");
}

}  // namespace
}  // namespace tavik::test
