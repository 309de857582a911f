#include "ui/messaging/message_row.h"
#include "ui/messaging/transcript_placeholders.h"

#include "core/messaging/instagram_link.h"
#include "core/messaging/picture_arrivals.h"
#include "core/messaging/window_clock.h"
#include "core/platform/time_format.h"
#include "core/store/data_store.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "look_frame.h"
#include "support/eventually.h"
#include "support/qt/shots.h"
#include "ui/design/art_cache.h"
#include "ui/design/os.h"
#include "ui/design/picture_slot.h"
#include "ui/messaging/avatar.h"
#include "ui/messaging/messaging_pictures.h"
#include "ui/messaging/tapped_message.h"
#include "ui/messaging/voice_pill.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>

namespace tavik {
namespace {
namespace fs = std::filesystem;
using Kind = TranscriptMessage::Kind;

TranscriptMessage message(Kind kind, bool outbound, std::string text) {
    TranscriptMessage m;
    m.id = "m_1";
    m.kind = kind;
    m.outbound = outbound;
    m.text = std::move(text);
    m.stamp = "4:07 PM";
    return m;
}

class MessageRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessagingPictures::install(timers_);
        ArtCache::forget();
        InstagramLink::useShared(&link_);
    }
    void TearDown() override {
        InstagramLink::useShared(nullptr);
        WindowClock::shared().useClock(nullptr);
        MessagingPictures::uninstall();
        for (const auto& file : written_) fs::remove(file);
    }
    // A picture of `w` × `h` in the workspace's media folder.
    std::string media(const std::string& name, int w, int h) {
        const fs::path file = DataStore::nativeDir() / "ig-media" / name;
        fs::create_directories(file.parent_path());
        QImage image(w, h, QImage::Format_RGB32);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor(250, 170, 90));
        g.setColorAt(1, QColor(120, 60, 170));
        QPainter(&image).fillRect(image.rect(), g);
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG", 90));
        written_.push_back(file);
        return "ig-media/" + name;
    }
    // A row placed in a frame of one look, laid out at `width`.
    struct Placed {
        std::unique_ptr<QWidget> frame;
        MessageRow* row;
    };
    static Placed place(TranscriptMessage m, Appearance look, bool receipt = false, int width = 560) {
        auto frame = test::lookFrame(look, 0);
        auto* row = new MessageRow(std::move(m), "Maya Lopez", "", receipt);
        frame->layout()->addWidget(row);
        frame->resize(width, row->heightForWidth(width));
        frame->show();
        return {std::move(frame), row};
    }
    static void pump() {
        for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
    }

    ManualDelayScheduler timers_;
    std::vector<fs::path> written_;
    // The connection the receipts read; never asked over the network here.
    InstagramLink link_;
};

