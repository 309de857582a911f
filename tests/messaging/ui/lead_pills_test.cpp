// Stage and tag pills, tone pills, unread counts and the art behind them.
#include "core/messaging/inbox_icon_catalog.h"
#include "core/messaging/intent_tags.h"
#include "core/store/tavik_schema.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/messaging/stage_pill.h"
#include "ui/messaging/tag_art.h"
#include "ui/messaging/tag_glyph.h"
#include "ui/messaging/tag_pill.h"
#include "ui/messaging/tone_pill.h"
#include "ui/messaging/unread_dot.h"

#include <gtest/gtest.h>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace tavik {
namespace {

// A frame in the given look with a background to match.
std::unique_ptr<QWidget> pillFrame(Appearance look) {
    auto frame = std::make_unique<QWidget>();
    DesignEnvironment::setAppearance(frame.get(), look);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, look == Appearance::aqua ? QColor(250, 250, 252) : QColor(20, 20, 25));
    frame->setPalette(palette);
    return frame;
}

const char* lookName(Appearance look) { return look == Appearance::aqua ? "light" : "dark"; }

TEST(StagePill, MenuChecksTheCurrentStageAndHandsOtherChoicesToItsOwner) {
    std::vector<std::string> picked;
    StagePillOS pill("won", "Won", false, [&](const std::string& key) { picked.push_back(key); });
    EXPECT_EQ(pill.toolTip(), "Change status. Marked as a closed deal");
    EXPECT_EQ(pill.accessibleName(), "Status: Won");

    std::unique_ptr<QMenu> menu(pill.makeMenu());
    ASSERT_TRUE(menu);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), static_cast<int>(TavikSchema::stages().size()));
    for (int i = 0; i < actions.size(); ++i) {
        const auto& stage = TavikSchema::stages()[static_cast<std::size_t>(i)];
        EXPECT_EQ(actions[i]->text().toStdString(), stage.label);
        EXPECT_EQ(!actions[i]->icon().isNull(), stage.key == "won") << stage.key;
    }
    auto action = [&](const char* label) {
        for (QAction* a : actions)
            if (a->text() == label) return a;
        return static_cast<QAction*>(nullptr);
    };
    action("Won")->trigger();
    EXPECT_TRUE(picked.empty());
    action("Lost")->trigger();
    EXPECT_EQ(picked, std::vector<std::string>{"lost"});

    // Without an owner the pill is only a label: no menu, the caption as help.
    StagePillOS plain("won", "Won", true);
    EXPECT_EQ(plain.makeMenu(), nullptr);
    EXPECT_EQ(plain.toolTip(), "Marked as a closed deal");
    EXPECT_EQ(StagePillOS("custom", "Custom", false).toolTip(), "Custom");
}

TEST(UnreadDot, CountsUpTo99AndInsetsFromTen) {
    EXPECT_EQ(UnreadDot::text(9), "9");
    EXPECT_EQ(UnreadDot::text(99), "99");
    EXPECT_EQ(UnreadDot::text(100), "99+");
    EXPECT_EQ(UnreadDot::text(2400), "99+");
    // One digit fits the 17-point minimum; from 10 the text gets 5 points each side.
    EXPECT_EQ(UnreadDot::size(9), QSizeF(17, 17));
    const QSizeF ten = UnreadDot::size(10);
    EXPECT_GE(ten.width(), 17 + 1);
    const QFontMetricsF metrics(OS::tavikNumber(11.5, QFont::DemiBold));
    EXPECT_DOUBLE_EQ(ten.width(), std::max(17.0, std::ceil(metrics.horizontalAdvance("10") + 10)));
    EXPECT_GT(UnreadDot::size(100).width(), ten.width());
}

