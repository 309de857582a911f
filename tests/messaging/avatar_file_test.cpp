#include "core/messaging/avatar_file.h"
#include "core/net/public_host_guard.h"
#include "core/platform/atomic_file.h"
#include "core/team/image_decoding.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tavik {
namespace {

namespace fs = std::filesystem;
using test::Reply;
using test::StreamPiece;
using test::TestGateway;

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);
const std::string kJpegSignature("\xFF\xD8\xFF\xE0", 4);

// Bytes the test decoder takes for a picture: a PNG or JPEG signature and filler.
std::string pictureBytes(std::size_t size, const std::string& signature = kPngSignature) {
    std::string bytes = signature;
    bytes.resize(size, 'p');
    return bytes;
}

// A chunked answer with no announced length.
Reply chunkedPicture(std::size_t size) {
    std::string bytes = pictureBytes(size);
    std::vector<StreamPiece> pieces;
    constexpr std::size_t kPiece = 512 * 1024;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) pieces.push_back({{}, bytes.substr(at, kPiece)});
    return Reply::stream(std::move(pieces), test::StreamEnd::finish, "image/png");
}

void touch(const fs::path& path, const std::string& bytes = "picture") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class AvatarFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        gateway.setCompression(false);
        ImageDecoding::install([](std::string_view bytes) {
            return bytes.substr(0, kPngSignature.size()) == kPngSignature ||
                   bytes.substr(0, kJpegSignature.size()) == kJpegSignature;
        });
        publicPorts.insert(gateway.port());
        // The guard as the program has it, except that the loopback servers
        // listed here play public hosts.
        AvatarFile::setAddressCheck([this](const sockaddr* sa, socklen_t length) {
            if (sa->sa_family == AF_INET) {
                auto* in = reinterpret_cast<const sockaddr_in*>(sa);
                if (ntohl(in->sin_addr.s_addr) == INADDR_LOOPBACK && publicPorts.count(ntohs(in->sin_port)))
                    return true;
            }
            return PublicHost::allowsAddress(sa, length);
        });
        AvatarFile::setWrittenHook([this](const std::string& relative) {
            std::lock_guard lock(writtenMutex);
            written.push_back(relative);
        });
        AvatarFile::forgetResolved();
    }
    void TearDown() override {
        AvatarFile::setWrittenHook(nullptr);
        AvatarFile::setAddressCheck(nullptr);
        AvatarFile::forgetResolved();
        ImageDecoding::install(nullptr);
    }

    std::optional<std::string> download(const std::string& url, const std::string& key,
                                        std::string_view folder = AvatarFile::kAvatarsFolder) {
        return AvatarFile::download(url, key, folder, workspace.path());
    }
    std::optional<fs::path> resolve(const std::string& stored, std::string_view folder) {
        return AvatarFile::resolve(stored, folder, workspace.path());
    }
    std::string url(const std::string& path) const { return gateway.baseUrl() + path; }
    std::vector<std::string> writtenPaths() {
        std::lock_guard lock(writtenMutex);
        return written;
    }

    test::TempDir workspace;
    test::TempDir elsewhere;
    TestGateway gateway{TestGateway::Mode::tls};
    std::set<int> publicPorts;
    std::mutex writtenMutex;
    std::vector<std::string> written;
};

TEST_F(AvatarFileTest, BoundedReadTakesExactlyTheLimitWhateverTheStatus) {
    gateway.on("GET", "/ten", Reply::text(std::string(10, 'x'), 404));
    gateway.on("GET", "/eleven", Reply::text(std::string(11, 'x')));
    gateway.on("GET", "/eleven-chunked", Reply::stream({{{}, "xxxxxx"}, {{}, "xxxxx"}}));
    auto read = [&](const std::string& path) {
        HttpRequest r;
        r.url = url(path);
        return AvatarFile::read(r, 10);
    };
    auto ten = read("/ten");
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->status, 404);
    EXPECT_EQ(ten->body, std::string(10, 'x'));
    EXPECT_FALSE(read("/eleven"));
    EXPECT_FALSE(read("/eleven-chunked"));
    EXPECT_FALSE(read("/unscripted")) << "a 404 of more than ten bytes";
}

