// The avatar: its seed colour and face, the load that decodes its picture off
// the main thread (missing files asked for once and shown after they arrive;
// late decodes dropped), the list painter's prefetch, the read-receipt avatar,
// and pictures of each face in both looks.
#include "ui/messaging/avatar.h"
#include "ui/messaging/inbox_read_receipt_avatar.h"
#include "ui/messaging/window_ring.h"

#include "core/gateway/account_credential.h"
#include "core/messaging/avatar_file.h"
#include "core/messaging/picture_arrivals.h"
#include "core/messaging/window_clock.h"
#include "core/platform/time_format.h"
#include "core/util/clock.h"
#include "look_frame.h"
#include "support/qt/shots.h"
#include "support/temp_home.h"
#include "ui/design/art_cache.h"
#include "ui/design/design_environment.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QThreadPool>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <vector>

namespace tavik {
namespace {
namespace fs = std::filesystem;

constexpr double kAvatarNow = 1'700'000'000;

// Pictures resolved from a fresh temporary workspace's media folders, the
// picture store's requests recorded, the shared clock on a manual one.
class AvatarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ArtCache::Source source;
        source.resolve = [this](const std::string& stored, std::string_view folder) {
            return AvatarFile::resolve(stored, folder, home_.path());
        };
        ArtCache::install(std::move(source));
        ArtCache::forget();
        // Arrivals move at once.
        PictureArrivals::shared().useScheduler(nullptr);
        Avatar::useWantForTesting([this](const std::string& path) { wanted_.push_back(path); });
        WindowClock::shared().useClock(&clock_);
        AccountCredential::installSource(nullptr);
    }
    void TearDown() override {
        openGate();
        settle();
        Avatar::useDecoderForTesting(nullptr);
        Avatar::useWantForTesting(nullptr);
        AccountCredential::installSource(nullptr);
        WindowClock::shared().useClock(nullptr);
        ArtCache::forget();
        ArtCache::install({});
    }

