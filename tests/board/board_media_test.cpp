// Card thumbnails (the old thumbnail file, the decode cache, the start-up
// repair) and media files (copies, the two indexes, links), with a picture
// layer that records what it is asked.
#include "core/board/board_store.h"
#include "core/board/signposter.h"
#include "core/platform/preferences.h"
#include "core/util/base64.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace tavik::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// What the store asked of the picture layer, and what it answers.
struct RecordingImaging {
    std::vector<std::pair<std::string, int>> decodes;  // bytes, maxPixel
    std::vector<fs::path> imageThumbs;
    std::vector<fs::path> videoThumbs;
    bool fullSizeOnly = false;  // a downsampled decode fails, a full one works

    BoardImaging imaging() {
        BoardImaging out;
        out.decode = [this](const std::string& bytes, int maxPixel) -> std::optional<BoardImage> {
            decodes.emplace_back(bytes, maxPixel);
            if (!bytes.starts_with("PIC") || (fullSizeOnly && maxPixel > 0)) return std::nullopt;
            return BoardImage{maxPixel > 0 ? maxPixel : 2000, 10, nullptr};
        };
        out.thumbFromImage = [this](const fs::path& file) -> BoardImaging::Thumb {
            imageThumbs.push_back(file);
            return {"data:image/jpeg;base64,SU1H", 1.5};
        };
        // Only files whose media id says "vid" have a picture.
        out.thumbFromVideo = [this](const fs::path& file) -> BoardImaging::Thumb {
            videoThumbs.push_back(file);
            if (file.filename().string().find("vid") == std::string::npos) return {std::nullopt, 1.0};
            return {"data:image/jpeg;base64,VklE", 0.5};
        };
        return out;
    }
};

class BoardMediaTest : public ::testing::Test {
protected:
    std::unique_ptr<BoardStore> make(std::optional<fs::path> linkFolder = std::nullopt) {
        BoardStore::Options o;
        o.folder = ws();
        o.legacyFolder = legacy();
        o.clock = &clock;
        o.scheduler = &scheduler;
        o.defaults = &defaults;
        o.linkFolder = linkFolder.value_or(fs::path());
        o.imaging = fake.imaging();
        fs::create_directories(o.folder);
        return std::make_unique<BoardStore>(o);
    }
    static void write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path ws() const { return home.path() / "ws"; }
    fs::path legacy() const { return home.path() / "legacy"; }
    // Where links go when the options name no folder.
    fs::path defaultLinks() const { return home.path() / "run" / "media-links"; }
    static std::string pictureURL(const std::string& bytes) { return "data:image/png;base64," + base64Encode(bytes); }

