#include "core/messaging/ig_media_store.h"
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/avatar_file.h"
#include "core/platform/preferences.h"
#include "core/team/image_decoding.h"
#include "core/util/main_thread.h"
#include "loopback_public_host.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace tavik::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class IGMediaStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gateway_.baseUrl());
        signIn("tok-a");
        ImageDecoding::install([](std::string_view bytes) { return bytes.substr(0, 4) == "\x89PNG"; });
        AvatarFile::setAddressCheck(loopbackPlaysPublicHost(gateway_.port()));
        AvatarFile::forgetResolved();
        std::string picture = "\x89PNG";
        picture.resize(2000, 'p');
        gateway_.on("GET", "/thumb.png", Reply::text(picture, 200, "image/png"));
        IGMediaStore::Options o;
        o.clock = &clock_;
        o.workspace = home_->path() / "workspace";
        store_ = std::make_unique<IGMediaStore>(std::move(o));
    }
    void TearDown() override {
        store_.reset();
        MainThread::drain();
        AvatarFile::setAddressCheck(nullptr);
        AvatarFile::forgetResolved();
        ImageDecoding::install(nullptr);
        AccountCredential::installSource(nullptr);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        home_.reset();
    }
    void signIn(const std::string& token) {
        AccountCredential::installSource([token] {
            AccountCredential c;
            c.token = token;
            return std::optional<AccountCredential>(c);
        });
    }
    void answer(const json& reply, int status = 200) { gateway_.on("GET", "/ig/media", Reply::json(reply, status)); }
    // Lets the request and the thumbnails finish and their results land.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            store_->settle();
            MainThread::drain();
        }
    }
    std::size_t asked() { return gateway_.requests("/ig/media").size(); }

    std::unique_ptr<TempHome> home_;
    TestGateway gateway_{TestGateway::Mode::tls};
    ManualClock clock_{1'700'000'000.0};
    std::unique_ptr<IGMediaStore> store_;
};

