// The composer over a real workspace store in a temporary home, with the
// loopback gateway playing Instagram and a tone recorder running on the
// test's clock: the glyph row in each mode, the commands card, sending with
// Return, the recording strip, and pictures of both.
#include "ui/messaging/composer_view.h"

#include "core/messaging/composer_schedule.h"
#include "messaging/ui/composer_view_fixture.h"
#include "ui/messaging/scheduler_card.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/ig_typing.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/window_clock.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/file_picker.h"
#include "core/platform/preferences.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "support/store_probe.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"
#include "ui/design/composer.h"
#include "ui/messaging/transcript_placeholders.h"
#include "ui/messaging/voice_strip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace tavik::test {
namespace {

TEST_F(ComposerViewTest, TheGlyphRowInEachMode) {
    ComposerView& v = open();
    OSComposer& in = *v.input();
    // Normal: link (shown, says why it does nothing), photo, clock, mic.
    EXPECT_EQ(composerGlyphs(in), (std::vector<std::string>{"link", "photo", "clock", "mic"}));
    EXPECT_EQ(composerGlyph(in, "clock")->toolTip(), "Schedule this message");
    EXPECT_EQ(composerGlyph(in, "link")->toolTip(), QString::fromUtf8(ComposerView::kLinksNotYet));
    EXPECT_EQ(composerGlyph(in, "photo")->toolTip(), "Send a photo");
    EXPECT_EQ(composerGlyph(in, "mic")->toolTip(), "Record a voice message");
    EXPECT_EQ(in.leadButton()->toolTip(), "Improve your draft");
    EXPECT_EQ(in.field()->placeholderText(), "Write a message…");
    EXPECT_FALSE(in.inverted());
    EXPECT_EQ(in.sendButton()->accessibleName(), "Send message");
    EXPECT_FALSE(in.sendButton()->isEnabled());
    QTest::mouseClick(composerGlyph(in, "link"), Qt::LeftButton);
    settle();
    EXPECT_EQ(composerGlyphs(in), (std::vector<std::string>{"link", "photo", "clock", "mic"}));

    // Scheduling: the clock opens the card, the send key becomes "Schedule
    // message" and hands the draft to the gateway instead of sending it; the
    // clock again closes the card.
    QTest::mouseClick(composerGlyph(in, "clock"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(v.model().schedule().scheduleAt().get());
    EXPECT_TRUE(v.schedulerCard()->isVisible());
    EXPECT_EQ(in.sendButton()->accessibleName(), "Schedule message");
    QTest::mouseClick(composerGlyph(in, "clock"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(v.model().schedule().scheduleAt().get());
    EXPECT_FALSE(v.schedulerCard()->isVisible());
    EXPECT_EQ(in.sendButton()->accessibleName(), "Send message");
    gateway.on("/ig/schedule", Reply::json({{"ok", true}}));
    QTest::mouseClick(composerGlyph(in, "clock"), Qt::LeftButton);
    in.field()->setPlainText(QStringLiteral("Later"));
    settle();
    QTest::mouseClick(in.sendButton(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        v.model().settle();
        settle();
    }
    EXPECT_EQ(gateway.requests("/ig/schedule").size(), 1u);
    EXPECT_TRUE(gateway.requests("/ig/send").empty());
    EXPECT_EQ(messages(), 0);
    EXPECT_FALSE(v.schedulerCard()->isVisible());
    in.field()->clear();
    settle();

    // Recording: the trash alone, the send key stops into a held take.
    QTest::mouseClick(composerGlyph(in, "mic"), Qt::LeftButton);
    record(2);
    ASSERT_TRUE(v.model().mic().recording().get());
    EXPECT_EQ(composerGlyphs(in), std::vector<std::string>{"trash"});
    EXPECT_EQ(composerGlyph(in, "trash")->toolTip(), "Discard this recording");
    EXPECT_TRUE(in.inverted());
    EXPECT_TRUE(v.strip()->isVisible());
    EXPECT_EQ(in.sendButton()->accessibleName(), "Stop recording");
    ASSERT_TRUE(in.sendButton()->isEnabled());
    QTest::mouseClick(in.sendButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(v.model().take().get());
    EXPECT_EQ(composerGlyphs(in), std::vector<std::string>{"trash"});
    EXPECT_EQ(in.sendButton()->accessibleName(), "Send message");
    EXPECT_EQ(v.strip()->timeText(), "0:02");

    // Holding: the send key sends the take as a voice message, and the row is back.
    QTest::mouseClick(in.sendButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(messages("kind = 'voice' AND direction = 'out' AND thread_id = 't1'"), 1);
    EXPECT_FALSE(v.model().take().get());
    EXPECT_EQ(composerGlyphs(in), (std::vector<std::string>{"link", "photo", "clock", "mic"}));
    EXPECT_FALSE(in.inverted());
}

TEST_F(ComposerViewTest, APrivateLeadHasALockAndNoHelp) {
    int made = 0;
    ComposerView::installSuggestions([&](const std::string&, const std::string&, ComposerModel&, QWidget* parent) {
        ++made;
        return new QLabel(QStringLiteral("suggestions"), parent);
    });
    ComposerView& v = open("p2", "t2");
    EXPECT_EQ(made, 0);
    EXPECT_EQ(v.suggestions(), nullptr);
    // The lock is drawn without a button.
    EXPECT_TRUE(v.input()->leadButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(v.input()->leadButton()->toolTip().isEmpty());
    v.togglePolish();
    EXPECT_FALSE(v.polishRegion()->isVisible());

    // The same composer shown for Ann: the sparkle and her suggestions.
    v.showConversation("p1", "t1", std::nullopt);
    settle();
    EXPECT_EQ(made, 1);
    ASSERT_NE(v.suggestions(), nullptr);
    EXPECT_TRUE(v.suggestions()->isVisible());
    EXPECT_EQ(v.input()->leadButton()->toolTip(), "Improve your draft");
    ComposerView::installSuggestions({});
}

TEST_F(ComposerViewTest, TheSparkleOpensAndClosesTheImprovementRegion) {
    ComposerView& v = open();
    EXPECT_FALSE(v.polishRegion()->isVisible());
    QTest::mouseClick(v.input()->leadButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(v.polishRegion()->isVisible());
    auto* line = v.polishRegion()->findChild<QLabel*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QString::fromUtf8(ComposerView::kPolishNotYet));
    QTest::mouseClick(v.input()->leadButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(v.polishRegion()->isVisible());
}

TEST_F(ComposerViewTest, OnlyADraftOfExactlyASlashOpensTheCommandsCard) {
    ComposerView& v = open();
    struct Case {
        const char* draft;
        bool open;
    };
    for (const Case& c : {Case{"/", true}, {" /", false}, {"/ ", false}, {"//", false}, {"/a", false}, {"", false}}) {
        SCOPED_TRACE(c.draft);
        v.input()->field()->setPlainText(QString::fromUtf8(c.draft));
        settle();
        EXPECT_EQ(v.commandsCard()->isVisible(), c.open);
    }
    // Choosing the command empties the "/" and opens the scheduler in its place.
    v.input()->field()->setPlainText(QStringLiteral("/"));
    settle();
    auto* row = v.commandsCard()->findChild<QAbstractButton*>(QStringLiteral("tavik.composer.command.schedule"));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->isEnabled());
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    EXPECT_TRUE(v.input()->text().isEmpty());
    EXPECT_TRUE(v.model().draft().get().empty());
    EXPECT_TRUE(v.model().schedule().scheduleAt().get());
    EXPECT_FALSE(v.commandsCard()->isVisible());
    EXPECT_TRUE(v.schedulerCard()->isVisible());
    // With a moment chosen, "/" no longer shows the commands.
    v.input()->field()->setPlainText(QStringLiteral("/"));
    settle();
    EXPECT_FALSE(v.commandsCard()->isVisible());
}

TEST_F(ComposerViewTest, AThreadChangeEmptiesTheDraftAndTheTray) {
    ComposerView& v = open();
    v.input()->field()->setPlainText(QStringLiteral("Half a thought"));
    v.model().arrive(attachedLink("a1", "Pricing", "https://example.com/pricing"));
    v.model().arrive(attachedLink("a2", "Pricing", "https://example.com/pricing"));
    settle();
    ASSERT_EQ(v.trayCards().size(), 2u);
    EXPECT_TRUE(v.tray()->isVisible());
    // The same link twice is two cards; removing one leaves the other.
    auto* remove = v.trayCards()[0]->findChild<QAbstractButton*>(QStringLiteral("tavik.composer.link.remove"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    ASSERT_EQ(v.model().attached().get().size(), 1u);
    EXPECT_EQ(v.model().attached().get()[0].id, "a2");
    ASSERT_EQ(v.trayCards().size(), 1u);

    v.showConversation("p1", "t3", std::nullopt);
    settle();
    EXPECT_TRUE(v.input()->text().isEmpty());
    EXPECT_TRUE(v.model().draft().get().empty());
    EXPECT_TRUE(v.trayCards().empty());
    EXPECT_FALSE(v.tray()->isVisible());
}

TEST_F(ComposerViewTest, ReturnSendsADraftAndNothingForWhiteSpace) {
    ComposerView& v = open();
    QTextEdit* field = v.input()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("   "));
    settle();
    EXPECT_FALSE(v.input()->sendButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(messages(), 0);
    EXPECT_EQ(field->toPlainText(), "   ");

    field->clear();
    QTest::keyClicks(field, QStringLiteral("See you Thursday"));
    settle();
    EXPECT_TRUE(v.input()->sendButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(messages("body = 'See you Thursday' AND direction = 'out' AND thread_id = 't1'"), 1);
    EXPECT_TRUE(field->toPlainText().isEmpty());
    v.model().settle();
    EXPECT_EQ(messages("body = 'See you Thursday' AND send_state = 'sent'"), 1);
    EXPECT_EQ(gateway.requests("/ig/send").size(), 1u);
}

TEST(VoiceStripRulesTest, BarsFollowTheLevelsTheyAreGiven) {
    const std::vector<double> held(56, 0.5);
    for (int i : {0, 55}) {
        EXPECT_DOUBLE_EQ(VoiceStrip::barHeight(held, i), 15);
        EXPECT_DOUBLE_EQ(VoiceStrip::barOpacity(held, i), 0.85);
    }
    for (int i : {56, 119}) {
        EXPECT_DOUBLE_EQ(VoiceStrip::barHeight(held, i), 3.96);
        EXPECT_DOUBLE_EQ(VoiceStrip::barOpacity(held, i), 0.18);
    }
    // A silent level still draws the minimal bar, but at full strength.
    EXPECT_DOUBLE_EQ(VoiceStrip::barHeight({0.0}, 0), 3.96);
    EXPECT_DOUBLE_EQ(VoiceStrip::barOpacity({0.0}, 0), 0.85);
    EXPECT_DOUBLE_EQ(VoiceStrip::barHeight({1.0}, 0), 27);

    struct Case {
        const char* mine;
        const char* recorder;
        const char* shown;
    };
    for (const Case& c : {Case{"Too short to send.", "The microphone could not be started.", "Too short to send."},
                          {"", "The microphone could not be started.", "The microphone could not be started."},
                          {"", "", ""}}) {
        EXPECT_EQ(VoiceStrip::faultOf(QString::fromUtf8(c.mine), QString::fromUtf8(c.recorder)),
                  QString::fromUtf8(c.shown));
    }
}

TEST_F(ComposerViewTest, TheStripDrawsTheLiveLevelsThenTheHeldTake) {
    ComposerView& v = open();
    VoiceStrip& strip = *v.strip();
    v.model().openMic();
    settle();
    // Just started: nothing measured yet.
    EXPECT_EQ(strip.barHeights(), std::vector<double>(120, 3.96));
    EXPECT_EQ(strip.barOpacities(), std::vector<double>(120, 0.18));
    EXPECT_TRUE(strip.recording());

    record(3);
    EXPECT_EQ(strip.timeText(), "0:03");
    const auto live = v.model().mic().live().get();
    ASSERT_GT(live.size(), 20u);
    EXPECT_DOUBLE_EQ(strip.barOpacities()[live.size() - 1], 0.85);
    EXPECT_DOUBLE_EQ(strip.barOpacities()[live.size()], 0.18);
    saveShot(&v, "composer-recording");
    saveShot(&v, "composer-recording", 2.0);

    v.model().voiceKey();
    settle();
    ASSERT_TRUE(v.model().take().get());
    ASSERT_EQ(v.model().take().get()->shape.size(), 56u);
    EXPECT_FALSE(strip.recording());
    EXPECT_DOUBLE_EQ(strip.dotOpacity(), 1.0);
    const auto heights = strip.barHeights();
    const auto opacities = strip.barOpacities();
    for (int i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(opacities[std::size_t(i)], i < 56 ? 0.85 : 0.18);
        if (i >= 56) EXPECT_DOUBLE_EQ(heights[std::size_t(i)], 3.96);
    }
    EXPECT_GT(heights[10], 3.96);
    saveShot(&v, "composer-held-take");
    saveShot(&v, "composer-held-take", 2.0);
}

TEST_F(ComposerViewTest, ATooShortNoteIsShownOverTheNextRecordingOnly) {
    ComposerView& v = open();
    v.model().openMic();
    record(0.3);
    v.model().voiceKey();
    settle();
    EXPECT_FALSE(v.model().recordingOrHolding());
    EXPECT_EQ(v.model().micFault().get(), ComposerModel::kTooShort);
    // No strip, so no fault line.
    EXPECT_FALSE(v.strip()->faultLabel() && v.strip()->faultLabel()->isVisible());

    v.model().openMic();
    record(1);
    EXPECT_EQ(v.strip()->faultText(), ComposerModel::kTooShort);
    ASSERT_NE(v.strip()->faultLabel(), nullptr);
    EXPECT_TRUE(v.strip()->faultLabel()->isVisible());
    EXPECT_EQ(v.strip()->faultLabel()->text(), ComposerModel::kTooShort);

    v.model().cancelMic();
    settle();
    EXPECT_TRUE(v.strip()->faultText().isEmpty());
    EXPECT_FALSE(v.strip()->faultLabel()->isVisible());
    EXPECT_EQ(messages(), 0);
}

TEST_F(ComposerViewTest, PicturesOfTheComposer) {
    ComposerView& v = open();
    saveShot(&v, "composer-empty");
    saveShot(&v, "composer-empty", 2.0);
    v.input()->field()->setPlainText(QStringLiteral("Here is everything you need before Thursday's call."));
    v.model().arrive(attachedLink("a1", "Pricing guide", "https://example.com/guides/pricing-for-coaching-2026"));
    v.model().arrive(attachedLink("a2", "Book a call", "https://cal.example.com/ann/discovery-call-thirty-minutes"));
    settle();
    ASSERT_EQ(v.trayCards().size(), 2u);
    auto* dest = v.trayCards()[1]->findChild<QLabel*>(QStringLiteral("tavik.composer.link.destination"));
    ASSERT_NE(dest, nullptr);
    EXPECT_TRUE(dest->text().contains(QStringLiteral("…")));
    EXPECT_TRUE(v.input()->sendButton()->isEnabled());
    EXPECT_TRUE(v.windowStatus()->isVisible());
    saveShot(&v, "composer-draft-links");
    saveShot(&v, "composer-draft-links", 2.0);
}

}  // namespace
}  // namespace tavik::test