TEST_F(AvatarFileTest, DownloadWritesThePictureAsJpegAndTellsTheHook) {
    const std::string png = pictureBytes(4000);
    gateway.on("GET", "/pic.png", Reply::text(png, 200, "image/png"));

    auto stored = download(url("/pic.png"), "ig_1abc");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, "avatars/ig_1abc.jpg");
    EXPECT_EQ(readFile(workspace.path() / "avatars" / "ig_1abc.jpg"), png);
    EXPECT_EQ(writtenPaths(), std::vector<std::string>{"avatars/ig_1abc.jpg"});
    EXPECT_EQ(resolve(*stored, AvatarFile::kAvatarsFolder), workspace.path() / "avatars" / "ig_1abc.jpg");

    // A second download under the same key replaces the file.
    const std::string jpeg = pictureBytes(3000, kJpegSignature);
    gateway.on("GET", "/pic.jpg", Reply::text(jpeg, 200, "image/jpeg"));
    EXPECT_EQ(download(url("/pic.jpg"), "ig_1abc"), "avatars/ig_1abc.jpg");
    EXPECT_EQ(readFile(workspace.path() / "avatars" / "ig_1abc.jpg"), jpeg);

    // Without a hook the file is still written, and nothing else happens.
    AvatarFile::setWrittenHook(nullptr);
    EXPECT_EQ(download(url("/pic.png"), "m_2", AvatarFile::kInstagramFolder), "ig-media/m_2.jpg");
    EXPECT_TRUE(fs::exists(workspace.path() / "ig-media" / "m_2.jpg"));
    EXPECT_EQ(writtenPaths().size(), 2u);
}