TEST_F(IGMediaStoreTest, AReplyBecomesTheNewestFirstListWithItsThumbnails) {
    answer({{"ok", true},
            {"media",
             {{{"id", "p1"}, {"caption", "Older"}, {"at", "2023-11-01T10:00:00+0000"}, {"likes", 4}},
              {{"id", "p2"},
               {"kind", "REELS"},
               {"at", "2023-11-02T10:00:00Z"},
               {"thumb", gateway_.baseUrl() + "/thumb.png"}},
              {{"id", "p1"}, {"caption", "a second p1"}},
              {{"id", ""}},
              {{"id", "u1"}, {"mediaType", "carousel_album"}},
              {{"id", "u2"}, {"at", "yesterday"}, {"comments", 1.5}},
              {{"id", "../evil"}, {"thumb", gateway_.baseUrl() + "/thumb.png"}}}}});
    store_->load(false);
    EXPECT_TRUE(store_->loading.get());
    settle();
    const auto& items = store_->items.get();
    ASSERT_EQ(items.size(), 5u);
    std::vector<std::string> order;
    for (const auto& i : items) order.push_back(i.id);
    EXPECT_EQ(order, (std::vector<std::string>{"p2", "p1", "u1", "u2", "../evil"}));
    EXPECT_EQ(items[0].label(), "Reel");
    EXPECT_EQ(items[0].thumbPath, "ig-media/p2.jpg");
    EXPECT_TRUE(fs::exists(home_->path() / "workspace/ig-media/p2.jpg"));
    EXPECT_EQ(items[1].label(), "Older");
    EXPECT_EQ(items[1].likes, 4);
    EXPECT_EQ(items[1].at, 1'698'832'800.0);
    EXPECT_EQ(items[2].label(), "Carousel");
    EXPECT_FALSE(items[3].at);
    EXPECT_FALSE(items[3].comments);
    EXPECT_EQ(items[3].ago(clock_.now()), "");
    EXPECT_EQ(items[4].thumbPath, "");  // never written outside its folder
    EXPECT_FALSE(store_->loading.get());
    EXPECT_TRUE(store_->read.get());
    EXPECT_FALSE(store_->fetchingThumbnails());
    EXPECT_EQ(gateway_.requests("/ig/media")[0].target, "/ig/media?limit=50");
    EXPECT_EQ(gateway_.requests("/ig/media")[0].header("Authorization"), "Bearer tok-a");
    EXPECT_EQ(gateway_.requests("/thumb.png").size(), 1u);
}

TEST_F(IGMediaStoreTest, AttemptsKeepTheirGapsAndFailuresKeepTheList) {
    answer({{"ok", true}, {"media", {{{"id", "p1"}}}}});
    store_->load(true);
    clock_.advance(3);
    store_->load(true);  // 3 s after the first: not yet
    settle();
    EXPECT_EQ(asked(), 1u);
    clock_.advance(2);
    store_->load(true);  // 5 s after the first, which has finished
    settle();
    EXPECT_EQ(asked(), 2u);
    clock_.advance(10);
    store_->load(false);  // fresh for 15 s
    settle();
    EXPECT_EQ(asked(), 2u);
    clock_.advance(6);
    answer({{"ok", true}, {"media", {{"id", "p9"}}}});  // an object, not a list
    store_->load(false);
    settle();
    EXPECT_EQ(asked(), 3u);
    EXPECT_EQ(store_->errorMessage.get(), std::string("Couldn't check for new posts. Retrying automatically…"));
    ASSERT_EQ(store_->items.get().size(), 1u);
    EXPECT_EQ(store_->items.get()[0].id, "p1");

    answer({{"ok", false}, {"media", json::array()}});
    clock_.advance(6);
    store_->load(true);
    settle();
    EXPECT_TRUE(store_->errorMessage.get());

    // Signing out empties the store at the next load, with no request.
    AccountCredential::installSource(nullptr);
    store_->load(true);
    EXPECT_TRUE(store_->items.get().empty());
    EXPECT_FALSE(store_->read.get());
    EXPECT_FALSE(store_->errorMessage.get());
    EXPECT_EQ(asked(), 4u);
}

TEST_F(IGMediaStoreTest, AReplyForAnotherAccountIsDropped) {
    answer({{"ok", true}, {"media", {{{"id", "p1"}}}}});
    store_->load(false);
    store_->settle();
    signIn("tok-b");  // the reply waits in the main thread's queue meanwhile
    MainThread::drain();
    EXPECT_TRUE(store_->items.get().empty());
    EXPECT_FALSE(store_->errorMessage.get());
}

TEST_F(IGMediaStoreTest, LabelsAndTimes) {
    IGMediaItem item;
    item.caption = "   \n\n  First line here\nsecond line";
    EXPECT_EQ(item.label(), "First line here");
    item.caption = std::string(100, 'x');
    EXPECT_EQ(item.label(), std::string(70, 'x'));
    item.caption = "👍🏽" + std::string(80, 'y');  // one character of two code points
    EXPECT_EQ(item.label(), "👍🏽" + std::string(69, 'y'));
    item.caption = "   ";
    item.kind = "reels";
    EXPECT_EQ(item.label(), "Reel");
    item.kind = "IMAGE";
    item.mediaType = "carousel_album";
    EXPECT_EQ(item.label(), "Carousel");
    item.mediaType = "";
    EXPECT_EQ(item.label(), "Post");
    EXPECT_TRUE(item.isPost());

    EXPECT_EQ(IGMediaItem::parseTime("2024-05-01T10:00:00+02:00"), 1'714'550'400.0);
    EXPECT_EQ(IGMediaItem::parseTime("2024-05-01T10:00:00-0130"), 1'714'563'000.0);
    EXPECT_FALSE(IGMediaItem::parseTime("2024-05-01T10:00:00.123Z"));
    EXPECT_FALSE(IGMediaItem::parseTime("2024-05-01 10:00:00Z"));
    item.at = 1'000.0;
    EXPECT_EQ(item.ago(1'000.0 + 3 * 3600 + 5), "3 hours ago");
    EXPECT_EQ(item.ago(1'000.0 + 86400), "1 day ago");
    EXPECT_EQ(item.ago(1'000.0 - 120), "in 2 minutes");
}

TEST_F(IGMediaStoreTest, FollowingReadsEveryFifteenSecondsWhileInFront) {
    answer({{"ok", true}, {"media", json::array()}});
    std::atomic<bool> front{true};
    auto following = store_->followLatestPosts([&] { return front.load(); });
    settle();
    EXPECT_EQ(asked(), 1u);
    clock_.advance(15);
    settle();
    EXPECT_EQ(asked(), 2u);
    front = false;
    clock_.advance(15);
    settle();
    EXPECT_EQ(asked(), 2u);
    front = true;
    following.reset();
    clock_.advance(15);
    settle();
    EXPECT_EQ(asked(), 2u);
}

}  // namespace
}  // namespace tavik::test