TEST_F(MessageRowsTest, ReceiptsFollowStateAndConnectionAndTheWindowLineCountsDown) {
    IGConnection linked;
    linked.connected = true;
    linked.scopes = "instagram_basic, instagram_business_manage_messages";
    struct Case {
        const char* name;
        std::optional<double> readAt, deliveredAt;
        std::optional<std::string> state, error;
        QString label;
        QColor colour;  // light look
        QString help;
    };
    const double readAt = 1'700'000'000;
    const QColor faint = OS::faint().light;
    const Case cases[] = {
        {"read with a failure", readAt, std::nullopt, "refused", std::nullopt,
         "Seen " + QString::fromStdString(TimeFormat::shared().clock(readAt)), DMReceipt::blue(true),
         "Instagram reported that they opened this."},
        {"delivered though refused", std::nullopt, readAt, "refused", std::nullopt, "Delivered", faint,
         "Instagram accepted this message. They have not opened it yet."},
        {"gateway word", std::nullopt, std::nullopt, "rate_limited", "Too many messages", "Not sent — try again",
         DMReceipt::amber(true), "Too many messages"},
        {"closed window", std::nullopt, std::nullopt, "window_closed", std::nullopt, "Window closed",
         DMReceipt::red(true),
         "The 24-hour reply window closed before this went out. Instagram only allows a reply within 24 hours of "
         "their last message."},
        {"no state before the status loads", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Not sent",
         DMReceipt::amber(true),
         "Recorded, but no Instagram account is connected — Tavik has nowhere to send it. Connect one in "
         "Settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = message(Kind::text, true, "hi");
        m.readAt = c.readAt;
        m.deliveredAt = c.deliveredAt;
        m.sendState = c.state;
        m.sendError = c.error;
        auto frame = test::lookFrame(Appearance::aqua);
        auto* receipt = new DMReceipt(m);
        frame->layout()->addWidget(receipt);
        EXPECT_EQ(receipt->label(), c.label);
        EXPECT_EQ(receipt->colour(), c.colour);
        EXPECT_EQ(receipt->toolTip(), c.help);
    }

    // A receipt the connection decides follows it.
    auto frame = test::lookFrame(Appearance::darkAqua);
    auto* waiting = new DMReceipt(message(Kind::text, true, "hi"));
    frame->layout()->addWidget(waiting);
    EXPECT_EQ(waiting->label(), "Not sent");
    EXPECT_EQ(waiting->colour(), DMReceipt::amber(false));
    link_.connection.set(linked);
    EXPECT_EQ(waiting->label(), "Sending…");
    EXPECT_EQ(waiting->toolTip(), "Sent to Instagram; waiting for it to confirm.");
    EXPECT_EQ(waiting->colour(), OS::faint().dark);

    // The window line, read through the shared window clock.
    ManualClock clock(1'800'000'000);
    WindowClock::shared().useClock(&clock);
    const double now = clock.now();
    struct Window {
        double r;
        QString text, symbol;
        bool amber;
    };
    const Window windows[] = {
        {0, "24-hour reply window closed", "clock.badge.exclamationmark", false},
        {-500, "24-hour reply window closed", "clock.badge.exclamationmark", false},
        {59, "1 min left in the reply window", "clock", true},
        {119, "1 min left in the reply window", "clock", true},
        {120, "2 min left in the reply window", "clock", true},
        {3599, "59 min left in the reply window", "clock", true},
        {3600, "1h left in the reply window", "clock", false},
        {86400, "24h left in the reply window", "clock", false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.r);
        auto host = test::lookFrame(Appearance::aqua);
        auto* line = new ComposerWindowStatus(now + w.r);
        host->layout()->addWidget(line);
        EXPECT_EQ(line->text(), w.text);
        EXPECT_EQ(line->symbol(), w.symbol);
        EXPECT_EQ(line->colour(), w.amber ? DMReceipt::amber(true) : OS::dim().light);
    }
    auto host = test::lookFrame(Appearance::aqua);
    auto* none = new ComposerWindowStatus(std::nullopt);
    host->layout()->addWidget(none);
    host->show();
    EXPECT_TRUE(none->text().isEmpty());
    EXPECT_FALSE(none->isVisible());
    none->setExpiresAt(now + 7200);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->text(), "2h left in the reply window");

    // It moves only on the clock's tick.
    ComposerWindowStatus closing(now + 30);
    clock.advance(60);
    EXPECT_EQ(closing.text(), "1 min left in the reply window");
    WindowClock::shared().tick();
    EXPECT_EQ(closing.text(), "24-hour reply window closed");
}

TEST_F(MessageRowsTest, RowsPerKindInBothLooks) {
    const std::string photo = media("row_photo.jpg", 900, 1200);
    const std::string story = media("row_story.jpg", 720, 1280);

    struct Shot {
        const char* name;
        TranscriptMessage m;
        bool receipt;
        bool bare;
    };
    std::vector<Shot> shots;
    auto add = [&](const char* name, TranscriptMessage m, bool receipt, bool bare) {
        shots.push_back({name, std::move(m), receipt, bare});
    };
    add("text-in", message(Kind::text, false, "Hey! Is the spring programme still open? I saw the reel."), false,
        false);
    {
        auto m = message(Kind::text, true, "It is — two places left. Want the details?");
        m.edited = true;
        m.reaction = "❤️";
        m.sendState = "refused";
        m.sendError = "Instagram refused the message (HTTP 400).";
        add("text-out-edited-reacted-failed", m, true, false);
    }
    {
        auto m = message(Kind::text, false, "Yes please!");
        m.reaction = "👍";
        m.replyContext = "It is — two places left. Want the details?";
        m.quotedOutbound = true;
        add("reply-in", m, false, false);
    }
    {
        auto m = message(Kind::media, false, "");
        m.mediaPath = photo;
        add("photo-bare", m, false, true);
    }
    {
        auto m = message(Kind::media, true, "Photo");
        m.mediaPath = "ig-media/row_not_here.jpg";
        add("photo-missing-padded", m, false, false);
    }
    {
        auto m = message(Kind::share, false, "Reel");
        m.mediaLink = "https://www.instagram.com/reel/Cx1abc/";
        m.mediaTitle = "Three drills for a stronger core";
        add("share", m, false, true);
    }
    {
        auto m = message(Kind::voice, false, "");
        m.duration = "0:42";
        add("voice", m, false, true);
    }
    {
        auto m = message(Kind::storyReply, false, "Love this!");
        m.mediaPath = story;
        m.replyContext = "your story";
        add("story-reply", m, false, false);
    }
    add("tapped", message(Kind::text, false, "Pick one\n[button: Book a call]\n[reply: Later]"), false, false);

    for (const Appearance look : {Appearance::aqua, Appearance::darkAqua}) {
        for (const auto& s : shots) {
            SCOPED_TRACE(std::string(s.name) + " " + test::lookName(look));
            auto [frame, row] = place(s.m, look, s.receipt);
            EXPECT_EQ(row->bare(), s.bare);
            if (auto* story = row->storyPicture())
                ASSERT_TRUE(test::eventually(
                    [&] {
                        QCoreApplication::processEvents();
                        return story->picture().has_value();
                    },
                    std::chrono::seconds(20)));
            for (const double scale : {1.0, 2.0})
                test::saveShot(frame.get(), QStringLiteral("message-row-%1-%2").arg(s.name, test::lookName(look)),
                               scale);
        }
        auto frame = test::lookFrame(look, 0);
        frame->layout()->addWidget(new DaySeparator("WEDNESDAY, 4 MARCH"));
        test::saveShot(frame.get(), QStringLiteral("day-separator-%1").arg(test::lookName(look)));
        auto sys = test::lookFrame(look, 0);
        sys->layout()->addWidget(new SystemEventLine("Stage changed to Call booked", "4:07 PM", "arrow.triangle.branch",
                                                     QColor(104, 106, 112)));
        sys->resize(560, 60);
        test::saveShot(sys.get(), QStringLiteral("system-line-%1").arg(test::lookName(look)));
        auto loading = test::lookFrame(look, 0);
        loading->layout()->addWidget(new TranscriptLoading);
        loading->resize(560, 260);
        test::saveShot(loading.get(), QStringLiteral("transcript-loading-%1").arg(test::lookName(look)));
        auto empty = test::lookFrame(look, 0);
        empty->layout()->addWidget(new TranscriptEmpty);
        empty->resize(560, 260);
        test::saveShot(empty.get(), QStringLiteral("transcript-empty-%1").arg(test::lookName(look)));
    }
}

// Bubble surfaces, the avatar's place and the parts of the time line.
TEST_F(MessageRowsTest, BubblesAvatarAndTimeLineSitWhereTheyBelong) {
    // Fill and border by side and look, read off the drawn row.
    for (const Appearance look : {Appearance::aqua, Appearance::darkAqua}) {
        SCOPED_TRACE(test::lookName(look));
        auto [frame, row] = place(message(Kind::text, false, "A fairly long line so the bubble is wide"), look);
        const QImage shot = test::saveShot(frame.get(), QStringLiteral("probe-inbound-%1").arg(test::lookName(look)));
        const QRect b = row->bubbleRect().translated(row->pos());
        const QColor fill = shot.pixelColor(b.left() + 4, b.center().y());
        EXPECT_EQ(fill, look == Appearance::aqua ? QColor(242, 242, 247) : OS::card().dark);
        const QColor edge = shot.pixelColor(b.center().x(), b.top());
        if (look == Appearance::aqua)
            EXPECT_LT(edge.lightness(), 242) << "the light inbound bubble has its hairline";
        else
            EXPECT_EQ(edge, OS::card().dark) << "no border in the dark look";
    }

    // The run-end avatar stands level with the bubble's bottom, below a quote.
    auto reply = message(Kind::text, false, "Yes");
    reply.replyContext = "Do you have a slot on Thursday, or is the week already full?";
    auto [frame, row] = place(reply, Appearance::aqua);
    ASSERT_TRUE(row->avatar());
    ASSERT_TRUE(row->quote());
    EXPECT_TRUE(row->quote()->showsWords());
    EXPECT_EQ(row->avatarRect().bottom(), row->bubbleRect().bottom());
    const QImage shot = test::saveShot(frame.get(), "probe-avatar-level");
    const QRect a = row->avatarRect().translated(row->pos());
    const QColor page = shot.pixelColor(a.center().x(), 0);
    int lowest = -1;
    for (int y = shot.height() - 1; y >= 0 && lowest < 0; --y)
        if (shot.pixelColor(a.center().x(), y) != page) lowest = y;
    EXPECT_NEAR(lowest, row->bubbleRect().translated(row->pos()).bottom(), 1);

    // Inside a run: no avatar, same indent; outbound: no slot, at the far side.
    auto inside = message(Kind::text, false, "Yes");
    inside.endsRun = false;
    auto [frame2, middle] = place(inside, Appearance::aqua);
    EXPECT_FALSE(middle->avatar());
    EXPECT_EQ(middle->bubbleRect().left(), row->bubbleRect().left());
    auto [frame3, out] = place(message(Kind::text, true, "Great"), Appearance::aqua);
    EXPECT_FALSE(out->avatar());
    EXPECT_EQ(out->bubbleRect().right(), out->width() - 1);

    // Time line: stamp, then "edited", then the receipt; the badge hangs below.
    auto m = message(Kind::text, true, "See you then");
    m.edited = true;
    m.reaction = "😂";
    auto [frame4, full] = place(m, Appearance::aqua, true);
    ASSERT_TRUE(full->editedMark());
    ASSERT_TRUE(full->receipt());
    EXPECT_EQ(full->editedMark()->toolTip(),
              "They changed this message after sending it. Instagram does not send the new wording, so these are "
              "the words that arrived.");
    EXPECT_LT(full->editedMark()->geometry().left(), full->receipt()->geometry().left());
    EXPECT_EQ(full->badgeRect().bottom() + 1, full->bubbleRect().bottom() + 1 + 13);
    EXPECT_EQ(full->badgeRect().left(), full->bubbleRect().left() + 10);
    auto [frame5, plain] = place(message(Kind::text, true, "See you then"), Appearance::aqua, false);
    EXPECT_FALSE(plain->editedMark());
    EXPECT_FALSE(plain->receipt());
    EXPECT_TRUE(plain->badgeRect().isEmpty());

    // Replies that quote nothing worth showing, and tapped text.
    auto story = message(Kind::storyReply, false, "Wow");
    story.replyContext = "your story";
    EXPECT_FALSE(MacReplyQuote(story).showsWords());
    auto buttons = message(Kind::text, false, "Hi");
    buttons.replyContext = "[button: Book a call]";
    EXPECT_FALSE(MacReplyQuote(buttons).showsWords());
    auto [frame6, tapped] = place(message(Kind::text, false, "Pick\n[reply: Later]"), Appearance::aqua);
    EXPECT_TRUE(dynamic_cast<TappedMessage*>(tapped->content()));
}

TEST_F(MessageRowsTest, AMissingPhotoTurnsBareWhenItLands) {
    auto m = message(Kind::media, false, "");
    m.mediaPath = "ig-media/row_later.jpg";
    auto [frame, row] = place(m, Appearance::aqua);
    EXPECT_FALSE(row->bare());
    media("row_later.jpg", 600, 600);
    ArtCache::forget();
    PictureArrivals::shared().bump();
    timers_.advance(PictureArrivals::kCoalesceSeconds);
    EXPECT_TRUE(row->bare());
}

// A voice row hands its message to the pill and grows when the transcript opens.
TEST_F(MessageRowsTest, AVoiceRowShowsItsPillAndMakesRoomForTheTranscript) {
    auto m = message(Kind::voice, true, "  Running ten minutes late, start without me.\n");
    m.id = "m_ig_voice";
    m.mediaPath = "ig-media/va_m_ig_voice.m4a";
    m.mediaLink = "https://cdn.example.com/v.m4a";
    m.shape = "13579";
    for (const Appearance look : {Appearance::aqua, Appearance::darkAqua}) {
        SCOPED_TRACE(test::lookName(look));
        auto [frame, row] = place(m, look);
        auto* pill = dynamic_cast<VoicePill*>(row->content());
        ASSERT_TRUE(pill);
        const auto& f = pill->fields();
        EXPECT_EQ(f.seed, "m_ig_voice");
        EXPECT_EQ(f.messageId, "m_ig_voice");
        EXPECT_EQ(f.duration, "0:00");  // the message has no length
        EXPECT_TRUE(f.outbound);
        EXPECT_EQ(f.path, m.mediaPath);
        EXPECT_EQ(f.link, m.mediaLink);
        EXPECT_EQ(f.maxBars, 30);
        EXPECT_EQ(pill->heights().size(), 5u);
        EXPECT_EQ(pill->shownTranscript(), "Running ten minutes late, start without me.");
        EXPECT_EQ(row->bubbleRect().width(), VoicePill::widthFor(30));

        const int closed = row->heightForWidth(560);
        pill->transcriptToggle()->click();
        pump();
        EXPECT_EQ(row->bubbleRect().height(), pill->height());
        EXPECT_GT(row->heightForWidth(560), closed);
        frame->resize(560, row->heightForWidth(560));
        pump();
        for (const double scale : {1.0, 2.0})
            test::saveShot(frame.get(), QStringLiteral("message-row-voice-transcript-%1").arg(test::lookName(look)),
                           scale);
    }
}

TEST_F(MessageRowsTest, HostileMessagesStillMakeARow) {
    const std::string invalid = "caf\xC3\x28 \xFF\xFE end";
    std::vector<TranscriptMessage> hostile;
    hostile.push_back(message(Kind::text, false, std::string(1 << 20, 'x')));
    hostile.push_back(TranscriptMessage{});
    {
        auto m = message(Kind::text, false, invalid);
        m.reaction = invalid;
        m.stamp = invalid;
        m.replyContext = invalid;
        m.sendState = invalid;
        m.sendError = invalid;
        hostile.push_back(m);
    }
    {
        auto m = message(static_cast<Kind>(99), true, "unknown kind");
        hostile.push_back(m);
    }
    {
        auto m = message(Kind::voice, false, "");
        m.duration = invalid;
        m.mediaPath = "../../etc/passwd";
        hostile.push_back(m);
    }
    {
        auto m = message(Kind::text, true, "card");
        m.linkCard = LinkCardSpec{"l1", "Title", "", "https://example.com"};
        m.linkURL = "javascript:alert(1)";
        hostile.push_back(m);
    }
    for (const auto& m : hostile) {
        auto [frame, row] = place(m, Appearance::aqua, true);
        EXPECT_GT(row->heightForWidth(560), 0);
        frame->grab();
    }
}

}  // namespace
}  // namespace tavik
