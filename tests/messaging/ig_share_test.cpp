#include "core/messaging/ig_share.h"
#include "core/messaging/avatar_file.h"
#include "core/messaging/ig_ids.h"
#include "core/messaging/ig_share_links.h"
#include "core/platform/atomic_file.h"
#include "core/platform/media_probe.h"
#include "core/team/image_decoding.h"
#include "ig_reader_fixture.h"
#include "loopback_public_host.h"
#include "support/child_process.h"
#include "support/test_gateway.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <tuple>

namespace tavik::test {
namespace {

namespace fs = std::filesystem;

const std::string kShareTestPng("\x89PNG\r\n\x1a\n", 8);

// A media file made by the ffmpeg program into `folder`; its bytes.
std::string ffmpegFixture(const fs::path& folder, const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back((folder / name).string());
    EXPECT_EQ(run(argv), 0) << "ffmpeg " << name;
    return readFile(folder / name).value_or("");
}

class IGShareTest : public IGReaderTest {
protected:
    void SetUp() override {
        IGReaderTest::SetUp();
        workspace_ = home_->path() / "workspace";
        temp_ = home_->path() / "tmp";
        fixtures_ = home_->path() / "fixtures";
        fs::create_directories(temp_);
        fs::create_directories(fixtures_);
        ImageDecoding::install([](std::string_view bytes) {
            return bytes.substr(0, 8) == kShareTestPng || bytes.substr(0, 3) == "\xFF\xD8\xFF";
        });
        AvatarFile::setAddressCheck(loopbackPlaysPublicHost(gateway_.port()));
        AvatarFile::setWrittenHook([this](const std::string& path) {
            std::lock_guard lock(mutex_);
            written_.push_back(path);
        });
        AvatarFile::forgetResolved();
        IGShare::Options o;
        o.db = db_.get();
        o.workspace = workspace_;
        o.tempFolder = temp_;
        o.fetchFromStore = [this](const std::string& path) {
            std::lock_guard lock(mutex_);
            askedStore_.push_back(path);
            return storeHas_;
        };
        o.reloadLive = [this] { ++reloads_; };
        o.queueCover = [this](const std::string& direct, const std::string& link, const std::string& id) {
            std::lock_guard lock(mutex_);
            queued_.emplace_back(direct, link, id);
        };
        share_ = std::make_unique<IGShare>(std::move(o));
    }
    void TearDown() override {
        share_.reset();
        AvatarFile::setWrittenHook(nullptr);
        AvatarFile::setAddressCheck(nullptr);
        AvatarFile::forgetResolved();
        ImageDecoding::install(nullptr);
        IGReaderTest::TearDown();
    }

