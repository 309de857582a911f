#include "ui/messaging/message_web_preview.h"
#include "ui/messaging/message_web_text.h"
#include "ui/messaging/message_web_thumbnails.h"

#include "../web_preview_fixture.h"
#include "core/gateway/account_credential.h"
#include "core/messaging/message_web_preview_store.h"
#include "core/platform/url_opener_fake.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "look_frame.h"
#include "support/eventually.h"
#include "support/qt/shots.h"
#include "ui/design/motion.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <condition_variable>
#include <mutex>

namespace tavik {
namespace {

using namespace std::chrono_literals;
using test::Reply;

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage gradient(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(255, 138, 76));
    g.setColorAt(1, QColor(94, 92, 230));
    p.fillRect(image.rect(), g);
    return image;
}

std::uint32_t crc32(const char* data, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= static_cast<unsigned char>(data[i]);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A small real PNG whose header claims other dimensions, its checksum mended
// so a reader trusts it.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png = encoded(gradient(16, 16), "PNG");
    auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, width);
    put(20, height);
    put(29, crc32(png.constData() + 12, 17));
    return png;
}

std::string text(const QByteArray& bytes) { return bytes.toStdString(); }

TEST(MessageWebThumbnailsTest, PicturesShrinkToSixHundredFortyAndHostileOnesGiveNothing) {
    auto wide = MessageWebThumbnails::make(text(encoded(gradient(1280, 720), "PNG")), 640);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 640);
    EXPECT_EQ(wide->height, 360);
    auto small = MessageWebThumbnails::make(text(encoded(gradient(40, 30), "JPEG")), 640);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 40);

    const QByteArray jpeg = encoded(gradient(300, 200), "JPEG");
    const QByteArray huge = pngClaiming(100'000, 100'000);
    ASSERT_LT(huge.size(), 1200);
    struct Case {
        const char* name;
        QByteArray bytes;
    } hostile[] = {
        {"PNG claiming 100,000 x 100,000", huge},
        {"PNG claiming one endless row", pngClaiming(2'000'000'000u, 1)},
        {"truncated JPEG", jpeg.left(120)},
        {"text", QByteArray("<html>not a picture</html>")},
        {"nothing", QByteArray()},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(MessageWebThumbnails::make(text(c.bytes), 640));
    }
}

// The view tests' world: the loopback web host, a store on a manual clock,
// waits on a manual scheduler and a signed-in account.
class MessageWebViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::drain();
        MessageWebThumbnails::install();
        MessageWebHooks::installPageParser([](std::string_view html, const std::string&) {
            LinkPreviewMeta meta;
            auto value = [&](std::string_view name) {
                auto b = html.find(std::string(name) + "=\"");
                if (b == std::string_view::npos) return std::string();
                b += name.size() + 2;
                return std::string(html.substr(b, html.find('"', b) - b));
            };
            meta.title = value("title");
            meta.description = value("description");
            meta.imageURL = value("image");
            return meta;
        });
        MessageWebPreviewStore::Options o;
        o.clock = &clock_;
        o.fetch = [options = s_.options()](const std::string& url) {
            return MessageWebPreviewStore::fetch(url, options);
        };
        store_ = std::make_unique<MessageWebPreviewStore>(std::move(o));
        MessageWebPreview::setEnv({store_.get(), &delays_});
        signIn("ana@example.com");
        UrlOpener::use(&opener_);
    }
    void TearDown() override {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
        MessageWebPreview::setEnv({});
        MessageWebHooks::installPageParser(nullptr);
        MessageWebHooks::installThumbnailer(nullptr);
        AccountCredential::installSource(nullptr);
        UrlOpener::use(nullptr);
        MainThread::drain();
    }
    void signIn(const std::string& email) {
        AccountCredential::installSource([email] {
            AccountCredential c;
            c.token = "tok";
            c.email = email;
            return std::optional<AccountCredential>(c);
        });
    }
    bool settle(const std::function<bool()>& done) {
        return test::eventually(
            [&] {
                MainThread::drain();
                return done();
            },
            10s);
    }
    void page(const std::string& path, const std::string& title, const std::string& description = {},
              const std::string& image = {}) {
        s_.pub.on(
            "GET", path,
            Reply::text("<meta title=\"" + title + "\" description=\"" + description + "\" image=\"" + image + "\">",
                        200, "text/html"));
    }
    Reply held() {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, 10s, [&] { return open_; });
        return Reply::text("<meta title=\"Late\">", 200, "text/html");
    }

    // The held answer's gate outlives the servers, and the servers the store.
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    test::WebPreviewServers s_;
    ManualClock clock_;
    ManualDelayScheduler delays_;
    FakeUrlOpener opener_;
    std::unique_ptr<MessageWebPreviewStore> store_;
};

