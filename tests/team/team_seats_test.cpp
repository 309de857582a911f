// The team on the server: refresh and its account guard, replies, the
// organisation's checks, its cache and logo files, and the role and removal
// calls that reach the local roster.
#include "team_fixture.h"

#include "core/util/hex.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>

namespace tavik::test {
namespace {

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hexLower(digest, length);
}

std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n);
    return out;
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pretend pixels";

class TeamSeatsTest : public TeamTest {
protected:
    void SetUp() override {
        TeamTest::SetUp();
        signInOwner();
        // Core opens no pictures: this stands in for the view layer's decoder.
        ImageDecoding::install(
            [](std::string_view b) { return b.substr(0, 8) == std::string_view(kPng).substr(0, 8); });
    }
    std::optional<std::string> answer(const std::function<void(TeamSeats::Answer)>& call) {
        bool done = false;
        std::optional<std::string> error;
        call([&](std::optional<std::string> e) {
            error = std::move(e);
            done = true;
        });
        EXPECT_TRUE(settle([&] { return done; }));
        return error;
    }
    void refresh() {
        bool done = false;
        seats().refresh([&] { done = true; });
        ASSERT_TRUE(settle([&] { return done; }));
    }
    std::optional<std::string> save(const std::string& name, const std::string& about, const std::string& website) {
        return answer([&](auto done) { seats().saveOrganization(name, about, website, "", done); });
    }
};

TEST_F(TeamSeatsTest, TheOrganisationChecks) {
    gw().on("/team/org", Reply::json({{"org", "Co"}, {"organization", {{"about", "x"}}}}));
    EXPECT_EQ(save("Co", "", "example.com"), std::nullopt);
    EXPECT_EQ(gw().requests("/team/org").back().json["organization"]["website"], "https://example.com");
    EXPECT_EQ(save("Co", std::string(280, 'x'), ""), std::nullopt);
    EXPECT_EQ(gw().requests("/team/org").back().json["organization"]["website"], "");

    const auto sentSoFar = gw().requestCount();
    struct Case {
        std::string name, about, website, error;
    };
    for (const auto& k : std::vector<Case>{
             {"Co", std::string(281, 'x'), "", "Keep the description under 280 characters."},
             {" \n", "", "", "Add an organization name of up to 80 characters."},
             {std::string(81, 'n'), "", "", "Add an organization name of up to 80 characters."},
             {"Co", "", "http://example.com", "Add a valid HTTPS website."},
             {"Co", "", "https://localhost", "Add a valid HTTPS website."},
             {"Co", "", "user@example.com", "Add a valid HTTPS website."},
             {"Co", "", "https://u:p@example.com/x", "Add a valid HTTPS website."},
             {"Co", "", "ftp://example.com", "Add a valid HTTPS website."},
             {"Co", "", "exa mple.com", "Add a valid HTTPS website."},
         }) {
        EXPECT_EQ(save(k.name, k.about, k.website), k.error) << k.name.size() << " " << k.website;
    }
    EXPECT_EQ(TeamSeats::normalizedWebsite(" shop.example.com:8443/a?b "), "https://shop.example.com:8443/a?b");
    EXPECT_EQ(gw().requestCount(), sentSoFar);

    // The owner only, for the details and for the name.
    signIn(credential("mia@ex.com", "t", "setter"));
    EXPECT_EQ(save("Co", "", ""), "Only the owner can change organization details.");
    EXPECT_EQ(answer([&](auto done) { seats().name("New", done); }), "Only the owner can change organization details.");
    signInOwner();
    EXPECT_EQ(answer([&](auto done) { seats().name("  ", done); }), "Give it a name.");
    gw().on("/team/org", Reply::json({{"org", "Renamed"}}));
    EXPECT_EQ(answer([&](auto done) { seats().name(" Renamed ", done); }), std::nullopt);
    EXPECT_EQ(gw().requests("/team/org").back().json["name"], "Renamed");
    EXPECT_FALSE(gw().requests("/team/org").back().json.contains("organization"));
    EXPECT_EQ(save("Co", "", ""),
              "Organization customization is not available on the server yet. Please try again shortly.");
}

