#include "ui/design/symbols.h"

#include <QImage>

#include <gtest/gtest.h>

namespace tavik {
namespace {

int inkedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 40) ++n;
    return n;
}

TEST(Symbols, EveryNameResolvesAndDrawsAt16Points) {
    const QStringList names = Symbols::names();
    ASSERT_GE(names.size(), 260);
    for (const QString& name : names) {
        ASSERT_TRUE(Symbols::has(name)) << name.toStdString();
        const QImage img = Symbols::image(name, 16, QColor(30, 31, 34));
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        EXPECT_EQ(img.size(), QSize(16, 16)) << name.toStdString();
        EXPECT_GE(inkedPixels(img), 6) << name.toStdString() << " draws nothing";
    }
}

TEST(Symbols, TableIsSortedWithoutDuplicates) {
    const QStringList names = Symbols::names();
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].toStdString(), names[i].toStdString()) << names[i].toStdString();
}

TEST(Symbols, NamesTheKitDrawsAreThere) {
    for (const char* name : {"sun.max",
                             "moon",
                             "arrow.up",
                             "clock",
                             "stop.fill",
                             "sparkle",
                             "link",
                             "photo",
                             "mic",
                             "signature",
                             "arrow.up.right",
                             "chevron.down",
                             "checkmark.seal.fill",
                             "tray",
                             "person.2",
                             "xmark",
                             "plus",
                             "magnifyingglass",
                             "ellipsis",
                             "bell.badge"})
        EXPECT_TRUE(Symbols::has(name)) << name;
}

TEST(Symbols, DrawsInTheGivenInkAtTheGivenScale) {
    const QColor ink(176, 76, 66);
    const QImage img = Symbols::image("circle.fill", 16, ink, 2.0);
    ASSERT_EQ(img.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(img.devicePixelRatio(), 2.0);
    const QColor centre = img.pixelColor(16, 16);
    EXPECT_EQ(centre.red(), ink.red());
    EXPECT_EQ(centre.green(), ink.green());
    EXPECT_EQ(centre.blue(), ink.blue());
    EXPECT_EQ(centre.alpha(), 255);
}

TEST(Symbols, UnknownNamesGiveNothing) {
    EXPECT_FALSE(Symbols::has("no.such.symbol"));
    EXPECT_TRUE(Symbols::image("no.such.symbol", 16, Qt::black).isNull());
    EXPECT_TRUE(Symbols::image("plus", 0, Qt::black).isNull());
}

}  // namespace
}  // namespace tavik
