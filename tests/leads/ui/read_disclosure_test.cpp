// The read disclosure and the profile panel pieces: the reveal shows the top
// of its content at full size and never a squeezed copy, a folded card is
// exactly its header, the copy button's check mark follows the earliest
// click, copying replaces every clipboard format, the card chrome follows
// the refined look, and the next-step card asks for a direct reply.
#include "ui/leads/read_disclosure.h"
#include "ui/leads/panel_pieces.h"

#include "core/util/delay_scheduler.h"
#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/text_block.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavik::test {
namespace {

// Two solid bands, red over blue, each `band` points tall at any width: a
// squeezed copy would move the border between them.
class Bands : public QWidget {
public:
    explicit Bands(int band) : band_(band) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return {120, 2 * band_}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(0, 0, width(), band_, Qt::red);
        p.fillRect(0, band_, width(), band_, Qt::blue);
    }

private:
    int band_;
};

TEST(ReadDisclosureTest, TheRevealShowsTheUpperPartAtFullSize) {
    TavikReadRevealLayout reveal(0.5);
    reveal.setContent(new Bands(40));
    EXPECT_EQ(reveal.heightForWidth(200), 40);
    reveal.resize(200, reveal.heightForWidth(200));
    // The content keeps its full height under the clip.
    EXPECT_EQ(reveal.content()->height(), 80);

    const QImage shot = reveal.grab().toImage();
    ASSERT_EQ(shot.height(), 40);
    // Red to the last revealed row: the upper band at full size; squeezed,
    // blue would begin half way down.
    EXPECT_EQ(shot.pixelColor(100, 2), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(100, 30), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(100, 39), QColor(Qt::red));

    // Out-of-range progress is clamped; below zero and not-a-number show nothing.
    struct Case {
        double progress;
        int height;
    };
    for (Case c : {Case{0, 0}, Case{1, 80}, Case{1.7, 80}, Case{-0.3, 0},
                   Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{0.25, 20}}) {
        reveal.setProgress(c.progress);
        EXPECT_EQ(reveal.heightForWidth(200), c.height) << c.progress;
    }
    TavikReadRevealLayout empty(1);
    EXPECT_EQ(empty.heightForWidth(200), 0);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
}

class DisclosureTest : public ::testing::Test {
protected:
    // A long content under a card that is expanded as given.
    TavikReadDisclosure* card(bool expanded, const QString& detail = QStringLiteral("3")) {
        auto* lines = new QWidget;
        auto* column = new QVBoxLayout(lines);
        column->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 12; ++i) {
            auto* line = new TextBlock(QStringLiteral("A long line of the read that wraps at this width %1").arg(i),
                                       OS::tavikText(12.5), Qt::black);
            line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            column->addWidget(line);
        }
        card_ = std::make_unique<TavikReadDisclosure>(
            QStringLiteral("Key quotes"), LeadPanelMark::quote, detail, QColor(Qt::gray), QColor(242, 242, 247),
            expanded, [this] { ++toggles_; }, lines);
        card_->resize(320, card_->heightForWidth(320));
        card_->show();
        return card_.get();
    }
    void fit() {
        QCoreApplication::processEvents();
        card_->resize(320, card_->heightForWidth(320));
    }

    std::unique_ptr<TavikReadDisclosure> card_;
    int toggles_ = 0;
};

TEST_F(DisclosureTest, AFoldedCardIsExactlyItsHeaderAndHidesItsContent) {
    TavikReadDisclosure* c = card(false);
    EXPECT_EQ(c->heightForWidth(320), TavikReadDisclosure::kHeaderMinHeight);
    EXPECT_FALSE(c->reveal()->content()->isVisible());
    EXPECT_EQ(c->header()->accessibleName(), "Key quotes");
    EXPECT_EQ(c->accessibleValue(), "Collapsed");
    EXPECT_DOUBLE_EQ(c->chevronTurn(), 0);
    // Built and measured while folded: unfolding needs no new content.
    EXPECT_GT(c->reveal()->contentHeight(320), 200);

    // A press asks the owner; the owner unfolds without animation: a jump.
    QTest::mouseClick(c->header(), Qt::LeftButton);
    EXPECT_EQ(toggles_, 1);
    EXPECT_FALSE(c->isExpanded());
    c->setExpanded(true);
    fit();
    EXPECT_EQ(c->heightForWidth(320), TavikReadDisclosure::kHeaderMinHeight + c->reveal()->contentHeight(320));
    EXPECT_TRUE(c->reveal()->content()->isVisible());
    EXPECT_EQ(c->accessibleValue(), "Expanded");
    EXPECT_DOUBLE_EQ(c->chevronTurn(), 1);
    saveShot(c, "read-disclosure-expanded");

    c->setExpanded(false);
    fit();
    EXPECT_EQ(c->height(), TavikReadDisclosure::kHeaderMinHeight);
    EXPECT_FALSE(c->reveal()->content()->isVisible());
    saveShot(c, "read-disclosure-collapsed");
}

