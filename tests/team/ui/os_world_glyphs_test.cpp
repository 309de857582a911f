// Every world's navigation glyph is a symbol the program can draw.
#include "core/team/os_world.h"
#include "ui/design/symbols.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

TEST(OSWorldGlyphs, EveryGlyphResolvesAndDrawsAtSixteenPoints) {
    for (OSWorld world : OSWorld::allCases()) {
        const QString glyph = QString::fromUtf8(world.glyph().data(), qsizetype(world.glyph().size()));
        SCOPED_TRACE(glyph.toStdString());
        ASSERT_TRUE(Symbols::has(glyph));
        const QImage image = Symbols::image(glyph, 16, Qt::black);
        ASSERT_FALSE(image.isNull());
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
        }
        EXPECT_GT(inked, 10);
    }
}

}  // namespace
}  // namespace tavik::test
