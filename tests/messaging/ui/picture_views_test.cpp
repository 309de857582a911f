#include "ui/messaging/messaging_pictures.h"
#include "ui/messaging/photo_bubble.h"
#include "ui/messaging/shared_post_card.h"

#include "core/platform/url_opener_fake.h"
#include "core/store/data_store.h"
#include "core/util/delay_scheduler.h"
#include "support/eventually.h"
#include "support/qt/shots.h"
#include "ui/design/art_cache.h"
#include "ui/design/picture_slot.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <thread>

namespace tavik {
namespace {
namespace fs = std::filesystem;

// Media in the workspace's own folder, wired as the program wires it, with
// a recording opener in place of the desktop's.
class PictureViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessagingPictures::install(timers_);
        ArtCache::forget();
        UrlOpener::use(&opener_);
    }
    void TearDown() override {
        UrlOpener::use(nullptr);
        MessagingPictures::uninstall();
        for (const auto& file : written_) fs::remove(file);
    }
    // A photo of `w` × `h` in "ig-media", a warm gradient with a mark in one corner.
    std::string photo(const std::string& name, int w, int h) {
        const fs::path file = DataStore::nativeDir() / "ig-media" / name;
        fs::create_directories(file.parent_path());
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor(250, 170, 90));
        g.setColorAt(1, QColor(120, 60, 170));
        p.fillRect(image.rect(), g);
        p.setBrush(QColor(255, 255, 255, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(w * 0.3, h * 0.3), w * 0.12, w * 0.12);
        p.end();
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG", 90));
        written_.push_back(file);
        return "ig-media/" + name;
    }
    static void waitForPicture(PictureSlot* slot) {
        ASSERT_TRUE(slot);
        // The decode runs on a worker; its result comes through the event loop.
        ASSERT_TRUE(test::eventually(
            [&] {
                QCoreApplication::processEvents();
                return slot->picture().has_value();
            },
            std::chrono::seconds(20)));
    }

    ManualDelayScheduler timers_;
    FakeUrlOpener opener_;
    std::vector<fs::path> written_;
};

TEST_F(PictureViewsTest, SharedPostCardFaces) {
    TranscriptMessage reel{"Reel", false, photo("share_card_reel.jpg", 1080, 1350),
                           "https://www.instagram.com/reel/Cx1abc/",
                           "  Three drills for a stronger core, no equipment needed. Save this for your next "
                           "session and tell me how it went!\n"};
    SharedPostCard reelCard(reel, 244);
    EXPECT_TRUE(reelCard.hasCover());
    waitForPicture(reelCard.coverSlot());
    EXPECT_EQ(reelCard.width(), 244);
    EXPECT_LE(reelCard.captionLines().size(), 2);
    EXPECT_EQ(reelCard.toolTip(), "Open on Instagram");
    test::saveShot(&reelCard, "shared-post-card-reel");
    QTest::mouseClick(&reelCard, Qt::LeftButton, {}, QPoint(120, 100));
    EXPECT_EQ(opener_.opened(), (std::vector<std::string>{"https://www.instagram.com/reel/Cx1abc/"}));

    TranscriptMessage post{"Post", false, "ig-media/share_card_not_here.jpg", "", " \n "};
    SharedPostCard postCard(post, 244);
    EXPECT_FALSE(postCard.hasCover());
    EXPECT_TRUE(postCard.captionLines().isEmpty());
    EXPECT_TRUE(postCard.toolTip().isEmpty());
    EXPECT_EQ(SharedPostCard::accessibleLabel(post), "Post");
    test::saveShot(&postCard, "shared-post-card-post-without-cover");

    TranscriptMessage video{"Video", false, "", "https://www.instagram.com/p/Vid3o/", "Behind the scenes"};
    SharedPostCard videoCard(video, 244);
    EXPECT_FALSE(videoCard.hasCover());
    EXPECT_EQ(SharedPostCard::accessibleLabel(video), "Video: Behind the scenes");
    test::saveShot(&videoCard, "shared-post-card-video");

    // Kind words, glyphs and badges.
    const std::vector<std::tuple<std::string, QString, QString, bool>> kinds = {
        {"", "Reel", "play.rectangle", true},
        {"Video", "Video", "video", true},
        {"Photo", "Photo", "photo", false},
        {"Post", "Post", "square.on.square", false},
        {"Attachment", "Attachment", "square.on.square", false}};
    for (const auto& [body, kind, glyph, video] : kinds) {
        TranscriptMessage m{body, false, "", "", ""};
        EXPECT_EQ(SharedPostCard::kindWord(m), kind);
        EXPECT_EQ(SharedPostCard::glyph(kind), glyph);
        EXPECT_EQ(SharedPostCard::isVideo(kind), video);
    }
}