TEST_F(DisclosureTest, AnAnimatedUnfoldGrowsThroughHalfWithTheChevronTurning) {
    AnimationClockKeeper keeper;
    TavikReadDisclosure* c = card(false);
    const int full = c->reveal()->contentHeight(320);
    c->setExpanded(true, MotionCurve::easeInOut(0.24));
    advanceAnimations(120);
    const double half = c->reveal()->progress();
    EXPECT_GT(half, 0.2);
    EXPECT_LT(half, 0.8);
    EXPECT_DOUBLE_EQ(c->chevronTurn(), half);
    EXPECT_EQ(c->reveal()->heightForWidth(320), TavikReadRevealLayout::revealedHeight(full, half));
    // Half way the content keeps its full size under the clip.
    fit();
    EXPECT_EQ(c->reveal()->content()->height(), full);
    advanceAnimations(300);
    EXPECT_DOUBLE_EQ(c->reveal()->progress(), 1);
}

TEST_F(DisclosureTest, TheDetailCapsuleGivesWayBeforeTheTitle) {
    const QString title = QStringLiteral("Buying signals");
    const QString detail = QStringLiteral("Objection \u2022 Price too high for now");
    // Wide: both at their ideal widths.
    auto wide = TavikReadDisclosure::headerFit(600, title, detail);
    EXPECT_DOUBLE_EQ(wide.title, wide.titleIdeal);
    EXPECT_DOUBLE_EQ(wide.capsule, wide.capsuleIdeal);
    // Narrower: the capsule shrinks, the title stays whole.
    // The row's fixed part: the insets, the icon frame, four gaps, the
    // spacer's minimum and the chevron's frame.
    constexpr double fixedPart = 2 * 10 + 24 + 4 * 9 + 4 + 16;
    const double squeezed = fixedPart + wide.titleIdeal + wide.capsuleIdeal / 2;
    auto half = TavikReadDisclosure::headerFit(squeezed, title, detail);
    EXPECT_DOUBLE_EQ(half.title, half.titleIdeal);
    EXPECT_LT(half.capsule, half.capsuleIdeal);
    // Narrowest: the capsule is down to its padding, then the title is cut.
    auto narrow = TavikReadDisclosure::headerFit(fixedPart + half.titleIdeal / 2, title, detail);
    EXPECT_DOUBLE_EQ(narrow.capsule, 14);
    EXPECT_LT(narrow.title, narrow.titleIdeal);
    // Without a detail there is no capsule and the title takes the room.
    auto bare = TavikReadDisclosure::headerFit(squeezed, title, QString());
    EXPECT_DOUBLE_EQ(bare.capsule, 0);
    EXPECT_DOUBLE_EQ(bare.title, bare.titleIdeal);

    TavikReadDisclosure* c = card(true, detail);
    c->resize(240, c->heightForWidth(240));
    saveShot(c, "read-disclosure-narrow-detail");
}

TEST(CopyButtonTest, TwoClicksASecondApartClearTheCheckAfterTheFirst) {
    ManualDelayScheduler timers;
    CopyButton button(QStringLiteral("@ann"), &timers);
    button.show();
    EXPECT_EQ(button.symbolName(), "doc.on.doc");
    EXPECT_EQ(button.toolTip(), "Copy");

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.done());
    EXPECT_EQ(button.symbolName(), "checkmark");
    EXPECT_EQ(button.toolTip(), "Copied");
    timers.advance(1.0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.done());
    timers.advance(0.39);
    EXPECT_TRUE(button.done());
    // 1.4 s after the first click, 0.4 s after the second.
    timers.advance(0.02);
    EXPECT_FALSE(button.done());
    EXPECT_EQ(button.symbolName(), "doc.on.doc");
    // The later reset changes nothing visible.
    timers.advance(1.0);
    EXPECT_FALSE(button.done());
    EXPECT_EQ(timers.pending(), 0u);
}