TEST_F(TeamSeatsTest, TheLogoIsWrittenOnceUnderItsDigestAndTheDetailsAreCached) {
    gw().on("/team/list", Reply::json(json::object()));
    refresh();
    EXPECT_EQ(seats().identity(), "boss@example.com");
    const auto logo = "data:image/png;base64," + base64(kPng);
    seats().take({{"org", "Co"}, {"organization", {{"about", "We coach"}, {"logo", logo}}}});
    const auto file = home().path() / "workspace" / "organization" / (sha256Hex(kPng) + ".png");
    EXPECT_EQ(seats().organizationLogoPath(), file.string());
    EXPECT_EQ(fileText(file), kPng);

    // Never rewritten: the name is the content.
    std::ofstream(file, std::ios::binary) << "marker";
    seats().take({{"organization", {{"logo", logo}}}});
    EXPECT_EQ(fileText(file), "marker");
    EXPECT_EQ(seats().organizationLogoPath(), file.string());

    // Too long, not a picture, or not Base64: kept as text, no file.
    for (const auto& bad :
         {logo + std::string(350000 - logo.size(), 'A'), "data:image/png;base64," + base64("GIF89a not a png"),
          std::string("data:image/png;base64,@@@@")}) {
        seats().take({{"organization", {{"logo", bad}}}});
        EXPECT_EQ(seats().organizationLogo(), bad);
        EXPECT_EQ(seats().organizationLogoPath(), "");
    }

    // The cache of this identity fills a fresh instance at once.
    const auto cache = home().path() / "workspace" / "organization" / (sha256Hex("boss@example.com") + ".json");
    ASSERT_TRUE(std::filesystem::exists(cache));
    TeamSeats again(store(), home().path() / "workspace");
    EXPECT_EQ(again.org(), "Co");
    EXPECT_EQ(again.organizationAbout(), "");
}

TEST_F(TeamSeatsTest, RefreshAsksByRoleAndDropsAReplyForAnotherAccount) {
    gw().on("/team/list",
            Reply::json(
                {{"role", "manager"},
                 {"members",
                  {{{"email", "Mia@Ex.com"}, {"role", "setter"}},
                   {{"name", "no e-mail"}},
                   {{"email", "cal@ex.com"}, {"status", "active"}, {"permissions", {{"teamManagement", true}}}}}}}));
    refresh();
    EXPECT_TRUE(seats().loaded());
    EXPECT_EQ(seats().role(), "owner") << "the owner's own role wins over the server's";
    ASSERT_EQ(seats().members().size(), 2u);
    EXPECT_EQ(seats().members()[0].email, "mia@ex.com");
    EXPECT_EQ(seats().status().at("mia@ex.com"), "invited");
    EXPECT_EQ(seats().members()[1].permissions.at("teamManagement"), true);

    // A reply without members keeps the list.
    seats().take({{"org", "Co"}});
    EXPECT_EQ(seats().members().size(), 2u);

    // A setter asks for itself; a failure keeps what is shown.
    signIn(credential("mia@ex.com", "t", "setter"));
    gw().on("/team/me", Reply::json({{"error", "down"}}, 500));
    refresh();
    EXPECT_EQ(seats().loadError(), "We couldn\u2019t check your team. Check your connection and try again.");
    EXPECT_EQ(seats().identity(), "t") << "another workspace starts empty";
    EXPECT_TRUE(seats().members().empty());

    // The account changes while the request is out: its reply is dropped.
    gw().on("/team/me", [&](const GatewayRequest&) {
        signIn(credential("other@ex.com", "t2", "setter"));
        return Reply::json({{"org", "Not yours"}, {"members", {{{"email", "x@ex.com"}}}}});
    });
    refresh();
    EXPECT_EQ(seats().loadError(), std::nullopt);
    EXPECT_EQ(seats().org(), "");
    EXPECT_TRUE(seats().members().empty());
    EXPECT_FALSE(seats().loaded());
}

TEST_F(TeamSeatsTest, RoleChangesAndRemovalsReachTheLocalRoster) {
    addMember("team_owner", "Boss", "boss@example.com", "owner");
    addMember("m1", "Mia", "Mia@Ex.com", "setter");
    store().load();
    gw().on("/team/role", Reply::json({{"members", {{{"email", "mia@ex.com"}, {"role", "closer"}}}}}));
    EXPECT_EQ(answer([&](auto done) { seats().setRole("mia@ex.com", "closer", done); }), std::nullopt);
    EXPECT_EQ(member("m1")->role, "closer");
    EXPECT_EQ(seats().members().at(0).role, "closer");

    gw().on("/team/remove", Reply::json({{"members", json::array()}}));
    EXPECT_EQ(answer([&](auto done) { seats().remove("mia@ex.com", done); }), std::nullopt);
    EXPECT_FALSE(member("m1"));
    EXPECT_EQ(gw().requests("/team/remove").size(), 1u) << "no second request for the archive";

    gw().on("/team/role", Reply::json({{"error", "no such member"}}, 404));
    EXPECT_EQ(answer([&](auto done) { seats().setRole("x@ex.com", "closer", done); }), "no such member");
}

TEST_F(TeamSeatsTest, ArchivingWithRevokeWithdrawsAccessInTheBackground) {
    addMember("team_owner", "Boss", "boss@example.com", "owner");
    addMember("m1", "Mia", "Mia@Ex.com", "setter");
    store().load();
    gw().on("/team/remove", Reply::json({{"members", {{{"email", "boss@example.com"}}}}}));
    EXPECT_TRUE(store().archive(*member("m1"), true));
    EXPECT_FALSE(member("m1"));
    ASSERT_TRUE(settle([&] { return seats().members().size() == 1; }));
    EXPECT_EQ(gw().requests("/team/remove").at(0).json["email"], "mia@ex.com");
}

}  // namespace
}  // namespace tavik::test