TEST_F(AvatarFileTest, OnlyHttpsAddressesAreFetched) {
    TestGateway plain;
    plain.setCompression(false);
    plain.on("GET", "/pic", Reply::text(pictureBytes(1000)));
    publicPorts.insert(plain.port());  // would be let through, were it asked
    gateway.on("GET", "/pic", Reply::text(pictureBytes(1000)));

    struct Case {
        std::string url;
        bool stored;
    };
    const std::string host = "127.0.0.1:" + std::to_string(gateway.port());
    const Case cases[] = {
        {"https://" + host + "/pic", true},
        {"HTTPS://" + host + "/pic", true},
        {"hTtPs://" + host + "/pic", true},
        {plain.baseUrl() + "/pic", false},
        {"HTTP://127.0.0.1:" + std::to_string(plain.port()) + "/pic", false},
        {"ftp://" + host + "/pic", false},
        {"file://" + (workspace.path() / "x").string(), false},
        {"//" + host + "/pic", false},
        {"", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(download(c.url, "k").has_value(), c.stored) << c.url;
    }
    EXPECT_EQ(plain.requestCount(), 0u);
    EXPECT_EQ(gateway.requestCount(), 3u);
}

TEST_F(AvatarFileTest, AnswerMustBeALargeEnoughPictureWithStatus200) {
    gateway.on("GET", "/256", Reply::text(pictureBytes(256)));
    gateway.on("GET", "/257", Reply::text(pictureBytes(257)));
    gateway.on("GET", "/not-a-picture", Reply::text(std::string(5000, 'x')));
    gateway.on("GET", "/gone", Reply::text(pictureBytes(5000), 404));
    gateway.on("GET", "/moved", Reply::text(pictureBytes(5000), 203));

    EXPECT_FALSE(download(url("/256"), "a"));
    EXPECT_EQ(download(url("/257"), "b"), "avatars/b.jpg");
    EXPECT_FALSE(download(url("/not-a-picture"), "c"));
    EXPECT_FALSE(download(url("/gone"), "d"));
    EXPECT_FALSE(download(url("/moved"), "e"));
    for (auto key : {"a", "c", "d", "e"})
        EXPECT_FALSE(fs::exists(workspace.path() / "avatars" / (std::string(key) + ".jpg")));
}

TEST_F(AvatarFileTest, SixMebibytesIsTheLargestPictureWithOrWithoutALength) {
    const std::size_t limit = AvatarFile::kDownloadLimit;
    ASSERT_EQ(limit, 6291456u);
    gateway.on("GET", "/limit", Reply::text(pictureBytes(limit), 200, "image/png"));
    gateway.on("GET", "/over", Reply::text(pictureBytes(limit + 1), 200, "image/png"));
    gateway.on("GET", "/limit-chunked", chunkedPicture(limit));
    gateway.on("GET", "/over-chunked", chunkedPicture(limit + 1));

    EXPECT_EQ(download(url("/limit"), "limit"), "avatars/limit.jpg");
    EXPECT_EQ(fs::file_size(workspace.path() / "avatars" / "limit.jpg"), limit);
    EXPECT_FALSE(download(url("/over"), "over"));
    EXPECT_EQ(download(url("/limit-chunked"), "limit-chunked"), "avatars/limit-chunked.jpg");
    EXPECT_FALSE(download(url("/over-chunked"), "over-chunked"));
    EXPECT_FALSE(fs::exists(workspace.path() / "avatars" / "over.jpg"));
    EXPECT_FALSE(fs::exists(workspace.path() / "avatars" / "over-chunked.jpg"));
}

TEST_F(AvatarFileTest, KeysAndFoldersThatAreNotOneFileAreRefusedBeforeAnyFetch) {
    gateway.on("GET", "/pic", Reply::text(pictureBytes(1000)));
    struct Case {
        std::string key;
        std::string folder;
    };
    const Case cases[] = {
        {"../escape", "avatars"}, {"..", "avatars"},  {"a/b", "avatars"},
        {"/etc/x", "avatars"},    {"", "avatars"},    {std::string("a\0b", 3), "avatars"},
        {"k", "../avatars"},      {"k", "Documents"}, {"k", ""},
        {"k", "avatars/inner"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(AvatarFile::download(url("/pic"), c.key, c.folder, workspace.path()))
            << c.key << " in " << c.folder;
    }
    EXPECT_EQ(gateway.requestCount(), 0u);
    EXPECT_FALSE(fs::exists(workspace.path().parent_path() / "escape.jpg"));
    EXPECT_TRUE(writtenPaths().empty());
}

TEST_F(AvatarFileTest, PrivateAddressesAreNeverFetched) {
    TestGateway privateServer(TestGateway::Mode::tls);
    privateServer.on("GET", "/pic", Reply::text(pictureBytes(1000)));
    const std::string port = std::to_string(gateway.port());
    // The metadata service, on the very port the test lets through on loopback,
    // and a loopback server that plays no public host.
    EXPECT_FALSE(download("https://169.254.169.254:" + port + "/pic", "meta"));
    EXPECT_FALSE(download("https://169.254.169.254/latest/meta-data", "meta"));
    EXPECT_FALSE(download(privateServer.baseUrl() + "/pic", "loop"));
    EXPECT_FALSE(download(privateServer.baseUrlFor("localhost") + "/pic", "loop"));
    EXPECT_EQ(privateServer.requestCount(), 0u);

    // Without the test's allowance the loopback gateway is private too.
    AvatarFile::setAddressCheck(nullptr);
    gateway.on("GET", "/pic", Reply::text(pictureBytes(1000)));
    EXPECT_FALSE(download(url("/pic"), "loop"));
    EXPECT_EQ(gateway.requestCount(), 0u);
}

TEST_F(AvatarFileTest, ResolvesTrimmedRelativePathsAndRemembersUnderTheStoredText) {
    const fs::path file = workspace.path() / "avatars" / "ig_7.jpg";
    touch(file);
    EXPECT_EQ(resolve(" \tavatars/ig_7.jpg  ", "avatars"), file);

    // Remembered under the untrimmed text: it answers after the file is gone,
    // the trimmed text does not, until the memory is emptied.
    fs::remove(file);
    EXPECT_EQ(resolve(" \tavatars/ig_7.jpg  ", "avatars"), file);
    EXPECT_FALSE(resolve("avatars/ig_7.jpg", "avatars"));
    EXPECT_EQ(resolve(" \tavatars/ig_7.jpg  ", "ig-media"), std::nullopt) << "the folder is part of the key";
    AvatarFile::forgetResolved();
    EXPECT_FALSE(resolve(" \tavatars/ig_7.jpg  ", "avatars"));

    // A miss is looked up again next time.
    EXPECT_FALSE(resolve("avatars/later.jpg", "avatars"));
    touch(workspace.path() / "avatars" / "later.jpg");
    EXPECT_EQ(resolve("avatars/later.jpg", "avatars"), workspace.path() / "avatars" / "later.jpg");

    for (const char* blank : {"", " ", " \t  "}) EXPECT_FALSE(resolve(blank, "avatars")) << '"' << blank << '"';
    touch(workspace.path() / "avatars" / " ");
    EXPECT_FALSE(resolve(" ", "avatars")) << "an all-space path names no file";
}

TEST_F(AvatarFileTest, PathsFromAnotherMachineAreFoundByNameInTheMediaFolders) {
    const std::string otherMac = "/Users/coach/Library/Application Support/Tavik/ab12/ig-media/m_9.jpg";
    const fs::path inAvatars = workspace.path() / "avatars" / "m_9.jpg";
    const fs::path inMedia = workspace.path() / "ig-media" / "m_9.jpg";
    touch(inAvatars);
    touch(inMedia);
    EXPECT_EQ(resolve(otherMac, "avatars"), inAvatars);

    AvatarFile::forgetResolved();
    fs::remove(inAvatars);
    EXPECT_EQ(resolve(otherMac, "avatars"), inMedia);

    AvatarFile::forgetResolved();
    fs::remove(inMedia);
    EXPECT_FALSE(resolve(otherMac, "avatars"));

    // An absolute path into this workspace's own media folders answers as it is.
    touch(workspace.path() / "LinkArt" / "hero.jpg");
    EXPECT_EQ(resolve((workspace.path() / "LinkArt" / "hero.jpg").string(), "LinkArt"),
              workspace.path() / "LinkArt" / "hero.jpg");
}

TEST_F(AvatarFileTest, NeverResolvesOutsideTheMediaFolders) {
    touch(workspace.path() / "tavik.sqlite");
    touch(workspace.path() / "avatars" / "mine.jpg");
    touch(elsewhere.path() / "secret.jpg");
    touch(elsewhere.path() / "avatars" / "private.jpg");
    fs::create_symlink(elsewhere.path() / "secret.jpg", workspace.path() / "avatars" / "link.jpg");

    const std::string cases[] = {
        (elsewhere.path() / "secret.jpg").string(),
        (elsewhere.path() / "avatars" / "private.jpg").string(),
        (workspace.path() / "tavik.sqlite").string(),
        (workspace.path() / "avatars" / ".." / "tavik.sqlite").string(),
        "tavik.sqlite",
        "avatars/../tavik.sqlite",
        "avatars/../../" + elsewhere.path().filename().string() + "/secret.jpg",
        "../" + elsewhere.path().filename().string() + "/secret.jpg",
        "avatars/link.jpg",
        "avatars",
        "avatars/..",
        "/",
    };
    for (const auto& stored : cases) EXPECT_FALSE(resolve(stored, "avatars")) << stored;
    // Files of the media folders are still found by name, however the path reached them.
    EXPECT_EQ(resolve((elsewhere.path() / "mine.jpg").string(), "avatars"), workspace.path() / "avatars" / "mine.jpg");
}

}  // namespace
}  // namespace tavik