TEST_F(MessageWebViewsTest, AMessageShowsCardsForItsFirstThreeDistinctWebAddresses) {
    struct Case {
        std::string text;
        std::vector<std::string> cards;
        int anchors;
    } cases[] = {
        {"a https://a.example b https://b.example c https://c.example d https://d.example",
         {"https://a.example", "https://b.example", "https://c.example"},
         4},
        {"https://a.example/x and again https://a.example/x", {"https://a.example/x"}, 2},
        {"write to ana@example.com", {}, 0},
        {"no links at all", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MessageWebText view(QString::fromStdString(c.text), false);
        std::vector<std::string> shown;
        for (auto* card : view.cards()) shown.push_back(card->url());
        EXPECT_EQ(shown, c.cards);
        EXPECT_EQ(view.textView()->text().count("<a href"), c.anchors);
        EXPECT_EQ(view.textView()->text().contains("mailto"), false);
    }
}

TEST_F(MessageWebViewsTest, ACardShowsTheTitleOrTheHostAndOpensItsAddress) {
    page("/titled", "Spring cohort", "Twelve weeks, three calls a week");
    page("/untitled", "");
    MessageWebPreview titled(s_.at("/titled"));
    MessageWebPreview untitled(s_.at("/untitled"));
    MessageWebPreview hostless("mailto:ana@example.com");
    EXPECT_EQ(titled.titleLine(), "127.0.0.1");  // waiting: the host
    titled.show();
    untitled.show();
    ASSERT_TRUE(settle([&] { return !titled.metadata().title.empty() && untitled.attempts() == 1; }));
    EXPECT_EQ(titled.titleLine(), "Spring cohort");
    EXPECT_EQ(titled.accessibleName(), "Open link: Spring cohort");
    EXPECT_EQ(untitled.titleLine(), "127.0.0.1");
    EXPECT_EQ(untitled.accessibleName(), QString::fromStdString("Open link: " + s_.at("/untitled")));
    EXPECT_EQ(hostless.titleLine(), "Open link");
    EXPECT_EQ(hostless.footerLine(), "mailto:ana@example.com");
    EXPECT_EQ(titled.toolTip().toStdString(), s_.at("/titled"));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&titled, &press);
    QCoreApplication::sendEvent(&titled, &release);
    QCoreApplication::sendEvent(&hostless, &press);
    QCoreApplication::sendEvent(&hostless, &release);
    EXPECT_EQ(opener_.opened(), std::vector<std::string>{s_.at("/titled")});
}

TEST_F(MessageWebViewsTest, AProvisionalPreviewIsAskedForAgainAfterTwoAndSixSecondsThenNoMore) {
    MessageWebPreview card(s_.at("/missing"));
    card.show();
    auto asked = [&] { return s_.pub.requests("/missing").size(); };
    ASSERT_TRUE(settle([&] { return delays_.pending() == 1; }));
    EXPECT_EQ(asked(), 1u);
    delays_.advance(1.9);
    EXPECT_EQ(asked(), 1u);
    delays_.advance(0.1);
    ASSERT_TRUE(settle([&] { return card.attempts() == 2 && delays_.pending() == 1; }));
    EXPECT_EQ(asked(), 2u);
    delays_.advance(5.9);
    EXPECT_EQ(asked(), 2u);
    delays_.advance(0.1);
    ASSERT_TRUE(settle([&] { return asked() == 3u; }));
    MainThread::drain();
    delays_.advance(60);
    MainThread::drain();
    EXPECT_EQ(asked(), 3u);
    EXPECT_EQ(card.attempts(), 3);
    EXPECT_EQ(card.titleLine(), "127.0.0.1");

    // A card that goes away during its wait asks no more.
    auto gone = std::make_unique<MessageWebPreview>(s_.at("/missing?card=2"));
    gone->show();
    ASSERT_TRUE(settle([&] { return delays_.pending() == 1; }));
    gone.reset();
    delays_.advance(2);
    MainThread::drain();
    EXPECT_EQ(asked(), 4u);
}

TEST_F(MessageWebViewsTest, AValueThatLandsAfterAnAccountSwitchIsNotShown) {
    s_.pub.on("GET", "/held", [this](const test::GatewayRequest&) { return held(); });
    MessageWebPreview card(s_.at("/held"));
    card.show();
    ASSERT_TRUE(s_.pub.waitForRequests(1, 5s));
    signIn("ben@example.com");
    {
        std::lock_guard lock(m_);
        open_ = true;
    }
    cv_.notify_all();
    ASSERT_TRUE(settle([&] { return store_->cachedCount() == 1; }));
    MainThread::drain();
    EXPECT_TRUE(card.metadata().title.empty());
    EXPECT_EQ(card.titleLine(), "127.0.0.1");
    EXPECT_EQ(delays_.pending(), 0u);
}

TEST_F(MessageWebViewsTest, PictureOfAMessageWithTwoCards) {
    OSMotion::setReduce(true);  // the cards show their content at once
    s_.pub.on("GET", "/cover.png", Reply::text(text(encoded(gradient(1200, 630), "PNG")), 200, "image/png"));
    page("/guide", "The spring cohort guide", "Twelve weeks of coaching with three live calls each week.",
         s_.at("/cover.png"));
    page("/plain", "");
    auto frame = test::lookFrame(Appearance::aqua, 12);
    auto* view = new MessageWebText(
        QString::fromStdString("Here is the guide " + s_.at("/guide") + " and the form " + s_.at("/plain")), false,
        frame.get());
    frame->layout()->addWidget(view);
    frame->resize(320, 10);
    frame->show();
    ASSERT_EQ(view->cards().size(), 2u);
    ASSERT_TRUE(settle([&] {
        return !view->cards()[0]->metadata().title.empty() && view->cards()[0]->metadata().image &&
               view->cards()[1]->attempts() == 1;
    }));
    QCoreApplication::processEvents();
    frame->resize(320, frame->heightForWidth(320) > 0 ? frame->heightForWidth(320) : frame->sizeHint().height());
    QCoreApplication::processEvents();
    EXPECT_EQ(view->cards()[0]->sizeHint().height() > MessageWebPreview::kPictureHeight, true);
    test::saveShot(frame.get(), "message_web_text_two_cards");
    OSMotion::setReduce(false);
}

}  // namespace
}  // namespace tavik