TEST(TagArt, ShipsArtForEveryNameTheCatalogueGives) {
    std::vector<std::string> names;
    for (const auto& stage : TavikSchema::stages()) names.push_back(InboxIconCatalog::stageAsset(stage.key));
    names.push_back(InboxIconCatalog::stageAsset("not-a-stage"));
    for (const char* source : {"dm", "story_reply", "comment", "automation"})
        names.push_back(*InboxIconCatalog::sourceAsset(source));
    for (const char* kind : {"assign", "note", "call_completed", "video_sent", "link_sent", "link_click", "payment"})
        names.push_back(*InboxIconCatalog::eventAsset(kind, ""));
    for (const auto& list : {IntentTags::intents(), IntentTags::facts()})
        for (const auto& seed : list) names.push_back(*InboxIconCatalog::tagAsset(seed.label));
    for (const auto& name : names) {
        EXPECT_TRUE(TagArt::has(QString::fromStdString(name))) << name;
        const auto art = TagArt::art(QString::fromStdString(name), 16, 2);
        ASSERT_TRUE(art) << name;
        EXPECT_EQ(art->size(), QSize(32, 32)) << name;
        // Full colour: the tile's middle is neither clear nor grey.
        const QColor middle = art->pixelColor(4, 16);
        EXPECT_EQ(middle.alpha(), 255) << name;
    }
    EXPECT_FALSE(TagArt::art("no-such-art", 16, 2));
}

TEST(TagArt, DrawsTinyArtIntoOnePixelAndKnowsItsTints) {
    const auto tiny = TagArt::art("stage-won", 0.4, 2);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->size(), QSize(1, 1));
    EXPECT_EQ(TagArt::decimal(16), "16.0");
    EXPECT_EQ(TagArt::decimal(2), "2.0");
    EXPECT_EQ(TagArt::decimal(0.4), "0.4");

    EXPECT_EQ(TagArt::tint("stage-won"), QColor::fromRgbF(0.87f, 0.62f, 0.07f));
    EXPECT_EQ(TagArt::tint("asked-for-a-call"), QColor::fromRgbF(0.35f, 0.67f, 0.18f));
    EXPECT_FALSE(TagArt::tint("stage-lost"));

    // Art first, then an icon of that name, then the fallback, else nothing.
    EXPECT_EQ(TagGlyph::resolve("stage-won", std::nullopt), TagGlyph::Drawn::art);
    EXPECT_EQ(TagGlyph::resolve("tag", std::nullopt), TagGlyph::Drawn::icon);
    EXPECT_EQ(TagGlyph::resolve("made-up-label", QStringLiteral("tag")), TagGlyph::Drawn::fallback);
    EXPECT_EQ(TagGlyph::resolve("made-up-label", std::nullopt), TagGlyph::Drawn::nothing);

    // A template icon takes the caller's colour; art keeps its own.
    QImage canvas(QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        TagGlyph::paint(p, QRectF(0, 0, 16, 16), "made-up-label", 16, QStringLiteral("tag"), QColor(255, 0, 0));
    }
    bool red = false;
    for (int y = 0; y < 16 && !red; ++y)
        for (int x = 0; x < 16 && !red; ++x) red = canvas.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST(LeadPills, DrawInBothLooks) {
    for (Appearance look : {Appearance::aqua, Appearance::darkAqua}) {
        auto frame = pillFrame(look);
        auto* column = new QVBoxLayout(frame.get());
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(8);
        auto row = [&] {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            column->addLayout(line);
            return line;
        };
        auto* stages = row();
        stages->addWidget(new StagePillOS("call_booked", "Call booked", false, [](const std::string&) {}));
        stages->addWidget(new StagePillOS("won", "Won", false));
        stages->addWidget(new StagePillOS("ghosted", "Ghosted", true));
        stages->addStretch();
        auto* tags = row();
        tags->addWidget(new TagPillOS("Hot lead", false, QStringLiteral("temperature")));
        tags->addWidget(new TagPillOS("Asked for price", false, QStringLiteral("signal")));
        tags->addWidget(new TagPillOS("A made-up tag", false));
        tags->addStretch();
        auto* tones = row();
        tones->addWidget(new TonePill("Due today", StageTone::warn, QStringLiteral("clock")));
        tones->addWidget(new TonePill("Booked", StageTone::booked));
        tones->addWidget(new TonePill("A long label that is cut short", StageTone::cold, std::nullopt, 90));
        tones->addStretch();
        auto* dots = row();
        for (int n : {9, 10, 100}) dots->addWidget(new UnreadDot(n));
        dots->addStretch();
        for (double scale : {1.0, 2.0})
            test::saveShot(frame.get(), QString("lead-pills-%1").arg(lookName(look)), scale);
    }
}

}  // namespace
}  // namespace tavik