    TempHome home;
    ManualClock clock{1'800'000'000.0};
    ManualDelayScheduler scheduler;
    Preferences defaults{"com.tavikapp.boards-media-test"};
    RecordingImaging fake;
};

Node cardWith(const std::string& id, const json& data) {
    Node node;
    node.id = id;
    node.type = "video";
    node.data = data;
    return node;
}

TEST_F(BoardMediaTest, ThumbURLReadsTheCardOrTheOldThumbnailFile) {
    write(ws() / "thumbs.json", R"({"stored": "data:image/png;base64,T0xE", "number": 3})");
    auto store = make();
    store->load();
    EXPECT_EQ(store->thumbURLs(), (std::map<std::string, std::string>{{"stored", "data:image/png;base64,T0xE"}}));

    const struct {
        const char* id;
        json data;
        std::optional<std::string> url;
    } cases[] = {
        {"inline", {{"thumb", "data:image/png;base64,SU5M"}}, "data:image/png;base64,SU5M"},
        {"stored", {{"thumb", "@thumbstore"}}, "data:image/png;base64,T0xE"},
        {"unstored", {{"thumb", "@thumbstore"}}, std::nullopt},
        {"number", {{"thumb", "@thumbstore"}}, std::nullopt},  // its file entry was not text
        {"web", {{"thumb", "https://example.com/a.png"}}, std::nullopt},
        {"empty", {{"thumb", ""}}, std::nullopt},
        {"typed", {{"thumb", 7}}, std::nullopt},
        {"none", json::object(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(store->thumbURL(cardWith(c.id, c.data)), c.url) << c.id;

    // The card's image comes through the same lookup.
    fake.decodes.clear();
    write(ws() / "thumbs.json", json{{"pic", pictureURL("PIC-stored")}}.dump());
    store->load();
    const auto image = store->thumbImage(cardWith("pic", {{"thumb", "@thumbstore"}}), 320);
    ASSERT_TRUE(image);
    ASSERT_EQ(fake.decodes.size(), 1u);
    EXPECT_EQ(fake.decodes[0], (std::pair<std::string, int>{"PIC-stored", 320}));
    EXPECT_FALSE(store->thumbImage(cardWith("pic", {{"thumb", "https://example.com"}}), 320));
}

TEST_F(BoardMediaTest, DecodesOncePerURLAndSizeInsideASignpostInterval) {
    auto store = make();
    const auto url = pictureURL("PIC-one");
    const int before = Signposter::scene().count("thumb.decode");

    ASSERT_TRUE(store->decodeDataURL(url, 320));
    EXPECT_EQ(store->decodeDataURL(url, 320)->width, 320);  // from the cache
    EXPECT_EQ(store->decodeDataURL(url, 640)->width, 640);  // a second entry
    EXPECT_EQ(store->decodeDataURL(url, 640)->width, 640);
    EXPECT_EQ(store->decodeDataURL(url, 0)->width, 2000);  // full size
    EXPECT_EQ(fake.decodes,
              (std::vector<std::pair<std::string, int>>{{"PIC-one", 320}, {"PIC-one", 640}, {"PIC-one", 0}}));
    EXPECT_EQ(Signposter::scene().count("thumb.decode"), before + 3);
    EXPECT_EQ(Signposter::scene().open("thumb.decode"), 0);

    // Base64 wrapped over lines, as other programs write it.
    std::string wrapped = pictureURL("PIC-wrapped-over-lines");
    wrapped.insert(30, "\r\n");
    wrapped.insert(40, "\n ");
    ASSERT_TRUE(store->decodeDataURL(wrapped, 320));
    EXPECT_EQ(fake.decodes.back().first, "PIC-wrapped-over-lines");

    // A decoder that cannot downsample falls back to the full picture, cached under the size asked for.
    fake.fullSizeOnly = true;
    fake.decodes.clear();
    const auto other = pictureURL("PIC-two");
    EXPECT_EQ(store->decodeDataURL(other, 320)->width, 2000);
    EXPECT_TRUE(store->decodeDataURL(other, 320));
    EXPECT_EQ(fake.decodes, (std::vector<std::pair<std::string, int>>{{"PIC-two", 320}, {"PIC-two", 0}}));
}

TEST_F(BoardMediaTest, BadDataURLsGiveNothingAndAreNotCached) {
    auto store = make();
    const struct {
        std::string url;
        std::size_t decodesEachTime;  // reaching the decoder, or refused before
    } cases[] = {
        {"image/png;base64," + base64Encode("PIC"), 0},      // not "data:"
        {"data:image/png;base64" + base64Encode("PIC"), 0},  // no comma
        {"data:image/png;base64,UElD=", 0},                  // not whole base64
        {"data:image/png;base64,!!!", 1},                    // no bytes at all
        {pictureURL("not a picture"), 1},
    };
    for (const auto& c : cases) {
        fake.decodes.clear();
        EXPECT_FALSE(store->decodeDataURL(c.url, 320)) << c.url;
        EXPECT_FALSE(store->decodeDataURL(c.url, 320)) << c.url;
        // A failure that reached the decoder (both sizes) is tried again the next time.
        EXPECT_EQ(fake.decodes.size(), c.decodesEachTime * 2 * 2) << c.url;
    }
}

// A document of media cards in every state the repair meets, with their files.
class BoardThumbRepairTest : public BoardMediaTest {
protected:
    void SetUp() override {
        const json nodes = json::array({
            {{"id", "a"}, {"type", "video"}, {"data", {{"mediaId", "m-img"}}}},
            {{"id", "b"}, {"type", "video"}, {"data", {{"mediaId", "m-gone"}, {"thumb", "https://x"}}}},
            {{"id", "c"}, {"type", "video"}, {"data", {{"mediaId", "m-heic"}}}},
            {{"id", "d"},
             {"type", "video"},
             {"data", {{"mediaId", "m-done"}, {"thumb", "data:image/png;base64,QQ=="}}}},
            {{"id", "e"}, {"type", "note"}, {"data", {{"text", "no media"}}}},
            {{"id", "f"}, {"type", "video"}, {"data", {{"mediaId", ""}}}},
            {{"id", "g"}, {"type", "video"}, {"data", {{"mediaId", "m-vid"}, {"thumb", "@thumbstore"}}}},
            {{"id", "h"}, {"type", "video"}, {"data", {{"mediaId", "../../planted"}}}},
        });
        write(ws() / "canvases.json", json::array({{{"id", "b1"}, {"nodes", nodes}}}).dump());
        write(home.path() / "planted", "outside the media folders");
        for (const char* id : {"m-img", "m-heic", "m-done", "m-vid"}) write(ws() / "media" / id, id);
        write(ws() / "media-index.json", R"({"m-img": "image/png", "m-heic": "image/heic", "m-vid": "video/mp4"})");
    }
};

TEST_F(BoardThumbRepairTest, RebuildsMissingThumbnailsOneCardAtATime) {
    auto store = make();
    store->load();
    ASSERT_EQ(store->canvases().size(), 1u);

    testing::internal::CaptureStderr();
    store->repairThumbs();
    EXPECT_TRUE(fake.imageThumbs.empty() && fake.videoThumbs.empty());  // returns before any card is handled
    const bool finished = eventually(
        [&] {
            MainThread::drain();
            return fake.imageThumbs.size() == 1 && fake.videoThumbs.size() == 2;
        },
        std::chrono::seconds(20));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished) << log;

    EXPECT_NE(log.find("tavik.native: thumbs — 6 node(s) with media, 5 missing a thumbnail\n"), std::string::npos)
        << log;
    // The image through its ".png" link, the others as videos: "image/heic" links as ".mp4".
    EXPECT_EQ(fake.imageThumbs, std::vector<fs::path>{defaultLinks() / "m-img.png"});
    EXPECT_EQ(fake.videoThumbs, (std::vector<fs::path>{defaultLinks() / "m-heic.mp4", defaultLinks() / "m-vid.mp4"}));
    EXPECT_NE(log.find("tavik.native: could not rebuild thumb for c\n"), std::string::npos) << log;
    // A card whose file is gone, or whose id names no media file, is skipped without a word.
    EXPECT_EQ(log.find("thumb for b"), std::string::npos);
    EXPECT_EQ(log.find("thumb for h"), std::string::npos);
    std::set<std::string> links;
    for (const auto& entry : fs::directory_iterator(defaultLinks())) links.insert(entry.path().filename().string());
    EXPECT_EQ(links, (std::set<std::string>{"m-heic.mp4", "m-img.png", "m-vid.mp4"}));
    EXPECT_EQ(MainThread::drain(), 0);

    // The rebuilt thumbnails go into the cards through the editing operations.
    if (!store->rawNodeDict("b1", "a")) GTEST_SKIP() << "the editing operations are not built yet";
    EXPECT_EQ(store->canvas("b1")->nodes[0].data.value("thumb", ""), "data:image/jpeg;base64,SU1H");
    EXPECT_EQ(store->canvas("b1")->nodes[6].data.value("thumb", ""), "data:image/jpeg;base64,VklE");
    EXPECT_EQ(store->rawNodeDict("b1", "g")->at("data").value("thumb", ""), "data:image/jpeg;base64,VklE");
    EXPECT_EQ(store->canvas("b1")->nodes[2].data.count("thumb"), 0u);
}

TEST_F(BoardThumbRepairTest, EndsQuietlyWhenTheStoreGoesOrNothingIsMissing) {
    auto store = make();
    store->load();
    store->repairThumbs();
    store.reset();
    MainThread::drain();
    EXPECT_TRUE(fake.imageThumbs.empty() && fake.videoThumbs.empty());

    write(
        ws() / "canvases.json",
        R"([{"id": "b1", "nodes": [{"id": "d", "type": "video", "data": {"mediaId": "m-done", "thumb": "data:,"}}]}])");
    store = make();
    store->load();
    testing::internal::CaptureStderr();
    store->repairThumbs();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "tavik.native: thumbs — 1 node(s) with media, 0 missing a thumbnail\n");
    EXPECT_EQ(MainThread::drain(), 0);
}

TEST_F(BoardMediaTest, SavesEachFileUnderAFreshIdWithItsType) {
    const auto source = home.path() / "photo.png";
    write(source, "png bytes");
    auto store = make();
    const auto first = store->saveMedia(source, "image/png");
    const auto second = store->saveMedia(source, "image/heic");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const auto& id : {*first, *second}) {
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        EXPECT_EQ(read(ws() / "media" / id), "png bytes");
    }
    EXPECT_EQ(json::parse(read(ws() / "media-index.json")), (json{{*first, "image/png"}, {*second, "image/heic"}}));
    EXPECT_EQ(store->mediaFileURL(*first), defaultLinks() / (*first + ".png"));
    EXPECT_EQ(store->mediaFileURL(*second), defaultLinks() / (*second + ".mp4"));

    // A copy that fails leaves no id anywhere.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store->saveMedia(home.path() / "missing.png", "image/png"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tavik.native: saveMedia copy failed: "), std::string::npos);
    EXPECT_EQ(json::parse(read(ws() / "media-index.json")).size(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(ws() / "media"), fs::directory_iterator()), 2);
}

TEST_F(BoardMediaTest, AnIndexThatCannotBeReadIsKeptAsideBeforeItIsReplaced) {
    write(ws() / "media-index.json", "{not json");
    write(home.path() / "a.png", "a");
    auto store = make();
    const auto id = store->saveMedia(home.path() / "a.png", "image/png");
    ASSERT_TRUE(id);
    EXPECT_EQ(json::parse(read(ws() / "media-index.json")), (json{{*id, "image/png"}}));
    EXPECT_EQ(read(ws() / "media-index.json.unreadable-1800000000"), "{not json");
}

TEST_F(BoardMediaTest, FindsFilesInTheWorkspaceBeforeTheLegacyFolder) {
    write(ws() / "media" / "both", "workspace");
    write(legacy() / "media" / "both", "legacy");
    write(legacy() / "media" / "old", "legacy only");
    write(ws() / "media-index.json", R"({"both": "image/png", "ghost": "video/mp4"})");
    write(legacy() / "media-index.json", R"({"both": "video/webm", "old": "audio/mpeg", "ghost": "video/mp4"})");
    auto store = make();

    const auto both = store->mediaFileURL("both");
    ASSERT_TRUE(both);
    EXPECT_EQ(*both, defaultLinks() / "both.png");  // the workspace index wins the type
    EXPECT_EQ(read(*both), "workspace");
    EXPECT_EQ(read(*store->mediaFileURL("old")), "legacy only");
    EXPECT_EQ(store->mediaFileURL("old")->filename(), fs::path("old.mp3"));
    EXPECT_FALSE(store->mediaFileURL("ghost"));  // indexed, but no file in either folder

    // The legacy entries never reach the workspace index.
    write(home.path() / "clip.mp4", "clip");
    const auto id = store->saveMedia(home.path() / "clip.mp4", "video/mp4");
    ASSERT_TRUE(id);
    EXPECT_EQ(json::parse(read(ws() / "media-index.json")),
              (json{{"both", "image/png"}, {"ghost", "video/mp4"}, {*id, "video/mp4"}}));
}

TEST_F(BoardMediaTest, LinksLiveInAPrivateFolderAndPointOnlyAtTheirFile) {
    write(ws() / "media" / "m1", "one");
    write(ws() / "media-index.json", R"({"m1": "image/jpeg"})");
    auto store = make();

    const auto link = store->mediaFileURL("m1");
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, defaultLinks() / "m1.jpg");
    EXPECT_EQ(fs::read_symlink(*link), ws() / "media" / "m1");
    struct stat folder {};
    ASSERT_EQ(::lstat(defaultLinks().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.st_uid, ::geteuid());

    // The second call reuses the same link.
    struct stat first {
    }, again{};
    ASSERT_EQ(::lstat(link->c_str(), &first), 0);
    EXPECT_EQ(store->mediaFileURL("m1"), link);
    ASSERT_EQ(::lstat(link->c_str(), &again), 0);
    EXPECT_EQ(first.st_ino, again.st_ino);

    // A link aimed elsewhere, or left dangling, is pointed back at the file.
    write(home.path() / "elsewhere", "secret");
    for (const fs::path& aim : {home.path() / "elsewhere", home.path() / "nothing-here"}) {
        fs::remove(*link);
        fs::create_symlink(aim, *link);
        EXPECT_EQ(store->mediaFileURL("m1"), link);
        EXPECT_EQ(read(*link), "one");
    }

    // A folder left open to others is made private again.
    ::chmod(defaultLinks().c_str(), 0777);
    EXPECT_EQ(store->mediaFileURL("m1"), link);
    ASSERT_EQ(::lstat(defaultLinks().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(BoardMediaTest, RefusesALinkFolderThatIsASymbolicLink) {
    write(ws() / "media" / "m1", "one");
    const auto real = home.path() / "someone-elses";
    fs::create_directories(real);
    const auto planted = home.path() / "links";
    fs::create_directory_symlink(real, planted);
    auto store = make(planted);

    EXPECT_EQ(store->mediaFileURL("m1"), ws() / "media" / "m1");  // the file itself, no link
    EXPECT_TRUE(fs::is_empty(real));
}

TEST_F(BoardMediaTest, IdsThatAreNotPlainNamesReachNoFile) {
    // Files where a path-like id would lead.
    write(home.path() / "x", "outside");
    write(ws() / "media" / "a" / "b", "nested");
    write(legacy() / "media" / "a" / "b", "nested");
    auto store = make();
    for (const std::string id : {"../../x", "/etc/passwd", "a/b", "", ".", "..", "a b", "a\\b", "m1\n"}) {
        EXPECT_FALSE(BoardStore::validMediaId(id)) << id;
        EXPECT_FALSE(store->mediaFileURL(id)) << id;
    }
    EXPECT_FALSE(fs::exists(defaultLinks()) && !fs::is_empty(defaultLinks()));
    for (const std::string id : {"Ab-9_z", "0123456789abcdef0123456789abcdef", "-", "_"})
        EXPECT_TRUE(BoardStore::validMediaId(id)) << id;
    EXPECT_TRUE(BoardStore::validMediaId(BoardStore::randomMediaId()));
}

}  // namespace
}  // namespace tavik::test