TEST(CopyButtonTest, CopyingReplacesEveryFormatOnTheClipboard) {
    auto* before = new QMimeData;
    before->setHtml(QStringLiteral("<b>old</b>"));
    before->setData(QStringLiteral("application/x-tavik-other"), "bytes");
    QGuiApplication::clipboard()->setMimeData(before);

    ManualDelayScheduler timers;
    CopyButton button(QStringLiteral("ann@example.com"), &timers);
    button.copy();
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(), "ann@example.com");
    EXPECT_FALSE(now->hasHtml());
    EXPECT_FALSE(now->hasFormat(QStringLiteral("application/x-tavik-other")));

    // While done neither the colour nor the wash follow the pointer.
    EXPECT_EQ(button.washColor().alpha(), 0);
    const QColor check = button.symbolColor();
    EXPECT_NE(check, DesignEnvironment::resolve(OS::faint(), &button));
    // A disabled button never counts as hovered.
    button.setEnabled(false);
    EXPECT_FALSE(button.hovered());
}

TEST(PanelCardTest, TheLookFollowsTheRefinedFlagAndAGivenFillOrRimWins) {
    const QColor red(Qt::red), green(Qt::green);
    struct Case {
        bool refined;
        std::optional<QColor> fill, rim;
        double radius;
        QColor wantFill, wantRim;
    };
    const Case cases[] = {
        {false, {}, {}, 14, OS::paper().light, OS::rule().light},
        {true, {}, {}, 20, PanelColor::surface(), QColor(Qt::transparent)},
        {false, red, green, 14, red, green},
        {true, red, green, 20, red, green},
    };
    for (const Case& c : cases) {
        const PanelCard::Look look = PanelCard::look(c.refined, c.fill, c.rim);
        EXPECT_EQ(look.radius, c.radius);
        EXPECT_EQ(look.fill, c.wantFill);
        EXPECT_EQ(look.rim.alpha() == 0 ? QColor(Qt::transparent) : look.rim, c.wantRim);
    }
    // Read where the card is drawn.
    QWidget host;
    auto* card = new PanelCard(new QWidget, std::nullopt, std::nullopt, &host);
    EXPECT_EQ(card->currentLook().radius, 14);
    DesignEnvironment::setInboxWorkspaceStyle(&host, true);
    EXPECT_EQ(card->currentLook().radius, 20);
}

TEST(LeadNextStepTest, TheStaleNoteSitsBetweenTheTextAndTheButtonWhichAsksForADirectReply) {
    LeadNextStep fresh(QStringLiteral("What does the programme cost?"), QStringLiteral("A question to answer"), false,
                       "p1");
    EXPECT_EQ(fresh.staleNote(), nullptr);
    LeadNextStep stale(QStringLiteral("What does the programme cost per month if I pay monthly?"),
                       QStringLiteral("A question to answer"), true, "p1");
    ASSERT_NE(stale.staleNote(), nullptr);
    EXPECT_EQ(stale.staleNote()->text(), QString::fromUtf8(LeadNextStep::kStaleNote));
    stale.resize(300, stale.heightForWidth(300));
    stale.show();
    QCoreApplication::processEvents();
    EXPECT_LT(stale.findChild<TextBlock*>(QStringLiteral("nextStepText"))->geometry().bottom(),
              stale.staleNote()->geometry().top());
    EXPECT_LT(stale.staleNote()->geometry().bottom(), stale.previewButton()->geometry().top());
    saveShot(&stale, "lead-next-step-stale");

    std::vector<NotificationCenter::UserInfo> heard;
    Subscription watch = NotificationCenter::defaultCenter().addObserver(
        workspace::inboxDraftReply, [&](const NotificationCenter::UserInfo& info) { heard.push_back(info); });
    QTest::mouseClick(stale.previewButton(), Qt::LeftButton);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (NotificationCenter::UserInfo{{workspace::kObjectKey, "p1"}, {"kind", "direct"}}));
}

}  // namespace
}  // namespace tavik::test
