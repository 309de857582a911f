#include "ui/design/booking_quiet_control.h"
#include "ui/design/os.h"
#include "support/qt/shots.h"

#include <QFontMetrics>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tavik;

TEST(BookingQuietControlTest, CapsuleWithPaddingAroundMediumTwelvePointText) {
    QPushButton button("Mark attended");
    BookingQuietControl::apply(&button);
    EXPECT_EQ(button.font(), OS::tavikText(BookingQuietControl::kFontSize, QFont::Medium));
    const QFontMetrics metrics(button.font());
    EXPECT_EQ(button.sizeHint(), QSize(metrics.horizontalAdvance("Mark attended") + 26, metrics.height() + 18));
    EXPECT_EQ(BookingQuietControl::borderColor(true), QColor::fromRgbF(0, 0, 0, 0.0341f));
    EXPECT_EQ(BookingQuietControl::borderColor(false), QColor::fromRgbF(1, 1, 1, 0.055f));
    button.resize(button.sizeHint());
    test::saveShot(&button, "booking-quiet-control", 2.0);
    button.setEnabled(false);
    test::saveShot(&button, "booking-quiet-control-disabled", 2.0);
}
