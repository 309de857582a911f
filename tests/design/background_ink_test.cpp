#include "ui/design/background_ink.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace tavik {
namespace {

// Pictures at the measuring size, so no scaling blends their edges.
QImage flatPicture(QColor color, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(BackgroundInk::kWidth, BackgroundInk::kHeight, format);
    image.fill(color);
    return image;
}

QImage splitPicture(int leftColumns, QColor left, QColor right) {
    QImage image = flatPicture(right);
    QPainter(&image).fillRect(0, 0, leftColumns, image.height(), left);
    return image;
}

TEST(BackgroundInk, ReadingsOfKnownPictures) {
    const QRectF whole(0, 0, 1, 1);
    struct Case {
        const char* name;
        QImage image;
        QRectF region;
        const char* ink;
        bool halo;
        double scrim, luminance, variance;
    };
    const Case cases[] = {
        {"white", flatPicture(Qt::white), whole, "dark", false, 0, 1, 0},
        {"black", flatPicture(Qt::black), whole, "light", false, 0, 0, 0},
        {"grey 102", flatPicture(QColor(102, 102, 102)), whole, "light", false, 0.075, 0.4, 0},
        {"grey 153", flatPicture(QColor(153, 153, 153)), whole, "dark", false, 0.15, 0.6, 0},
        {"half black, half white", splitPicture(80, Qt::black, Qt::white), whole, "light", true, 0.5, 0.5, 0.25},
        {"transparent reads as black", flatPicture(Qt::transparent), whole, "light", false, 0, 0, 0},
        {"half-transparent white keeps its premultiplied bytes", flatPicture(QColor(255, 255, 255, 128)), whole,
         "light", false, (128 / 255.0 - 0.34) * 1.25, 128 / 255.0, 0},
        {"red", flatPicture(Qt::red), whole, "light", false, 0, 0.2126, 0},
        {"green", flatPicture(Qt::green), whole, "dark", false, (0.72 - 0.7152) * 1.25, 0.7152, 0},
        {"blue", flatPicture(Qt::blue), whole, "light", false, 0, 0.0722, 0},
        {"zero width at the left edge measures the first column", splitPicture(1, Qt::white, Qt::black),
         QRectF(0, 0, 0, 1), "dark", false, 0, 1, 0},
        {"only the region counts", splitPicture(80, Qt::black, Qt::white), QRectF(0.5, 0, 0.5, 1), "dark", false, 0, 1,
         0},
        {"the link editor's left 68 percent", splitPicture(80, Qt::black, Qt::white), QRectF(0, 0, 0.68, 1), "light",
         true, 0.3, 28.0 / 108, 28.0 / 108 - (28.0 / 108) * (28.0 / 108)},
        {"a region past the edges is held to the picture", splitPicture(80, Qt::black, Qt::white),
         QRectF(-0.5, -0.5, 2, 2), "light", true, 0.5, 0.5, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = BackgroundInk::read(c.image, c.region);
        EXPECT_EQ(r.ink, c.ink);
        EXPECT_EQ(r.halo, c.halo);
        EXPECT_NEAR(r.scrim, c.scrim, 1e-9);
        EXPECT_NEAR(r.luminance, c.luminance, 1e-9);
        EXPECT_NEAR(r.variance, c.variance, 1e-9);
    }
}

TEST(BackgroundInk, NothingToMeasureGivesTheDefaultReading) {
    const BackgroundInk::Reading none;
    EXPECT_EQ(none.ink, "light");
    EXPECT_EQ(BackgroundInk::read(QImage(), QRectF(0, 0, 1, 1)), none);
    EXPECT_EQ(BackgroundInk::read(QImage(0, 10, QImage::Format_ARGB32), QRectF(0, 0, 1, 1)), none);
    EXPECT_EQ(BackgroundInk::read(flatPicture(Qt::white), QRectF(1.2, 0, 0.5, 1)), none) << "starts past the right";
    EXPECT_EQ(BackgroundInk::read(flatPicture(Qt::white), QRectF(0, 1, 1, 0.5)), none) << "starts past the bottom";
}

TEST(BackgroundInk, AnyPictureOfAnySizeStaysWithinTheScrimLimit) {
    std::vector<QImage> pictures;
    for (int v = 0; v <= 255; v += 5) pictures.push_back(flatPicture(QColor(v, v, v), QImage::Format_RGB32));
    for (int split = 1; split < 160; split += 13)
        for (int v = 0; v <= 255; v += 51) pictures.push_back(splitPicture(split, QColor(v, v, v), Qt::white));
    QImage stripes(1200, 40, QImage::Format_RGB32);  // scaled down and stretched
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y) stripes.setPixel(x, y, (x / 3 + y) % 2 ? 0xffffffff : 0xff000000);
    pictures.push_back(stripes);
    pictures.push_back(QImage(1, 1, QImage::Format_RGB32));
    pictures.back().fill(Qt::gray);
    for (const auto& p : pictures) {
        const auto r = BackgroundInk::read(p, QRectF(0, 0, 0.68, 1));
        EXPECT_GE(r.scrim, 0.0);
        EXPECT_LE(r.scrim, 0.85);
        EXPECT_GE(r.variance, 0.0);
        EXPECT_GE(r.luminance, 0.0);
        EXPECT_LE(r.luminance, 1.0);
    }
}

}  // namespace
}  // namespace tavik