TEST_F(PictureViewsTest, PhotoBubbleHeightsBadgeAndMissingRow) {
    EXPECT_DOUBLE_EQ(PhotoBubble::heightFor(QSize(1000, 500), 244), 122);
    EXPECT_DOUBLE_EQ(PhotoBubble::heightFor(QSize(500, 1000), 244), 390.4);
    EXPECT_DOUBLE_EQ(PhotoBubble::heightFor(QSize(1000, 1000), 244), 244);
    EXPECT_DOUBLE_EQ(PhotoBubble::heightFor(QSize(1, 1000), 244), 244);

    TranscriptMessage wide{"", false, photo("bubble_wide.jpg", 1000, 500), "", ""};
    PhotoBubble wideBubble(wide, 244);
    EXPECT_FALSE(wideBubble.missing());
    EXPECT_DOUBLE_EQ(wideBubble.photoHeight(), 122);
    EXPECT_EQ(wideBubble.height(), 122);
    waitForPicture(wideBubble.slot());
    test::saveShot(&wideBubble, "photo-bubble-1000x500");

    TranscriptMessage tall{"A video reply", true, photo("bubble_tall.jpg", 500, 1000), "", ""};
    PhotoBubble tallBubble(tall, 244);
    EXPECT_TRUE(PhotoBubble::isVideo(tall));
    EXPECT_DOUBLE_EQ(tallBubble.photoHeight(), 390.4);
    waitForPicture(tallBubble.slot());
    const QImage tallShot = test::saveShot(&tallBubble, "photo-bubble-500x1000-video");
    // The badge's dark circle sits 8 points in from the bottom-right corner.
    const QColor badge = tallShot.pixelColor(tallShot.width() - 8 - 3, tallShot.height() - 8 - 13);
    EXPECT_LT(badge.lightness(), QColor(120, 60, 170).lightness());

    TranscriptMessage gone{"", false, "ig-media/bubble_not_here.jpg", "", ""};
    PhotoBubble goneBubble(gone, 244);
    EXPECT_TRUE(goneBubble.missing());
    EXPECT_EQ(PhotoBubble::missingLabel(gone), "Attachment");
    EXPECT_EQ(PhotoBubble::labelColor(true), QColor(250, 250, 252));
    test::saveShot(&goneBubble, "photo-bubble-missing-file");
    goneBubble.open();
    EXPECT_TRUE(opener_.opened().empty());

    // A click opens the file itself, from the media folder.
    wideBubble.open();
    ASSERT_EQ(opener_.opened().size(), 1u);
    EXPECT_TRUE(opener_.opened()[0].starts_with("file://"));
    EXPECT_TRUE(opener_.opened()[0].ends_with("/ig-media/bubble_wide.jpg"));
}

TEST_F(PictureViewsTest, HostileLinksAndPathsOpenNothing) {
    const std::string cover = photo("hostile_cover.jpg", 400, 500);
    for (const std::string link : {"file:///etc/passwd", "javascript:alert(1)", "tavik-native://x", "https://",
                                   "/etc/passwd", "https://exa mple.com/"}) {
        SharedPostCard card(TranscriptMessage{"Reel", false, cover, link, ""}, 244);
        card.open();
        PhotoBubble bubble(TranscriptMessage{"Photo", false, "/etc/passwd", link, ""}, 244);
        EXPECT_TRUE(bubble.missing());
        bubble.open();
    }
    // A path that leads out of the media folders is no file to open: the web link is.
    fs::create_directories(DataStore::nativeDir() / "ig-media");
    const auto outside = DataStore::nativeDir() / "hostile_outside.jpg";
    fs::copy_file(DataStore::nativeDir() / cover, outside, fs::copy_options::overwrite_existing);
    written_.push_back(outside);
    PhotoBubble escaping(TranscriptMessage{"Photo", false, "ig-media/../hostile_outside.jpg", "file:///etc/passwd", ""},
                         244);
    escaping.open();
    EXPECT_TRUE(opener_.opened().empty());
}

}  // namespace
}  // namespace tavik
