// The raster cache's painter adapter: the bitmap it hands over holds exactly
// the pixels `renderCard` paints, in the premultiplied ARGB32 word order, and
// reads back as an image over the same memory.
#include "ui/board/card_renderer.h"

#include "core/board/step_card_geometry.h"
#include "ui/board/render_card.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <initializer_list>
#include <utility>

namespace tavik::test {
namespace {

Node step(const std::string& id, nlohmann::json data) {
    Node node;
    node.id = id;
    node.type = "step";
    node.w = 340;
    node.h = StepCardGeometry::height(data);
    node.data = std::move(data);
    return node;
}

TEST(CardRendererTest, TheBitmapIsRenderCardsImage) {
    Node blank;
    blank.id = "blank";
    blank.type = "video";  // no painter: a clear face of full size
    blank.w = 120;
    blank.h = 80;
    const RasterRequest requests[] = {
        {step("delay", {{"kind", "delay"}, {"minutes", 90}}), 2, false, false},
        {step("tag", {{"kind", "tag"}, {"tag", "VIP"}}), 1, true, true},
        {blank, 1.5, false, false},
    };
    for (const auto& r : requests) {
        const auto painted = renderCard(r.node, nullptr, r.scale, r.lifted, r.glass);
        const auto bitmap = cardPainter(nullptr)(r);
        ASSERT_TRUE(painted && bitmap) << r.node.id;
        EXPECT_EQ(bitmap->width(), painted->width());
        EXPECT_EQ(bitmap->height(), painted->height());
        EXPECT_EQ(bitmap->bytes(), static_cast<std::size_t>(painted->bytesPerLine()) * painted->height());

        const QImage view = cardImage(*bitmap);
        EXPECT_EQ(view.constBits(), bitmap->data()) << "the image borrows the bitmap's pixels";
        EXPECT_EQ(view.format(), QImage::Format_ARGB32_Premultiplied);
        bool same = view.size() == painted->size();
        for (int y = 0; same && y < view.height(); ++y)
            same = std::memcmp(view.constScanLine(y), painted->constScanLine(y), view.width() * 4) == 0;
        EXPECT_TRUE(same) << r.node.id;
        EXPECT_EQ(view.colorSpace(), painted->colorSpace());
        // The bitmap's own words are the image's pixels.
        for (const auto& [x, y] : std::initializer_list<std::pair<int, int>>{
                 {0, 0}, {bitmap->width() / 2, bitmap->height() / 2}, {120, 110}})
            EXPECT_EQ(bitmap->pixel(x, y), painted->pixel(x, y)) << r.node.id << " " << x << "," << y;
    }
    // A card with nothing to paint gives no bitmap.
    Node flat = step("flat", {{"kind", "delay"}});
    flat.h = 0;
    EXPECT_FALSE(renderCardBitmap({flat, 2, false, false}, nullptr));
    EXPECT_TRUE(cardImage(CardBitmap()).isNull());
}

}  // namespace
}  // namespace tavik::test