    void addMessage(const std::string& id, const std::string& mid, const std::string& kind,
                    const std::string& extra = "") {
        exec("INSERT INTO messages (id, thread_id, external_id, direction, kind, body, sent_at, updated_at) VALUES ('" +
             id + "', 't_ig_x', '" + mid + "', 'in', '" + kind + "', '', 1, 1)");
        if (!extra.empty()) exec("UPDATE messages SET " + extra + " WHERE id = '" + id + "'");
    }
    void addEvent(const json& payload) {
        static int n = 0;
        std::string text = payload.dump();
        std::string quoted;
        for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        exec("INSERT INTO ig_events (ig_id, field, external_id, received_at, payload) VALUES ('biz', 'messages', 'e" +
             std::to_string(++n) + "', 1, '" + quoted + "')");
    }
    std::string url(const std::string& path) const { return gateway_.baseUrl() + path; }
    std::string media(const std::string& id) {
        return value("SELECT media_path FROM messages WHERE id = ?", id).value_or("∅");
    }
    // Every file under the home, relative to it, but the database's.
    std::vector<std::string> filesOutsideTheStore() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(home_->path())) {
            if (!e.is_regular_file() && !e.is_symlink()) continue;
            const std::string rel = e.path().lexically_relative(home_->path()).string();
            if (rel.rfind("db", 0) == 0 || rel.rfind("fixtures/", 0) == 0) continue;
            out.push_back(rel);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path workspace_, temp_, fixtures_;
    TestGateway gateway_{TestGateway::Mode::tls};
    std::unique_ptr<IGShare> share_;
    std::mutex mutex_;
    std::vector<std::string> written_, askedStore_;
    std::vector<std::tuple<std::string, std::string, std::string>> queued_;
    bool storeHas_ = false;
    std::atomic<int> reloads_{0};
};

TEST_F(IGShareTest, LinkRulesAsOneTable) {
    struct Case {
        const char* link;
        const char* shortcode;
    };
    for (const Case& c : std::vector<Case>{
             {"https://www.instagram.com/p/Cx7AbC9/?igsh=abc", "Cx7AbC9"},
             {"https://www.instagram.com/reel/Cx7AbC9/", "Cx7AbC9"},
             {"https://instagram.com/reels/Cx7_b-9/#top", "Cx7_b-9"},
             {"https://www.instagram.com/tv/ABCDE", "ABCDE"},
             {"https://www.instagram.com/stories/ana/3123456789/", ""},
             {"https://www.instagram.com/p/ABCD/", ""},                       // 4 characters
             {"https://www.instagram.com/p/ABCDEFGHIJKLMNOPQRSTUVWXY/", ""},  // 25 characters
             {"https://www.instagram.com/p/ABCDEFGHIJKLMNOPQRSTUVWX/", "ABCDEFGHIJKLMNOPQRSTUVWX"},
             {"https://www.instagram.com/p/Cx7.bC9/", ""},
             {"https://www.example.com/p/Cx7AbC9/", ""},
             {"https://www.instagram.com/p", ""},
             {"not a link", ""},
         }) {
        EXPECT_EQ(IGShareLinks::shortcode(c.link), c.shortcode) << c.link;
        const std::string cover =
            *c.shortcode ? "https://www.instagram.com/p/" + std::string(c.shortcode) + "/media/?size=l" : "";
        EXPECT_EQ(IGShareLinks::coverURL(c.link), cover) << c.link;
    }
    for (const auto& [type, word] : std::vector<std::pair<std::string, std::string>>{{"ig_reel", "Reel"},
                                                                                     {"share", "Post"},
                                                                                     {"image", "Photo"},
                                                                                     {"video", "Video"},
                                                                                     {"Video", "Attachment"},
                                                                                     {"reel", "Attachment"},
                                                                                     {"ig_post", "Attachment"},
                                                                                     {"", "Attachment"}})
        EXPECT_EQ(IGShareLinks::label(type), word) << type;
}

TEST_F(IGShareTest, ACoverComesAsAnImageElseAsAVideosFirstFrameElseFromTheStore) {
    std::string picture = kShareTestPng;
    picture.resize(4000, 'p');
    gateway_.on("GET", "/photo.png", Reply::text(picture, 200, "image/png"));
    const std::string video = ffmpegFixture(
        fixtures_, "clip.mp4", {"-f", "lavfi", "-i", "testsrc=duration=1:size=320x240:rate=25", "-pix_fmt", "yuv420p"});
    ASSERT_GT(video.size(), 1024u);
    gateway_.on("GET", "/clip.mp4", Reply::text(video, 200, "video/mp4"));
    gateway_.on("GET", "/tiny.mp4", Reply::text(video.substr(0, 1024), 200, "video/mp4"));
    // A link planted at the old predictable temporary name is never followed.
    fs::create_directories(home_->path() / "victim");
    std::ofstream(home_->path() / "victim" / "secret") << "keep";
    fs::create_symlink(home_->path() / "victim" / "secret", temp_ / "tavik-story-m_ig_video.mp4");
    for (const char* id : {"m_ig_photo", "m_ig_video", "m_ig_tiny", "m_ig_kept"}) addMessage(id, id, "share");

    EXPECT_EQ(share_->fetchCover(url("/photo.png"), "", "m_ig_photo"), "ig-media/m_ig_photo.jpg");
    EXPECT_EQ(readFile(workspace_ / "ig-media" / "m_ig_photo.jpg"), picture);

    EXPECT_EQ(share_->fetchCover(url("/clip.mp4"), "", "m_ig_video"), "ig-media/m_ig_video.jpg");
    const auto frame = readFile(workspace_ / "ig-media" / "m_ig_video.jpg");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(media("m_ig_video"), "ig-media/m_ig_video.jpg");
    EXPECT_FALSE(MediaProbe::firstFrameJpeg(fixtures_ / "nothing.mp4", 0.85));

    // 1,024 bytes are no video; the store is asked and lacks it.
    EXPECT_FALSE(share_->fetchCover(url("/tiny.mp4"), "", "m_ig_tiny"));
    EXPECT_EQ(media("m_ig_tiny"), "∅");
    storeHas_ = true;
    EXPECT_EQ(share_->fetchCover(url("/missing"), "", "m_ig_kept"), "ig-media/m_ig_kept.jpg");
    EXPECT_EQ(media("m_ig_kept"), "ig-media/m_ig_kept.jpg");

    EXPECT_EQ(askedStore_, (std::vector<std::string>{"ig-media/m_ig_tiny.jpg", "ig-media/m_ig_kept.jpg"}));
    EXPECT_EQ(written_, (std::vector<std::string>{"ig-media/m_ig_photo.jpg", "ig-media/m_ig_video.jpg"}));
    EXPECT_EQ(reloads_.load(), 3);
    // No video stays behind, and the planted link and its target are untouched.
    EXPECT_EQ(filesOutsideTheStore(),
              (std::vector<std::string>{"tmp/tavik-story-m_ig_video.mp4", "victim/secret",
                                        "workspace/ig-media/m_ig_photo.jpg", "workspace/ig-media/m_ig_video.jpg"}));
    EXPECT_EQ(readFile(home_->path() / "victim" / "secret"), "keep");
}

// Grey pixels of a picture or a video's first picture, scaled to 24 × 32.
std::string greyThumb(const fs::path& file) {
    return runCaptured({"ffmpeg", "-v", "error", "-i", file.string(), "-frames:v", "1", "-vf", "scale=24:32", "-f",
                        "rawvideo", "-pix_fmt", "gray", "-"},
                       environmentWith({}))
        .out;
}

TEST_F(IGShareTest, APhoneVideoGivesAnUprightFirstPicture) {
    ffmpegFixture(fixtures_, "plain.mp4",
                  {"-f", "lavfi", "-i", "testsrc=duration=1:size=320x240:rate=25", "-pix_fmt", "yuv420p"});
    ffmpegFixture(fixtures_, "turned.mp4",
                  {"-i", (fixtures_ / "plain.mp4").string(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
    const auto jpeg = MediaProbe::firstFrameJpeg(fixtures_ / "turned.mp4", IGShare::kFrameQuality);
    ASSERT_TRUE(jpeg);
    ASSERT_TRUE(writeFileAtomically(fixtures_ / "ours.jpg", *jpeg).empty());
    const auto size = runCaptured({"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0",
                                   (fixtures_ / "ours.jpg").string()},
                                  environmentWith({}));
    EXPECT_EQ(size.out, "240,320\n");
    // Turned the way a player turns it: ffmpeg's own upright picture.
    const std::string ours = greyThumb(fixtures_ / "ours.jpg");
    const std::string upright = greyThumb(fixtures_ / "turned.mp4");
    ASSERT_EQ(ours.size(), 24u * 32u);
    ASSERT_EQ(upright.size(), ours.size());
    long difference = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        difference += std::abs(int(static_cast<unsigned char>(ours[i])) - int(static_cast<unsigned char>(upright[i])));
    EXPECT_LT(difference / static_cast<long>(ours.size()), 12);
}

TEST_F(IGShareTest, VoiceAudioIsStoredWithItsLength) {
    const std::string tone = ffmpegFixture(
        fixtures_, "tone.m4a",
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=1.9996:sample_rate=44100", "-ac", "1", "-c:a", "aac"});
    gateway_.on("GET", "/tone.m4a", Reply::text(tone, 200, "audio/mp4"));
    Reply huge;
    huge.contentType = "audio/mp4";
    huge.fillerBytes = IGShare::kAudioLimit;
    gateway_.on("GET", "/huge.m4a", huge);
    addMessage("m_ig_a/b", "mid-a", "voice");
    addMessage("m_ig_long", "mid-l", "voice", "duration_ms = 5000");
    addMessage("m_ig_huge", "mid-h", "voice");

    const auto file = share_->fetchAudio(url("/tone.m4a"), "m_ig_a/b");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, workspace_ / "ig-media" / "va_m_ig_a_b.m4a");
    EXPECT_EQ(value("SELECT media_path || '|' || duration_ms FROM messages WHERE id = ?", "m_ig_a/b"),
              "ig-media/va_m_ig_a_b.m4a|1999");
    EXPECT_EQ(IGShare::durationMs(*file), 1999);

    // An existing length stays, but the measured one is still answered.
    EXPECT_EQ(share_->stampDuration(*file, "m_ig_long"), 1999);
    ASSERT_TRUE(share_->fetchAudio(url("/tone.m4a"), "m_ig_long"));
    EXPECT_EQ(value("SELECT duration_ms FROM messages WHERE id = ?", "m_ig_long"), "5000");
    EXPECT_EQ(IGShare::durationMs(fixtures_ / "missing.m4a"), 0);

    const auto before = gateway_.requestCount();
    EXPECT_FALSE(share_->fetchAudio("http://" + url("/tone.m4a").substr(8), "m_ig_huge"));
    EXPECT_EQ(gateway_.requestCount(), before);
    // 25 MiB exactly is refused, and the store is asked instead.
    EXPECT_FALSE(share_->fetchAudio(url("/huge.m4a"), "m_ig_huge"));
    EXPECT_EQ(askedStore_, (std::vector<std::string>{"ig-media/va_m_ig_huge.m4a"}));
    EXPECT_EQ(value("SELECT IFNULL(media_path, 'none') FROM messages WHERE id = ?", "m_ig_huge"), "none");
    EXPECT_EQ(written_, (std::vector<std::string>{"ig-media/va_m_ig_a_b.m4a", "ig-media/va_m_ig_long.m4a"}));
}

TEST_F(IGShareTest, HostileNamesAndAddressesFetchAndWriteNothing) {
    std::string picture = kShareTestPng;
    picture.resize(4000, 'p');
    gateway_.on("GET", "/photo.png", Reply::text(picture, 200, "image/png"));
    gateway_.on("GET", "/voice.m4a", Reply::text(std::string(3000, 'a'), 200, "audio/mp4"));
    for (const std::string id : {"m_ig_../../evil", "m_ig_a/b", "m_ig_a b", "m_ig_é"})
        EXPECT_FALSE(share_->fetchCover(url("/photo.png"), "", id)) << id;
    // A voice file name turns every other byte into "_"; only an id too long
    // for a store name is refused.
    EXPECT_FALSE(share_->fetchAudio(url("/voice.m4a"), std::string(200, 'm')));
    EXPECT_EQ(gateway_.requestCount(), 0u);

    // A slash in a voice message's id becomes "_": the file stays in its folder.
    ASSERT_TRUE(share_->fetchAudio(url("/voice.m4a"), "m_ig_../../evil"));
    EXPECT_TRUE(fs::exists(workspace_ / "ig-media" / "va_m_ig_.._.._evil.m4a"));

    // The cloud metadata address is never connected to, as a picture, a
    // video or audio; only the picture store is asked for the cover.
    addMessage("m_ig_meta", "mid-m", "share");
    EXPECT_FALSE(share_->fetchCover("https://169.254.169.254/latest/meta-data/", "", "m_ig_meta"));
    EXPECT_FALSE(share_->fetchAudio("https://169.254.169.254/latest/meta-data/", "m_ig_meta"));
    EXPECT_EQ(askedStore_, (std::vector<std::string>{"ig-media/m_ig_meta.jpg", "ig-media/va_m_ig_meta.m4a"}));
    EXPECT_EQ(media("m_ig_meta"), "∅");
    EXPECT_EQ(filesOutsideTheStore(), (std::vector<std::string>{"workspace/ig-media/va_m_ig_.._.._evil.m4a"}));
}

TEST_F(IGShareTest, TheBackfillRunsOnceAndTheCoverPassAtEveryLaunch) {
    auto share = [](const std::string& mid, const std::string& type, const std::string& link, const char* title) {
        json attachment = {{"type", type}, {"payload", {{"url", link}}}};
        if (title) attachment["payload"]["title"] = title;
        return json{{"message", {{"mid", mid}, {"attachments", {attachment}}}}};
    };
    addEvent(share("mid-reel", "IG_REEL", "https://www.instagram.com/reel/Cx7AbC9/", "My reel"));
    addEvent(share("mid-post", "share", "https://www.instagram.com/p/PostCode1/", nullptr));
    addEvent(share("mid-linked", "share", "https://www.instagram.com/p/OtherOne1/", nullptr));
    addEvent(share("mid-plain", "image", "https://cdn.example.com/photo.jpg", nullptr));
    addEvent({{"message", "not an object"}});
    addEvent(
        {{"message", {{"mid", "mid-story"}, {"reply_to", {{"story", {{"url", "https://cdn.example.com/s.jpg"}}}}}}}});
    addEvent({{"message", {{"mid", "mid-bare-story"}, {"reply_to", {{"story", {{"id", "1"}}}}}}}});
    exec(
        "INSERT INTO ig_events (ig_id, field, external_id, received_at, payload) VALUES ('biz', 'messages', 'bad', 1, "
        "'{not json')");
    addMessage(IGIds::message("mid-reel"), "mid-reel", "text");
    addMessage(IGIds::message("mid-post"), "mid-post", "text");
    addMessage(IGIds::message("mid-linked"), "mid-linked", "text", "media_link = 'https://kept.example/x'");
    addMessage(IGIds::message("mid-plain"), "mid-plain", "media");
    addMessage(IGIds::message("mid-story"), "mid-story", "story_reply");
    addMessage(IGIds::message("mid-bare-story"), "mid-bare-story", "story_reply");

    share_->backfillExisting();
    EXPECT_EQ(db_->metaValue(IGShare::kBackfilledKey), "1");
    EXPECT_EQ(value("SELECT kind || '|' || body || '|' || media_link || '|' || IFNULL(media_title, 'NULL') FROM "
                    "messages WHERE external_id = ?",
                    "mid-reel"),
              "share|Reel|https://www.instagram.com/reel/Cx7AbC9/|My reel");
    EXPECT_EQ(value("SELECT kind || '|' || body || '|' || IFNULL(media_title, 'NULL') FROM messages WHERE "
                    "external_id = ?",
                    "mid-post"),
              "share|Post|NULL");
    EXPECT_EQ(value("SELECT kind || '|' || media_link FROM messages WHERE external_id = ?", "mid-linked"),
              "text|https://kept.example/x");
    EXPECT_EQ(value("SELECT kind FROM messages WHERE external_id = ?", "mid-plain"), "media");
    using Queued = std::tuple<std::string, std::string, std::string>;
    const std::vector<Queued> fromBackfill = {
        {"", "https://www.instagram.com/reel/Cx7AbC9/", IGIds::message("mid-reel")},
        {"", "https://www.instagram.com/p/PostCode1/", IGIds::message("mid-post")},
        {"", "https://www.instagram.com/p/OtherOne1/", IGIds::message("mid-linked")}};
    EXPECT_EQ(queued_, fromBackfill);

    // A second launch leaves the rows alone even where the first changed nothing.
    exec("UPDATE messages SET media_link = '', kind = 'text' WHERE external_id = 'mid-reel'");
    queued_.clear();
    share_->backfillExisting();
    EXPECT_EQ(value("SELECT kind FROM messages WHERE external_id = ?", "mid-reel"), "text");
    EXPECT_TRUE(queued_.empty());

    // Shares and story replies without a picture: covers by their link,
    // stories by their own address, a story without one not at all.
    exec("UPDATE messages SET media_path = 'ig-media/done.jpg' WHERE external_id = 'mid-linked'");
    share_->fillMissingCovers();
    EXPECT_EQ(queued_, (std::vector<Queued>{
                           {"https://www.instagram.com/p/PostCode1/media/?size=l", "", IGIds::message("mid-post")},
                           {"https://cdn.example.com/s.jpg", "", IGIds::message("mid-story")}}));
    queued_.clear();
    share_->fillMissingCovers();
    EXPECT_EQ(queued_.size(), 2u);
}

TEST_F(IGShareTest, VoiceRepairMeasuresFilesItHasAndFetchesTheRest) {
    const std::string tone = ffmpegFixture(
        fixtures_, "tone.m4a",
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=1.9996:sample_rate=44100", "-ac", "1", "-c:a", "aac"});
    gateway_.on("GET", "/v.m4a", Reply::text(tone, 200, "audio/mp4"));
    addMessage("m_ig_here", "mid-here", "voice", "media_path = 'ig-media/here.m4a'");
    addMessage("m_ig_gone", "mid-gone", "voice");
    fs::create_directories(workspace_ / "ig-media");
    fs::copy_file(fixtures_ / "tone.m4a", workspace_ / "ig-media" / "here.m4a");
    share_->repairVoice({{"m_ig_here", url("/v.m4a"), "ig-media/here.m4a", (workspace_ / "ig-media/here.m4a").string()},
                         {"m_ig_gone", url("/v.m4a"), "", std::nullopt}});
    share_->settle();
    EXPECT_EQ(value("SELECT media_path || '|' || duration_ms FROM messages WHERE id = ?", "m_ig_here"),
              "ig-media/here.m4a|1999");
    EXPECT_EQ(value("SELECT media_path || '|' || duration_ms FROM messages WHERE id = ?", "m_ig_gone"),
              "ig-media/va_m_ig_gone.m4a|1999");
    EXPECT_EQ(gateway_.requests("/v.m4a").size(), 1u);
    EXPECT_GE(reloads_.load(), 1);
}

}  // namespace
}  // namespace tavik::test