    // A 300 × 200 photo in the workspace's avatars folder; its stored path.
    std::string writePhoto(const std::string& name) {
        const fs::path file = home_.path() / "avatars" / name;
        fs::create_directories(file.parent_path());
        QImage image(300, 200, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 300, 200);
        g.setColorAt(0, QColor(250, 170, 90));
        g.setColorAt(1, QColor(120, 60, 170));
        p.fillRect(image.rect(), g);
        p.end();
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG", 90));
        return "avatars/" + name;
    }
    // Decodes that were started have landed and been applied (or dropped).
    static void settle() {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Decodes wait until `openGate`; "avatars/held.jpg" decodes red, every
    // other path blue.
    void holdDecodes() {
        Avatar::useDecoderForTesting([gate = gate_.get_future().share()](const std::string& path) {
            gate.wait();
            QImage picture(40, 40, QImage::Format_RGB32);
            picture.fill(path == "avatars/held.jpg" ? QColor(200, 40, 40) : QColor(40, 40, 200));
            return std::optional<QImage>(picture);
        });
    }
    void openGate() {
        if (gateOpen_) return;
        gateOpen_ = true;
        gate_.set_value();
    }
    static void signIn(const std::string& email) {
        AccountCredential c;
        c.token = "tok";
        c.email = email;
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }

    test::TempHome home_;
    ManualClock clock_{kAvatarNow};
    std::vector<std::string> wanted_;
    std::promise<void> gate_;
    bool gateOpen_ = false;
};

TEST(AvatarLook, OneSeedOneColourStepAndNumbersAreUnnamed) {
    struct StepCase {
        const char* seed;
        int step;
    };
    // djb2 of the UTF-8 bytes, modulo 5, into [0, 1, 2, 5, 6]; the last wraps
    // past 64 bits.
    for (const StepCase& c : {StepCase{"", 1}, StepCase{"@mia.rose", 0}, StepCase{"Mia", 2}, StepCase{"priya", 5},
                              StepCase{"Anna Bell", 6}, StepCase{"Jordan", 1}, StepCase{"María José", 6}}) {
        EXPECT_EQ(Avatar::colourStep(QString::fromUtf8(c.seed)), c.step) << c.seed;
    }
    struct NameCase {
        const char* seed;
        bool unnamed;
    };
    for (const NameCase& c : {NameCase{"", false}, NameCase{"17841400123", true}, NameCase{"١٢٣", true},
                              NameCase{"۴۵", true}, NameCase{"½", true}, NameCase{"12a", false},
                              NameCase{"12 34", false}, NameCase{"Anna", false}, NameCase{"@123", false}}) {
        EXPECT_EQ(Avatar::unnamed(QString::fromUtf8(c.seed)), c.unnamed) << c.seed;
    }
    EXPECT_EQ(Avatar(QString::fromUtf8("١٢٣")).face(), Avatar::Face::symbol);
    EXPECT_EQ(Avatar("Anna Bell").face(), Avatar::Face::initials);
    EXPECT_EQ(Avatar("").face(), Avatar::Face::initials);
}

TEST_F(AvatarTest, EmptyPathNeverDecodesOrAsks) {
    int decodes = 0;
    Avatar::useDecoderForTesting([&](const std::string&) {
        ++decodes;
        return std::optional<QImage>();
    });
    Avatar avatar("Anna Bell");
    avatar.show();
    settle();
    Avatar::prefetch("");
    settle();
    EXPECT_EQ(decodes, 0);
    EXPECT_TRUE(wanted_.empty());
    EXPECT_EQ(avatar.face(), Avatar::Face::initials);
}

TEST_F(AvatarTest, AMissingFileIsAskedForOnceAndShowsAfterItArrives) {
    const std::string path = "avatars/arrives_later.jpg";
    Avatar avatar("Anna Bell", std::nullopt, path);
    avatar.show();
    settle();
    EXPECT_EQ(avatar.face(), Avatar::Face::initials);
    EXPECT_EQ(wanted_, std::vector<std::string>{path});

    writePhoto("arrives_later.jpg");
    settle();
    EXPECT_EQ(avatar.face(), Avatar::Face::initials) << "nothing looks again before the arrival";
    PictureArrivals::shared().bump();
    settle();
    ASSERT_EQ(avatar.face(), Avatar::Face::picture);
    EXPECT_LE(std::max(avatar.picture()->width(), avatar.picture()->height()), Avatar::kMaxPixels);
    EXPECT_EQ(wanted_.size(), 1u);
    // The shared cache shows it at once in another avatar of that path.
    EXPECT_EQ(Avatar("Someone", std::nullopt, path).face(), Avatar::Face::picture);
}

TEST_F(AvatarTest, AnUnreadablePictureShowsTheInitials) {
    const fs::path file = home_.path() / "avatars" / "garbage.jpg";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(4'096, '\x5a') << "not a jpeg at all";
    Avatar avatar("coach_sam", std::nullopt, "avatars/garbage.jpg");
    avatar.show();
    settle();
    EXPECT_EQ(avatar.face(), Avatar::Face::initials);
    EXPECT_FALSE(test::saveShot(&avatar, "avatar-unreadable-picture").isNull());
}

TEST_F(AvatarTest, ADecodeThatLandsTooLateIsDropped) {
    enum class Meanwhile { signIn, otherPath, hidden, destroyed };
    for (Meanwhile meanwhile : {Meanwhile::signIn, Meanwhile::otherPath, Meanwhile::hidden, Meanwhile::destroyed}) {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        gate_ = {};
        gateOpen_ = false;
        wanted_.clear();
        holdDecodes();
        signIn("coach@example.com");
        auto avatar = std::make_unique<Avatar>("Anna Bell", std::nullopt, "avatars/held.jpg");
        avatar->show();
        switch (meanwhile) {
            case Meanwhile::signIn:
                signIn("other@example.com");
                break;
            case Meanwhile::otherPath:
                // The new path's own decode starts and lands after the old one.
                avatar->setPath("avatars/other.jpg");
                break;
            case Meanwhile::hidden:
                avatar->hide();
                break;
            case Meanwhile::destroyed:
                avatar.reset();
                break;
        }
        openGate();
        settle();
        if (meanwhile == Meanwhile::otherPath) {
            ASSERT_TRUE(avatar->picture());
            EXPECT_EQ(avatar->picture()->pixelColor(0, 0), QColor(40, 40, 200));
        } else if (avatar) {
            EXPECT_FALSE(avatar->picture().has_value());
            EXPECT_EQ(avatar->face(), Avatar::Face::initials);
        }
        EXPECT_TRUE(wanted_.empty());
    }
    // Unchanged meanwhile: the decode is shown.
    gate_ = {};
    gateOpen_ = false;
    holdDecodes();
    Avatar kept("Anna Bell", std::nullopt, "avatars/held.jpg");
    kept.show();
    openGate();
    settle();
    EXPECT_EQ(kept.face(), Avatar::Face::picture);
}

TEST_F(AvatarTest, PrefetchDecodesOnceAndAsksForAMissingFileOncePerArrival) {
    const std::string path = writePhoto("listed.jpg");
    EXPECT_FALSE(Avatar::cached(path));
    const auto before = Avatar::decodes().get();
    Avatar::prefetch(path);
    Avatar::prefetch(path);
    settle();
    EXPECT_EQ(Avatar::decodes().get(), before + 1);
    ASSERT_TRUE(Avatar::cached(path));

    // A list repainting on every change must not ask again and again.
    const std::string missing = "avatars/not_here_yet.jpg";
    for (int i = 0; i < 3; ++i) {
        Avatar::prefetch(missing);
        settle();
    }
    EXPECT_EQ(wanted_, std::vector<std::string>{missing});
    EXPECT_EQ(Avatar::decodes().get(), before + 1);
    PictureArrivals::shared().bump();
    Avatar::prefetch(missing);
    settle();
    EXPECT_EQ(wanted_.size(), 2u);

    // Signed in as someone else meanwhile: dropped, nothing asked.
    const std::string other = writePhoto("other_account.jpg");
    signIn("coach@example.com");
    holdDecodes();
    Avatar::prefetch(other);
    signIn("other@example.com");
    openGate();
    settle();
    EXPECT_EQ(Avatar::decodes().get(), before + 1);
    EXPECT_EQ(wanted_.size(), 2u);
}

TEST_F(AvatarTest, TheReadReceiptAvatarSaysWhoReadItAndWhen) {
    TimeFormat format("UTC", "en_US", clock_);
    const QString detail = InboxReadReceiptAvatar::detail("Mia Rose", kAvatarNow, format);
    EXPECT_EQ(detail, QString::fromUtf8("Mia Rose read your latest message · ") +
                          QString::fromStdString(format.dateTime(kAvatarNow)));
    EXPECT_TRUE(detail.contains("Nov 14, 2023")) << detail.toStdString();

    InboxReadReceiptAvatar receipt("Mia Rose", "@mia.rose", "", kAvatarNow, format);
    EXPECT_EQ(receipt.size(), QSize(18, 16));
    EXPECT_EQ(receipt.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(receipt.toolTip(), detail);
    EXPECT_EQ(receipt.accessibleName(), detail);
    EXPECT_EQ(receipt.avatar()->geometry(), QRect(2, 0, 16, 16)) << "the avatar keeps to the trailing edge";
    EXPECT_FALSE(receipt.avatar()->ring());
}

TEST_F(AvatarTest, ShotsOfEachFaceInBothLooks) {
    const std::string photo = writePhoto("shot_face.jpg");
    // Decode once so every avatar below shows it from the cache.
    Avatar loader("x", std::nullopt, photo);
    loader.show();
    settle();
    ASSERT_TRUE(Avatar::cached(photo));
    loader.hide();
    TimeFormat format("UTC", "en_US", clock_);

    for (Appearance appearance : {Appearance::aqua, Appearance::darkAqua}) {
        const bool light = appearance == Appearance::aqua;
        auto frame = test::lookFrame(appearance);
        auto* layout = static_cast<QHBoxLayout*>(frame->layout());
        layout->setSpacing(8);
        auto* initials = new Avatar("Anna Bell", std::nullopt, "", 36, frame.get());
        auto* symbol = new Avatar(QString::fromUtf8("١٢٣"), std::nullopt, "", 36, frame.get());
        auto* picture = new Avatar("Mia", std::nullopt, photo, 36, frame.get());
        auto* ringed = new Avatar("priya", MessagingWindow{kAvatarNow + 30'000}, "", 36, frame.get());
        auto* ringedPicture = new Avatar("Mia", MessagingWindow{kAvatarNow + 90'000}, photo, 36, frame.get());
        auto* closed = new Avatar("Tom Hale", MessagingWindow{kAvatarNow - 1}, "", 36, frame.get());
        auto* small = new Avatar("Jordan", std::nullopt, "", 16, frame.get());
        auto* receipt = new InboxReadReceiptAvatar("Mia Rose", "@mia.rose", photo, kAvatarNow, format, frame.get());
        for (QWidget* w : std::initializer_list<QWidget*>{initials, symbol, picture, ringed, ringedPicture, closed,
                                                          small, receipt}) {
            layout->addWidget(w, 0, Qt::AlignVCenter);
        }
        EXPECT_EQ(picture->face(), Avatar::Face::picture);
        EXPECT_EQ(symbol->face(), Avatar::Face::symbol);
        const double ringSide = WindowRing::extent(36, std::nullopt, 0.5, light);
        EXPECT_EQ(ringed->sizeHint().width(), int(std::ceil(ringSide)));
        EXPECT_TRUE(ringed->ring()->showing());
        EXPECT_FALSE(closed->ring()->showing());

        const QString look = test::lookName(appearance);
        for (double scale : {1.0, 2.0}) {
            const QImage shot = test::saveShot(frame.get(), "avatar-faces-" + look, scale);
            ASSERT_FALSE(shot.isNull());
            // The picture's disc shows the photo's warm tones at its centre.
            const QPoint centre = picture->geometry().center() * scale;
            const QColor middle = shot.pixelColor(centre);
            EXPECT_GT(middle.red(), middle.blue() + 20) << look.toStdString();
        }
        auto receiptFrame = test::lookFrame(appearance, 4);
        receiptFrame->layout()->addWidget(
            new InboxReadReceiptAvatar("Anna Bell", "Anna Bell", "", kAvatarNow, format, receiptFrame.get()));
        for (double scale : {1.0, 2.0}) test::saveShot(receiptFrame.get(), "inbox-read-receipt-avatar-" + look, scale);
    }
}

}  // namespace
}  // namespace tavik
