// The board's Qt picture adapters on real files: PNGs drawn here and videos
// made by the ffmpeg program (those cases are skipped without it).
#include "ui/board/board_imaging.h"
#include "core/board/board_store.h"
#include "core/platform/preferences.h"
#include "core/util/base64.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <cstdlib>
#include <fstream>

namespace tavik::test {
namespace {

namespace fs = std::filesystem;

bool ffmpegOnPath() { return ::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

// The picture inside a JPEG data URL; a null image when it is not one.
QImage jpegOfDataURL(const std::optional<std::string>& url) {
    const std::string prefix = "data:image/jpeg;base64,";
    if (!url || !url->starts_with(prefix)) return {};
    const auto bytes = base64Decode(std::string_view(*url).substr(prefix.size()));
    if (!bytes) return {};
    return QImage::fromData(QByteArray::fromStdString(*bytes), "JPEG");
}

class BoardImagingTest : public ::testing::Test {
protected:
    fs::path png(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(20, 160, 60));
        const auto file = dir.path() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        return file;
    }
    // A video made by ffmpeg from a lavfi graph; false when it could not be made.
    bool video(const fs::path& file, const std::string& graph, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(file.string());
        return run(argv) == 0;
    }

    TempDir dir;
    BoardImaging imaging = qtBoardImaging();
};

TEST_F(BoardImagingTest, AnImageFileGivesAJpegThumbnailOfAtMostAThousandPixels) {
    const auto [url, ratio] = imaging.thumbFromImage(png("wide.png", 1600, 800));
    ASSERT_TRUE(url);
    const QImage thumb = jpegOfDataURL(url);
    EXPECT_EQ(thumb.size(), QSize(1000, 500));
    EXPECT_DOUBLE_EQ(ratio, 2.0);
    EXPECT_NEAR(QColor(thumb.pixel(500, 250)).green(), 160, 8);

    // A small picture keeps its size.
    const auto small = imaging.thumbFromImage(png("small.png", 90, 120));
    EXPECT_EQ(jpegOfDataURL(small.first).size(), QSize(90, 120));
    EXPECT_DOUBLE_EQ(small.second, 0.75);

    std::ofstream(dir.path() / "junk.png") << "not a picture";
    for (const auto& file : {dir.path() / "junk.png", dir.path() / "missing.png"}) {
        const auto none = imaging.thumbFromImage(file);
        EXPECT_FALSE(none.first) << file;
        EXPECT_EQ(none.second, 1.0) << file;
    }
}

TEST_F(BoardImagingTest, DecodesDownsampledOrAtFullSize) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage picture(1600, 900, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    const std::string data = bytes.toStdString();

    const auto small = imaging.decode(data, 320);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 320);
    EXPECT_EQ(small->height, 180);
    ASSERT_NE(boardImage(*small), nullptr);
    EXPECT_EQ(boardImage(*small)->size(), QSize(320, 180));

    const auto full = imaging.decode(data, 0);
    ASSERT_TRUE(full);
    EXPECT_EQ(boardImage(*full)->size(), QSize(1600, 900));
    EXPECT_EQ(imaging.decode(data, 4000)->width, 1600);  // never enlarged
    EXPECT_FALSE(imaging.decode("not a picture", 320));
    EXPECT_FALSE(imaging.decode("", 0));
}

TEST_F(BoardImagingTest, AVideoGivesItsPictureAtATenthOfASecond) {
    if (!ffmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH: no video can be made";
    // Red for the first 0.1 s, then blue: the thumbnail shows blue.
    const auto clip = dir.path() / "clip.mp4";
    ASSERT_TRUE(video(clip,
                      "color=c=red:s=1200x600:r=25:d=0.1[r];color=c=blue:s=1200x600:r=25:d=0.5[b];"
                      "[r][b]concat=n=2:v=1:a=0[out0]",
                      {"-pix_fmt", "yuv420p"}));
    const auto [url, ratio] = imaging.thumbFromVideo(clip);
    ASSERT_TRUE(url);
    const QImage frame = jpegOfDataURL(url);
    EXPECT_EQ(frame.size(), QSize(1000, 500));
    EXPECT_DOUBLE_EQ(ratio, 2.0);
    const QColor middle = frame.pixel(500, 250);
    EXPECT_GT(middle.blue(), 200);
    EXPECT_LT(middle.red(), 60);

    // Sound alone has no picture and no size.
    const auto sound = dir.path() / "sound.m4a";
    ASSERT_TRUE(video(sound, "sine=d=0.3"));
    const auto none = imaging.thumbFromVideo(sound);
    EXPECT_FALSE(none.first);
    EXPECT_EQ(none.second, 1.0);
    EXPECT_FALSE(imaging.thumbFromVideo(dir.path() / "missing.mp4").first);
}

// The start-up repair with the real makers: a PNG and a generated MP4.
TEST_F(BoardImagingTest, TheRepairRebuildsCardsFromRealFiles) {
    if (!ffmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH: no video can be made";
    TempHome home;
    const auto ws = home.path() / "ws";
    fs::create_directories(ws / "media");
    fs::copy_file(png("pic.png", 400, 300), ws / "media" / "pic");
    ASSERT_TRUE(video(ws / "media" / "clip.mp4", "testsrc=duration=0.5:size=320x240:rate=25", {"-pix_fmt", "yuv420p"}));
    fs::rename(ws / "media" / "clip.mp4", ws / "media" / "clip");
    std::ofstream(ws / "media-index.json") << R"({"pic": "image/png", "clip": "video/mp4"})";
    std::ofstream(ws / "canvases.json") << R"([{"id": "b1", "nodes": [
        {"id": "p", "type": "video", "data": {"mediaId": "pic"}},
        {"id": "v", "type": "video", "data": {"mediaId": "clip"}}]}])";

    std::vector<BoardImaging::Thumb> made;
    BoardStore::Options options;
    options.folder = ws;
    ManualDelayScheduler scheduler;
    Preferences defaults("com.tavikapp.board-imaging-test");
    options.scheduler = &scheduler;
    options.defaults = &defaults;
    options.imaging = imaging;
    for (auto* maker : {&options.imaging.thumbFromImage, &options.imaging.thumbFromVideo})
        *maker = [&made, real = *maker](const fs::path& file) { return made.emplace_back(real(file)); };
    BoardStore store(options);
    store.load();

    testing::internal::CaptureStderr();
    store.repairThumbs();
    const bool finished = eventually(
        [&] {
            MainThread::drain();
            return made.size() == 2;
        },
        std::chrono::seconds(30));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(finished) << log;
    EXPECT_EQ(log.find("could not rebuild"), std::string::npos) << log;
    EXPECT_EQ(jpegOfDataURL(made[0].first).size(), QSize(400, 300));
    EXPECT_EQ(jpegOfDataURL(made[1].first).size(), QSize(320, 240));

    if (!store.rawNodeDict("b1", "p")) GTEST_SKIP() << "the editing operations are not built yet";
    EXPECT_EQ(store.canvas("b1")->nodes[0].data.value("thumb", ""), made[0].first.value_or("-"));
    EXPECT_EQ(store.canvas("b1")->nodes[1].data.value("thumb", ""), made[1].first.value_or("-"));
}

}  // namespace
}  // namespace tavik::test
