#include "ui/design/chip.h"
#include "ui/design/os.h"

#include "support/qt/shots.h"
#include "widget_helpers.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(Chip, LookFollowsStateAndCount) {
    struct Case {
        bool on, hovered;
        std::optional<long long> n;
        const char* count;
    };
    const Case cases[] = {{true, false, std::nullopt, ""},
                          {false, false, 0, ""},
                          {false, false, -3, ""},
                          {false, false, 1, "1"},
                          {true, true, 1234, "1234"}};
    for (const auto& c : cases) EXPECT_EQ(ChipLook::of(c.on, c.hovered, c.n).count.toStdString(), c.count);

    const ChipLook on = ChipLook::of(true, false, 3);
    EXPECT_EQ(on.foreground, QColor(250, 250, 252));
    EXPECT_NEAR(on.countColor.alphaF(), 0.7, 0.005);
    EXPECT_TRUE(on.capsule);
    EXPECT_EQ(on.labelWeight, QFont::Medium);
    // An on chip looks the same under the pointer.
    EXPECT_EQ(ChipLook::of(true, true, 3).foreground, on.foreground);
    EXPECT_EQ(ChipLook::of(true, true, 3).hoverFill.alpha(), 0);

    const ChipLook off = ChipLook::of(false, false, 3);
    EXPECT_EQ(off.foreground, OS::dim().light);
    EXPECT_EQ(off.countColor, OS::faint().light);
    EXPECT_EQ(off.labelWeight, QFont::Normal);
    const ChipLook offHover = ChipLook::of(false, true, 3);
    EXPECT_EQ(offHover.foreground, OS::text().light);
    EXPECT_EQ(offHover.hoverFill, OS::hover());
}

TEST(Chip, TapRunsTheActionButNeverFlipsTheChip) {
    int taps = 0;
    OSChip chip("Overdue", 4, false, nullptr, [&] { ++taps; });
    chip.resize(chip.sizeHint());
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.rect().center());
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(chip.isOn());
}

TEST(Chip, SizeFollowsLabelAndCountWithoutTruncating) {
    OSChip shortChip("All", std::nullopt, false, nullptr, {});
    OSChip counted("All", 12, false, nullptr, {});
    OSChip longChip("A long label that is never truncated", std::nullopt, false, nullptr, {});
    EXPECT_GT(counted.sizeHint().width(), shortChip.sizeHint().width());
    EXPECT_GT(longChip.sizeHint().width(), 200);
    // 5 points of padding above and below the text.
    EXPECT_NEAR(shortChip.sizeHint().height(), QFontMetricsF(OS::tavikText(12.5)).height() + 10, 1);
}

TEST(Chip, OnChipIsACharcoalCapsule) {
    OSChip chip("Paid", 3, true, nullptr, {});
    chip.resize(chip.sizeHint());
    const QImage img = test::renderOn(&chip);
    const int w = img.width(), h = img.height();
    // Corners stay clear: it is a capsule.
    EXPECT_GT(qRed(img.pixel(0, 0)), 250);
    // Gradient from 48,50,54 at the top to 20,21,22 at the bottom.
    const QColor top = img.pixelColor(w / 2 - 20, 1);
    const QColor bottom = img.pixelColor(w / 2 - 20, h - 2);
    EXPECT_NEAR(top.red(), 48, 5);
    EXPECT_NEAR(top.blue(), 54, 5);
    EXPECT_NEAR(bottom.red(), 20, 5);
    EXPECT_LT(bottom.red(), top.red());
    test::saveShot(&chip, "chip-on", 1);
    test::saveShot(&chip, "chip-on", 2);
}

TEST(Chip, OffChipShowsHoverFillUnderThePointer) {
    OSChip chip("Unpaid", 2, false, nullptr, {});
    chip.resize(chip.sizeHint());
    EXPECT_GT(qRed(test::renderOn(&chip).pixel(6, chip.height() / 2)), 254);  // no fill at rest
    test::hoverIn(&chip);
    const QImage img = test::renderOn(&chip);
    EXPECT_NEAR(qRed(img.pixel(6, chip.height() / 2)), 255 * (1 - 0.0248), 1.5);
    test::saveShot(&chip, "chip-off-hover", 1);
}

TEST(Chip, SharedCapsuleTravelsToTheNewChip) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* group = new ChipPillGroup(&row);
    auto* a = new OSChip("All", 40, true, group, {});
    auto* b = new OSChip("Unread", 3, false, group, {});
    auto* c = new OSChip("Closing", std::nullopt, false, group, {});
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    row.resize(360, 40);
    row.show();
    test::pump(20);
    const QRectF onA = group->capsuleRect();
    EXPECT_EQ(onA, QRectF(a->geometry()));

    a->setOn(false);
    c->setOn(true);
    const QRectF start = group->capsuleRect();
    EXPECT_LT(start.left(), c->geometry().left());  // still on its way from the old chip
    test::pump(450);
    EXPECT_EQ(group->capsuleRect(), QRectF(c->geometry()));
    test::saveShot(&row, "chip-row", 1);
    test::saveShot(&row, "chip-row", 2);
}

}  // namespace
}  // namespace tavik
