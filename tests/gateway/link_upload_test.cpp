#include "core/gateway/link_upload.h"

#include "core/util/base64.h"
#include "core/util/byte_count.h"
#include "support/test_gateway_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kHosted = "https://files.example.com/u/abc";

std::string bytesOf(std::initializer_list<int> values, std::size_t padTo = 12) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    while (out.size() < padTo) out.push_back('x');
    return out;
}

class LinkUploadTest : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        gw().on("/files/upload", Reply::json({{"url", kHosted}}));
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path file = home().path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // A file of `size` zero bytes, without writing them one by one.
    fs::path sized(const std::string& name, std::uintmax_t size) {
        const fs::path file = write(name, "");
        fs::resize_file(file, size);
        return file;
    }
};

TEST(LinkUploadSniff, TheFirstTwelveBytesNameTheType) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> type;
    };
    const std::vector<Case> cases = {
        {"pdf", bytesOf({0x25, 0x50, 0x44, 0x46, '-', '1', '.', '7'}), "application/pdf"},
        {"gif87a", bytesOf({'G', 'I', 'F', '8', '7', 'a'}), "image/gif"},
        {"gif, any version", bytesOf({'G', 'I', 'F', 0, 0, 0}), "image/gif"},
        {"webp", bytesOf({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}), "image/webp"},
        {"riff of a wave", bytesOf({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'}), std::nullopt},
        {"png", bytesOf({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), "image/png"},
        {"jpeg", bytesOf({0xFF, 0xD8, 0xFF, 0xE0}), "image/jpeg"},
        {"jpeg cut short", bytesOf({0xFF, 0xD8, 0x00}), std::nullopt},
        {"pdf in 11 bytes", bytesOf({0x25, 0x50, 0x44, 0x46}, 11), std::nullopt},
        {"nothing", "", std::nullopt},
        {"plain words", "hello, world and more", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkUpload::sniff(c.bytes), c.type) << c.name;
}

TEST(LinkUploadSniff, FileSizesReadInDecimalUnits) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'999, "1 MB"},
        {1'500'000, "1.5 MB"},
        {20'971'520, "21 MB"},
        {20'971'521, "21 MB"},
        {123'456'789, "123.5 MB"},
        {2'250'000'000, "2.25 GB"},
        {5'000'000'000, "5 GB"},
        {-1500, "-2 KB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(fileByteCount(bytes), text) << bytes;
}

TEST_F(LinkUploadTest, TheBodyCarriesTheFileItsTypeAndTheToken) {
    const std::string webp = bytesOf({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P', 0xFF, 0x00, 0x80});
    struct Case {
        std::string name;
        std::string bytes;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"photo.jpg", webp, "image/webp"},                                            // the bytes win over the name
        {"guide.PDF", bytesOf({0x25, 0x50, 0x44, 0x46, '-'}, 5), "application/pdf"},  // too short to sniff
        {"note.M4A", "not really audio", "audio/mp4"},
        {"notes", "no extension and no signature", "application/octet-stream"},
        {"data.xyz", "an extension nobody knows", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        const auto result = LinkUpload::send(write(c.name, c.bytes), false);
        EXPECT_TRUE(result.ok()) << c.name << ": " << result.note;
        EXPECT_EQ(result.url, kHosted);
        EXPECT_EQ(result.name, c.name);
        EXPECT_EQ(result.bytes, static_cast<std::int64_t>(c.bytes.size()));
        EXPECT_EQ(result.note, "");
    }
    EXPECT_TRUE(LinkUpload::send(write("team.txt", "for the team"), true).ok());

    const auto sent = gw().requests("/files/upload");
    ASSERT_EQ(sent.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& body = sent[i].json;
        EXPECT_EQ(body["scope"], "public");
        EXPECT_EQ(body["name"], cases[i].name);
        EXPECT_EQ(body["type"], cases[i].type);
        EXPECT_EQ(body["data"], base64Encode(cases[i].bytes));
        EXPECT_EQ(body["token"], "tok-123");
        EXPECT_EQ(sent[i].header("Authorization"), std::nullopt);
    }
    EXPECT_EQ(sent.back().json["scope"], "team");
    EXPECT_EQ(sent.back().json["type"], "text/plain");
}

TEST_F(LinkUploadTest, AFileMustHoldOneByteAndAtMostTheLimit) {
    const auto empty = LinkUpload::send(write("empty.png", ""), false);
    EXPECT_EQ(empty.note, "That file is empty.");
    EXPECT_EQ(empty.bytes, 0);
    const auto over = LinkUpload::send(sized("big.mov", LinkUpload::kLimitBytes + 1), false);
    EXPECT_FALSE(over.ok());
    EXPECT_EQ(over.bytes, LinkUpload::kLimitBytes + 1);
    EXPECT_EQ(over.note, "That file is 21 MB. The limit is 21 MB — host it somewhere and paste the link instead.");
    const auto missing = LinkUpload::send(home().path() / "gone.pdf", false);
    EXPECT_EQ(missing.note, "That file could not be read.");
    EXPECT_EQ(missing.name, "gone.pdf");
    EXPECT_EQ(LinkUpload::send(home().path(), false).note, "That file could not be read.");
    EXPECT_EQ(gw().requestCount(), 0u);

    // About 28 MB of JSON for the loopback server to take in and parse: on a
    // busy machine that is a long silence before its answer.
    waitAtMost(std::chrono::minutes(2));
    const auto atLimit = LinkUpload::send(sized("limit.mov", LinkUpload::kLimitBytes), false);
    EXPECT_TRUE(atLimit.ok()) << atLimit.note;
    EXPECT_EQ(atLimit.bytes, LinkUpload::kLimitBytes);
    const auto sent = gw().requests("/files/upload");
    ASSERT_EQ(sent.size(), 1u);
    const std::string data = sent[0].json["data"];
    EXPECT_EQ(data.find('\n'), std::string::npos);
    EXPECT_EQ(base64Decode(data), std::string(LinkUpload::kLimitBytes, '\0'));
    EXPECT_EQ(sent[0].json["type"], "video/quicktime");
}

TEST_F(LinkUploadTest, EachAnswerGivesItsNote) {
    const std::string noLink = "The gateway did not return a link.";
    struct Case {
        const char* name;
        Reply reply;
        std::string url;
        std::string note;
    };
    const std::vector<Case> cases = {
        {"a link", Reply::json({{"url", "https://files.example.com/x"}, {"error", "ignored"}}),
         "https://files.example.com/x", ""},
        {"an error text", Reply::json({{"error", "Files of this kind are not hosted."}}), "",
         "The gateway refused it: Files of this kind are not hosted."},
        {"an error number", Reply::json({{"error", 413}}), "", noLink},
        {"an empty link", Reply::json({{"url", ""}}), "", noLink},
        {"a link that is not text", Reply::json({{"url", 12}}), "", noLink},
        {"nothing", Reply::json(json::object()), "", noLink},
        {"a refusal by status", Reply::json({{"error", "quota"}}, 429), "", "Upload failed: 429 quota"},
    };
    const fs::path file = write("card.png", bytesOf({0x89, 'P', 'N', 'G'}));
    for (const auto& c : cases) {
        gw().on("/files/upload", c.reply);
        const auto result = LinkUpload::send(file, false);
        EXPECT_EQ(result.url, c.url) << c.name;
        EXPECT_EQ(result.note, c.note) << c.name;
        EXPECT_EQ(result.name, "card.png") << c.name;
        EXPECT_EQ(result.bytes, 12) << c.name;
    }

    signOut();
    EXPECT_EQ(LinkUpload::send(file, false).note, "Upload failed: No account is signed in on this machine.");
    AccountCredential again;
    again.token = "tok-123";
    signIn(again);
    std::string closed;
    {
        TestGateway gone;
        closed = gone.baseUrl();
    }
    pointAt(closed);
    const auto unreachable = LinkUpload::send(file, false);
    EXPECT_FALSE(unreachable.ok());
    EXPECT_EQ(unreachable.bytes, 12);
    EXPECT_EQ(unreachable.note.rfind("Upload failed: ", 0), 0u) << unreachable.note;
    EXPECT_GT(unreachable.note.size(), std::string("Upload failed: ").size());
    EXPECT_EQ(gw().requests("/files/upload").size(), cases.size());
}

}  // namespace
}  // namespace tavik::test
