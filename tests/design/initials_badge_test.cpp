#include "ui/design/badge_shape.h"
#include "ui/design/initials.h"
#include "ui/design/verified_badge.h"

#include "support/qt/shots.h"
#include "widget_helpers.h"

#include <QHBoxLayout>
#include <QLabel>

#include <utility>

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(Initials, TwoFromANameAndItsFallback) {
    struct Case {
        QString name, want;
    };
    const Case cases[] = {
        {"north star", "NS"},
        {"  north  ", "N"},
        {"new lead from ads", "NL"},
        {"", "?"},
        {"    ", "?"},
        {QString::fromUtf8("\xC3\x9F"), "SS"},                                       // ß upper-cases to two letters
        {"tab\tseparated", "T"},                                                     // only spaces separate words
        {QString::fromUtf8("e\xCC\x81mile zola"), QString::fromUtf8("E\xCC\x81Z")},  // a whole grapheme
        {QString::fromUtf8("\xF0\x9F\x91\x8B hi"), QString::fromUtf8("\xF0\x9F\x91\x8BH")},
    };
    for (const auto& c : cases) EXPECT_EQ(Initials::two(c.name, "?"), c.want) << c.name.toStdString();
}

TEST(Initials, FromAHandle) {
    struct Case {
        QString handle, want;
    };
    const Case cases[] = {
        {"@north.star", "NS"}, {"fit_coach_pro", "FC"}, {"coach", "CO"}, {"x", "X"}, {"@", ""}, {"", ""},
        {"_jo", "_J"},         {"a b", "AB"},           {"@@x..y", "XY"}};
    for (const auto& c : cases) EXPECT_EQ(Initials::handle(c.handle), c.want) << c.handle.toStdString();
}

TEST(VerifiedBadge, ShapeStaysSquareAndCentred) {
    const QRectF sq = VerifiedBadgeShape::square(QRectF(10, 20, 40, 20));
    EXPECT_EQ(sq, QRectF(20, 20, 20, 20));
    const QRectF bounds = VerifiedBadgeShape::path(QRectF(10, 20, 40, 20)).boundingRect();
    EXPECT_NEAR(bounds.left(), 20, 1e-9);
    EXPECT_NEAR(bounds.right(), 40, 1e-9);
    EXPECT_NEAR(bounds.top(), 20, 1e-9);
    EXPECT_NEAR(bounds.bottom(), 40, 1e-9);
    EXPECT_EQ(VerifiedBadgeShape::star().size(), 24u);
    EXPECT_EQ(VerifiedBadgeShape::tick().size(), 6u);
}

TEST(VerifiedBadge, TickIsAHoleAndTheSealIsBlue) {
    const QPainterPath p = VerifiedBadgeShape::path(QRectF(0, 0, 100, 100));
    EXPECT_TRUE(p.contains(QPointF(50, 20)));   // seal body
    EXPECT_FALSE(p.contains(QPointF(45, 64)));  // inside the tick: the background shows through
    EXPECT_FALSE(p.contains(QPointF(1, 1)));    // between the points

    VerifiedBadge badge(48);
    badge.resize(48, 48);
    QImage img = test::renderOn(&badge, QColor(255, 0, 255));
    const QColor seal = img.pixelColor(24, 8);
    EXPECT_NEAR(seal.redF(), 0.0, 0.01);
    EXPECT_NEAR(seal.greenF(), 0.584, 0.01);
    EXPECT_NEAR(seal.blueF(), 0.965, 0.01);
    // Whatever lies behind shows through the tick, not white.
    EXPECT_EQ(img.pixelColor(int(0.45 * 48), int(0.64 * 48)), QColor(255, 0, 255));
}

TEST(VerifiedBadge, PictureOfInitialsAndBadges) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    for (const char* name : {"north star", "fit_coach_pro", "Mia"}) {
        auto* avatar = new QLabel(QString(name).contains('_') ? Initials::handle(name) : Initials::two(name, "?"));
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setFixedSize(32, 32);
        avatar->setStyleSheet("background: #F0F0F3; border-radius: 16px; color: #0E0F11; font-weight: 600;");
        layout->addWidget(avatar);
        layout->addWidget(new VerifiedBadge(14));
    }
    auto* big = new VerifiedBadge(28);
    layout->addWidget(big);
    row.resize(row.sizeHint());
    const QImage one = test::saveShot(&row, "initials-badge", 1);
    const QImage two = test::saveShot(&row, "initials-badge", 2);
    EXPECT_EQ(one.size(), row.size());
    EXPECT_EQ(two.size(), row.size() * 2);
    // The large badge keeps its size and shows its blue seal at both densities
    // (a point in the seal's body, above the tick).
    EXPECT_EQ(big->size(), QSize(28, 28));
    const QPoint seal = big->geometry().topLeft() + QPoint(14, 6);
    for (const auto& [image, scale] : {std::pair{one, 1}, std::pair{two, 2}}) {
        const QColor c = image.pixelColor(seal * scale);
        EXPECT_NEAR(c.redF(), 0.0, 0.02) << scale;
        EXPECT_NEAR(c.greenF(), 0.584, 0.02) << scale;
        EXPECT_NEAR(c.blueF(), 0.965, 0.02) << scale;
    }
}

}  // namespace
}  // namespace tavik
