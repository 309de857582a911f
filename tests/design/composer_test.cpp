#include "ui/design/composer.h"
#include "ui/design/composer_rules.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"

#include "support/qt/shots.h"
#include "widget_helpers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace tavik {
namespace {

using RA = ComposerRules::ReturnAction;

TEST(ComposerRules, ReturnSendsOnlyWhenAllowedShiftReturnBreaksTheLine) {
    struct Case {
        bool shift, alt, control, meta, canSend;
        RA action;
    };
    const Case cases[] = {
        {false, false, false, false, true, RA::send},     {false, false, false, false, false, RA::nothing},
        {true, false, false, false, true, RA::lineBreak}, {true, false, false, false, false, RA::lineBreak},
        {false, true, false, false, true, RA::lineBreak}, {false, false, true, false, true, RA::ignore},
        {false, false, false, true, true, RA::ignore},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposerRules::onReturn(c.shift, c.alt, c.control, c.meta, c.canSend), c.action);
}

TEST(ComposerRules, GrowthSendLookAndWipe) {
    struct Lines {
        int in, out;
    };
    for (const Lines l : {Lines{0, 1}, {1, 1}, {3, 3}, {6, 6}, {7, 6}, {10, 6}})
        EXPECT_EQ(ComposerRules::visibleLines(l.in), l.out);

    EXPECT_DOUBLE_EQ(ComposerRules::sendFillOpacity(false, true, true), 1);
    EXPECT_DOUBLE_EQ(ComposerRules::sendFillOpacity(false, false, true), 0.9);
    EXPECT_DOUBLE_EQ(ComposerRules::sendFillOpacity(false, true, false), 0.32);
    EXPECT_DOUBLE_EQ(ComposerRules::sendFillOpacity(true, true, false), 0.3);
    EXPECT_DOUBLE_EQ(ComposerRules::sendGlyphSize("arrow.up"), 15);
    EXPECT_DOUBLE_EQ(ComposerRules::sendGlyphSize("clock"), 12);
    EXPECT_EQ(ComposerRules::sendAccessibleName("clock"), "Schedule message");
    EXPECT_EQ(ComposerRules::sendAccessibleName("stop.fill"), "Stop recording");
    EXPECT_EQ(ComposerRules::sendAccessibleName("arrow.up"), "Send message");
    EXPECT_EQ(ComposerRules::leadAccessibleName(std::nullopt, "sparkle"), "sparkle");
    EXPECT_EQ(ComposerRules::leadAccessibleName(std::string("Suggest"), "sparkle"), "Suggest");

    EXPECT_DOUBLE_EQ(ComposerRules::wipeDuration(1), 0.42);
    EXPECT_DOUBLE_EQ(ComposerRules::wipeDuration(2), 0.84);
    EXPECT_DOUBLE_EQ(ComposerRules::wipeDuration(0.5), 0.42);
    EXPECT_DOUBLE_EQ(ComposerRules::wipeDuration(-3), 0.42);

    EXPECT_EQ(ComposerRules::ring(true, true, true), ComposerRules::Ring::clear);
    EXPECT_EQ(ComposerRules::ring(false, true, true), ComposerRules::Ring::accentDim);
    EXPECT_EQ(ComposerRules::ring(false, true, false), ComposerRules::Ring::accentDim);
    EXPECT_EQ(ComposerRules::ring(false, false, true), ComposerRules::Ring::refinedBlack);
    EXPECT_EQ(ComposerRules::ring(false, false, false), ComposerRules::Ring::fieldRim);
    EXPECT_DOUBLE_EQ(ComposerRules::prominentFillOpacity(true, true), 0.28);
    EXPECT_DOUBLE_EQ(ComposerRules::prominentFillOpacity(false, false), 0.85);
}

class ComposerTest : public ::testing::Test {
protected:
    OSComposer::Options options() {
        OSComposer::Options o;
        o.leadGlyph = "sparkle";
        o.placeholder = "Write a message…";
        o.glyphs = {{"link", QString("Add a link"), [this] { ++linkClicks; }, false},
                    {"photo", std::nullopt, {}, false},
                    {"mic", QString("Record"), [] {}, true}};
        o.send = [this] { ++sends; };
        return o;
    }
    int sends = 0;
    int linkClicks = 0;
};

TEST_F(ComposerTest, SendRunsOnlyWhileAllowed) {
    OSComposer c(options());
    c.resize(480, c.minimumHeight());
    c.show();
    c.setText("hello");
    // Not allowed: neither the button, nor Return in the field, nor the shortcut.
    EXPECT_FALSE(c.sendButton()->isEnabled());
    QTest::mouseClick(c.sendButton(), Qt::LeftButton, {}, QPoint(18, 18));
    c.field()->setFocus();
    QTest::keyClick(c.field(), Qt::Key_Return);
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(c.text(), "hello");  // Return never types into the field

    c.setCanSend(true);
    EXPECT_TRUE(c.sendButton()->isEnabled());
    QTest::keyClick(c.field(), Qt::Key_Return);
    EXPECT_EQ(sends, 1);
    QTest::mouseClick(c.sendButton(), Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(c.text(), "hello");
}

TEST_F(ComposerTest, ShiftReturnTypesALineBreak) {
    OSComposer c(options());
    c.resize(480, c.minimumHeight());
    c.show();
    c.setCanSend(true);
    c.field()->setFocus();
    QTest::keyClicks(c.field(), "one");
    QTest::keyClick(c.field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(c.field(), "two");
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(c.text(), "one\ntwo");
    EXPECT_EQ(c.visibleLines(), 2);
}

TEST_F(ComposerTest, FieldGrowsFromOneToSixLinesThenScrolls) {
    OSComposer c(options());
    c.resize(480, c.minimumHeight());
    c.show();
    std::vector<int> heights;
    QString text;
    for (int lines = 1; lines <= 10; ++lines) {
        text += (lines > 1 ? "\n" : "") + QString("line %1").arg(lines);
        c.setText(text);
        EXPECT_EQ(c.visibleLines(), std::min(lines, 6)) << lines;
        heights.push_back(c.field()->height());
    }
    for (int i = 1; i < 6; ++i) EXPECT_GT(heights[size_t(i)], heights[size_t(i - 1)]) << i;
    for (int i = 6; i < 10; ++i) EXPECT_EQ(heights[size_t(i)], heights[5]) << i;
    // A long single line wraps and counts as several.
    c.setText(QString("word ").repeated(120));
    EXPECT_EQ(c.visibleLines(), 6);
}

TEST_F(ComposerTest, ResetOnClearsOnlyOnChange) {
    OSComposer c(options());
    c.setText("draft");
    c.setResetOn("");  // same value as before
    EXPECT_EQ(c.text(), "draft");
    c.setResetOn("thread-2");
    EXPECT_EQ(c.text(), "");
    c.setText("again");
    c.setResetOn("thread-2");
    EXPECT_EQ(c.text(), "again");
}

TEST_F(ComposerTest, SendGlyphLabelsAndGlyphButtons) {
    auto o = options();
    o.sendGlyph = "clock";
    OSComposer c(o);
    EXPECT_EQ(c.sendButton()->accessibleName(), "Schedule message");
    c.setSendGlyph("stop.fill");
    EXPECT_EQ(c.sendButton()->accessibleName(), "Stop recording");
    c.setSendGlyph("arrow.up");
    EXPECT_EQ(c.sendButton()->accessibleName(), "Send message");

    c.resize(480, c.minimumHeight());
    c.show();
    test::pump(10);
    const auto buttons = c.glyphButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->toolTip(), "Add a link");
    EXPECT_EQ(buttons[1]->toolTip(), "");
    EXPECT_EQ(buttons[0]->size(), QSize(30, 30));
    EXPECT_EQ(buttons[2]->size(), QSize(34, 34));  // prominent
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(linkClicks, 1);
}

TEST_F(ComposerTest, LeadGlyphIsAButtonOnlyWithAnAction) {
    auto o = options();
    o.leadHelp = QString("Suggest a reply");
    OSComposer plain(o);
    EXPECT_TRUE(plain.leadButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(plain.leadButton()->toolTip(), "");  // no tooltip without an action, even with help
    int leads = 0;
    o.leadAction = [&] { ++leads; };
    OSComposer active(o);
    EXPECT_EQ(active.leadButton()->toolTip(), "Suggest a reply");
    EXPECT_EQ(active.leadButton()->accessibleName(), "Suggest a reply");
    active.resize(480, active.minimumHeight());
    active.show();
    QTest::mouseClick(active.leadButton(), Qt::LeftButton, {}, QPoint(18, 18));
    EXPECT_EQ(leads, 1);
}

TEST_F(ComposerTest, RefinedLookIsTallerWhiteAndRinged) {
    QWidget refinedHost;
    DesignEnvironment::setInboxWorkspaceStyle(&refinedHost, true);
    auto* refined = new OSComposer(options(), &refinedHost);
    OSComposer plain(options());
    EXPECT_TRUE(refined->refined());
    EXPECT_FALSE(plain.refined());
    // Capsule at least 58 (refined) or 52 points high, plus the 10-point bottom pad.
    EXPECT_GE(refined->minimumHeight(), 58 + 10);
    EXPECT_GE(plain.minimumHeight(), 52 + 10);
    EXPECT_LT(plain.minimumHeight(), 58 + 10);

    plain.resize(480, plain.minimumHeight());
    plain.show();
    test::pump(300);  // the glyph buttons fade in
    QImage img = test::renderOn(&plain);
    // Field fill (black at 3.8 %) inside the capsule, left of the lead glyph.
    const int mid = int(plain.capsuleRect().center().y());
    EXPECT_NEAR(qRed(img.pixel(int(plain.capsuleRect().center().x()), 3)), 255 * (1 - 0.038), 2);
    EXPECT_GT(qRed(img.pixel(3, mid)), 253);  // outer padding stays clear

    refinedHost.resize(480, refined->minimumHeight());
    refined->resize(480, refined->minimumHeight());
    img = test::renderOn(refined, QColor(242, 242, 247));
    EXPECT_EQ(qRed(img.pixel(int(refined->capsuleRect().center().x()), 3)), 255);  // white fill
    test::saveShot(&plain, "composer", 1);
    test::saveShot(&plain, "composer", 2);
    test::saveShot(&refinedHost, "composer-refined", 1);
}

TEST_F(ComposerTest, InvertedWipesToTheTakeoverWhenFirstShown) {
    auto o = options();
    o.inverted = true;
    auto* takeover = new QLabel("Recording 0:04");
    o.takeover = takeover;
    OSComposer c(o);
    c.resize(480, c.minimumHeight());
    EXPECT_DOUBLE_EQ(c.wipe(), 0);
    c.show();
    test::pump(200);
    EXPECT_GT(c.wipe(), 0.5);  // the curve front-loads the motion
    EXPECT_LT(c.wipe(), 1);
    test::pump(350);
    EXPECT_DOUBLE_EQ(c.wipe(), 1);
    EXPECT_FALSE(c.fieldRowShown());  // removed once the wipe completes
    EXPECT_FALSE(takeover->isHidden());
    test::saveShot(&c, "composer-inverted", 1);

    c.setInverted(false);
    test::pump(40);
    EXPECT_TRUE(c.fieldRowShown());  // back as soon as the wipe falls below 1
    test::pump(550);
    EXPECT_DOUBLE_EQ(c.wipe(), 0);
}

TEST_F(ComposerTest, SlowerWipeTakesLonger) {
    auto o = options();
    o.inverted = true;
    o.wipeSlow = 2;
    OSComposer c(o);
    c.resize(480, c.minimumHeight());
    c.show();
    test::pump(500);
    EXPECT_LT(c.wipe(), 1);  // 0.84 s in all
    test::pump(450);
    EXPECT_DOUBLE_EQ(c.wipe(), 1);
}

TEST_F(ComposerTest, ClickInTheCapsuleFocusesTheField) {
    OSComposer c(options());
    c.resize(480, c.minimumHeight());
    c.show();
    c.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(int(c.capsuleRect().right()) - 60, 4));
    EXPECT_TRUE(c.fieldFocused());
}

}  // namespace
}  // namespace tavik

namespace tavik {
namespace {

TEST_F(ComposerTest, PictureWithTextAndSendAllowed) {
    auto o = options();
    o.canSend = true;
    o.arriving = false;
    OSComposer c(o);
    c.resize(640, 10);
    c.setText("Hey! Thanks for reaching out.\nAre you free for a quick call on Thursday?\nI have 3pm or 5pm.");
    c.resize(640, c.minimumHeight());
    c.show();
    test::pump(300);  // the glyph buttons fade in
    c.resize(640, c.minimumHeight());
    EXPECT_EQ(c.visibleLines(), 3);
    EXPECT_EQ(c.sendButton()->size(), QSize(36, 36));
    EXPECT_EQ(c.leadButton()->size(), QSize(36, 36));
    const QImage img = test::renderOn(&c);
    // The send circle carries the charcoal fill at 0.9.
    const QPoint centre = c.sendButton()->mapTo(&c, QPoint(18, 6));
    EXPECT_LT(qRed(img.pixel(centre)), 90);
    test::saveShot(&c, "composer-three-lines", 1);
    test::saveShot(&c, "composer-three-lines", 2);
}

}  // namespace
}  // namespace tavik
