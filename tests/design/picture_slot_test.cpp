#include "ui/design/picture_slot.h"
#include "ui/design/art_cache.h"
#include "ui/design/picture_loader.h"

#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <filesystem>

namespace tavik {
namespace {
namespace fs = std::filesystem;

// Slots over a folder of pictures, with arrivals rung by hand and every
// batch the loader hands to its worker recorded.
class PictureSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArtCache::Source source;
        source.resolve = [this](const std::string& stored, std::string_view) -> std::optional<fs::path> {
            const fs::path file = dir_.path() / stored;
            if (!fs::exists(file)) return std::nullopt;
            return file;
        };
        source.observeArrivals = [this](std::function<void()> arrived) { return arrivals_.add(std::move(arrived)); };
        ArtCache::install(source);
        ArtCache::forget();
        PictureLoader::watchBatches([this](const std::vector<std::string>& keys) {
            for (const auto& k : keys) asked_.push_back(k);
        });
    }
    void TearDown() override {
        PictureLoader::watchBatches({});
        ArtCache::install({});
        ArtCache::forget();
    }
    void writePicture(const std::string& name, int w, int h) {
        const fs::path file = dir_.path() / name;
        fs::create_directories(file.parent_path());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 60));
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
    }
    // Runs events until `done`; then a little longer, so a loop would show.
    static bool settle(const std::function<bool()>& done) {
        const bool ok = test::eventually(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            std::chrono::seconds(20));
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        return ok;
    }
    static PictureSlot::Content noFace() {
        return [](QPainter&, const QRectF&, const ArtPicture*) {};
    }

    test::TempHome dir_;
    Subscribers<> arrivals_;
    std::vector<std::string> asked_;
};

TEST_F(PictureSlotTest, AsksOnlyOnScreenAndAMissingFileWaitsForArrivalsWithoutALoop) {
    PictureSlot empty("", QSizeF(80, 80), noFace());
    empty.show();
    PictureSlot slot("ig-media/late.png", QSizeF(80, 80), noFace());
    settle([] { return true; });
    EXPECT_TRUE(asked_.empty()) << "nothing on screen, no path: no request";

    slot.show();
    ASSERT_TRUE(settle([&] { return !slot.loading(); }));
    EXPECT_EQ(asked_.size(), 1u) << "an empty answer does not ask again by itself";
    EXPECT_FALSE(slot.picture());

    // Arrivals while a request is out: exactly one more request once it ends empty.
    arrivals_.notify();
    ASSERT_TRUE(slot.loading());
    arrivals_.notify();
    arrivals_.notify();
    ASSERT_TRUE(settle([&] { return !slot.loading(); }));
    EXPECT_EQ(asked_.size(), 3u);

    // The file lands: the next arrival brings it, and later ones ask nothing.
    writePicture("ig-media/late.png", 160, 160);
    arrivals_.notify();
    ASSERT_TRUE(settle([&] { return slot.picture().has_value(); }));
    const auto count = asked_.size();
    arrivals_.notify();
    settle([] { return true; });
    EXPECT_EQ(asked_.size(), count);

    // Hidden: gives up; back on screen with its picture: nothing to ask.
    slot.hide();
    slot.show();
    EXPECT_FALSE(slot.loading());
}

TEST_F(PictureSlotTest, ABoxChangeCancelsDropsTheOldAnswerAndUsesTheCacheAtOnce) {
    writePicture("ig-media/post.png", 400, 640);
    PictureSlot slot("ig-media/post.png", QSizeF(244, 305), noFace());
    slot.show();
    ASSERT_TRUE(slot.loading());
    slot.setBox(QSizeF(244, 390.4));
    ASSERT_TRUE(settle([&] { return slot.picture().has_value(); }));
    EXPECT_EQ(asked_.back(), ArtCache::loaderKey("ig-media/post.png", QSizeF(244, 390.4)));
    EXPECT_FALSE(ArtCache::cachedFitted("ig-media/post.png", QSizeF(244, 305)))
        << "the first request was dropped before it was decoded";

    // Back to a size never decoded: the picture goes at once and is asked for.
    slot.setBox(QSizeF(100, 100));
    EXPECT_FALSE(slot.picture());
    EXPECT_TRUE(slot.loading());
    ASSERT_TRUE(settle([&] { return slot.picture().has_value(); }));

    // A second slot at a decoded box shows it at once, without a request.
    const auto count = asked_.size();
    PictureSlot twin("ig-media/post.png", QSizeF(100, 100), noFace());
    EXPECT_TRUE(twin.picture());
    twin.show();
    EXPECT_FALSE(twin.loading());
    EXPECT_EQ(asked_.size(), count);

    // A hidden slot's answer changes nothing; showing it again asks anew.
    PictureSlot leaving("ig-media/post.png", QSizeF(50, 50), noFace());
    leaving.show();
    ASSERT_TRUE(leaving.loading());
    leaving.hide();
    EXPECT_FALSE(leaving.loading());
    settle([] { return true; });
    EXPECT_FALSE(leaving.picture());
    leaving.show();
    ASSERT_TRUE(settle([&] { return leaving.picture().has_value(); }));
}

}  // namespace
}  // namespace tavik
