#include "core/messaging/picture_sync.h"
#include "core/gateway/gateway_limits.h"
#include "core/messaging/photo_out.h"
#include "core/messaging/picture_arrivals.h"
#include "core/messaging/picture_fetcher.h"
#include "core/messaging/picture_uploads.h"
#include "core/util/ascii.h"
#include "core/util/base64.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/locked.h"
#include "core/util/main_thread.h"
#include "support/eventually.h"
#include "support/test_gateway_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

namespace tavik::test {
namespace {
namespace fs = std::filesystem;

void writePictureFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> pathsOf(const GatewayRequest& r) {
    std::vector<std::string> out;
    for (const auto& p : r.json.at("paths")) out.push_back(p.get<std::string>());
    return out;
}

std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file()) out.insert(fs::relative(item.path(), root).string());
    return out;
}

TEST(PictureSyncPaths, StorePathRules) {
    const std::string name160 = std::string(156, 'a') + ".jpg";
    const std::string name161 = std::string(157, 'a') + ".jpg";
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"  ig-media/a.jpg\t", "ig-media/a.jpg"},
        {"/home/someone/.local/share/tavik/avatars/P1.JPG", "avatars/P1.JPG"},
        {"LinkArt/x-1_y.webp", "LinkArt/x-1_y.webp"},
        {"avatars/x.m4a", "avatars/x.m4a"},
        {"ig-media/" + name160, "ig-media/" + name160},
        {"ig-media/" + name161, std::nullopt},
        {"ig-media/.a.jpg", std::nullopt},
        {"ig-media/a b.jpg", std::nullopt},
        {"ig-media/a.gif", std::nullopt},
        {"other/a.jpg", std::nullopt},
        {"a.jpg", std::nullopt},
        {"", std::nullopt},
        {"../x.jpg", std::nullopt},
        {"ig-media/../x.jpg", std::nullopt},
        {"ig-media/..", std::nullopt},
        {"IG-MEDIA/a.jpg", std::nullopt},
        {"ig-media/noextension", std::nullopt},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(PictureSync::serverPath(input), expected) << input;
}

TEST(PictureSyncPaths, StrictBase64) {
    for (const std::string bytes : {"", "f", "fo", "foo", "foob", "\xff\x00\x10 binary"})
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    EXPECT_EQ(base64Encode("foob"), "Zm9vYg==");
    for (const char* bad : {"Zm9v\nYg==", "Zm9vYg=", "Zm9vYg", "Zm=vYg==", "Zm9v Yg==", "Zm9vYg-_", "Zg==Zg=="})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

// A fetcher on a manual clock over the loopback gateway: its queue's timers
// move with the clock, its main-thread steps run when the test drains them.
class PictureFetchTest : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        GatewayLimits limits;
        limits.call = std::chrono::seconds(60);
        GatewayLimits::set(limits);
        workspace_ = home().path() / "workspace";
        fs::create_directories(workspace_);
        PictureFetcher::Setup setup;
        setup.clock = &clock_;
        setup.workspace = [this] { return workspace_; };
        setup.arrivals = &arrivals_;
        fetcher_ = std::make_unique<PictureFetcher>(setup);
        fetcher_->setReceivedHook([this](const std::string& path) { forgotten_.push_back(path); });
        gw().setCompression(false);
    }
    void TearDown() override {
        fetcher_.reset();
        MainThread::drain();
        GatewayTest::TearDown();
    }
    // Runs what is due on the fetch queue and the main thread, step by step.
    void settle() {
        for (int i = 0; i < 8; ++i) {
            fetcher_->settle();
            MainThread::drain();
        }
    }
    // A hair further than asked: the queue's timers keep whole nanoseconds.
    void advance(double seconds) {
        clock_.advance(seconds + 1e-6);
        settle();
    }
    // The store holds `held`: each asked path it has comes back as its bytes.
    void storeHolds(std::map<std::string, std::string> held) {
        gw().on("/pictures/get", [held](const GatewayRequest& r) {
            nlohmann::json pictures = nlohmann::json::object();
            for (const auto& path : r.json.at("paths")) {
                auto it = held.find(path.get<std::string>());
                if (it != held.end()) pictures[it->first] = base64Encode(it->second);
            }
            return Reply::json({{"pictures", pictures}});
        });
    }
    std::size_t gets() { return gw().requests("/pictures/get").size(); }

    ManualClock clock_{1000.0};
    ManualDelayScheduler mainTimers_;
    PictureArrivals arrivals_{&mainTimers_};
    fs::path workspace_;
    std::vector<std::string> forgotten_;
    std::unique_ptr<PictureFetcher> fetcher_;
};

TEST_F(PictureFetchTest, WantsWithinFiftyMillisecondsGoTwoAtATimeAndRaiseTheTickOnce) {
    storeHolds({{"ig-media/a.jpg", "AAA"}, {"avatars/b.png", "BBB"}, {"LinkArt/c.webp", "CCC"}});
    writePictureFile(workspace_ / "ig-media/here.jpg", "x");
    fetcher_->want("ig-media/here.jpg");  // present: nothing to ask
    fetcher_->want("ig-media/a.gif");     // no store path
    fetcher_->want("ig-media/a.jpg");
    fetcher_->want("ig-media/a.jpg");  // queued once
    advance(0.03);
    fetcher_->want("/somewhere/avatars/b.png");
    fetcher_->want("LinkArt/c.webp");
    settle();
    EXPECT_EQ(gets(), 0u);
    advance(0.02);
    const auto asked = gw().requests("/pictures/get");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(pathsOf(asked[0]), (std::vector<std::string>{"ig-media/a.jpg", "avatars/b.png"}));
    EXPECT_EQ(pathsOf(asked[1]), (std::vector<std::string>{"LinkArt/c.webp"}));
    EXPECT_EQ(filesUnder(workspace_),
              (std::set<std::string>{"ig-media/here.jpg", "ig-media/a.jpg", "avatars/b.png", "LinkArt/c.webp"}));
    EXPECT_EQ(std::set<std::string>(forgotten_.begin(), forgotten_.end()),
              (std::set<std::string>{"ig-media/a.jpg", "avatars/b.png", "LinkArt/c.webp"}));
    EXPECT_EQ(fetcher_->state(), PictureFetcher::State{});

    // Two batches landed within 0.2 s: one increase.
    mainTimers_.advance(0.19);
    EXPECT_EQ(arrivals_.tick().get(), 0);
    mainTimers_.advance(0.01);
    EXPECT_EQ(arrivals_.tick().get(), 1);
    arrivals_.bump();
    arrivals_.bump();
    mainTimers_.advance(0.2);
    EXPECT_EQ(arrivals_.tick().get(), 2);
}

TEST_F(PictureFetchTest, AMissingPathIsAskedAgainAfter2_10And30SecondsThenRestsFor300) {
    storeHolds({});
    fetcher_->want("ig-media/gone.jpg");
    advance(0.049);
    EXPECT_EQ(gets(), 0u);
    advance(0.001);
    EXPECT_EQ(gets(), 1u);
    // Each failure: nothing until its delay has passed, then a want and the 50 ms gathering.
    auto askedAgainAfter = [&](double wait, std::size_t before) {
        advance(wait - 0.001);
        EXPECT_EQ(gets(), before) << "before " << wait;
        advance(0.001);
        advance(PictureFetcher::kCoalesceSeconds);
        EXPECT_EQ(gets(), before + 1) << "after " << wait;
    };
    askedAgainAfter(2.0, 1);
    askedAgainAfter(10.0, 2);
    askedAgainAfter(30.0, 3);
    advance(299.0);
    EXPECT_EQ(gets(), 4u);
    const auto given = fetcher_->state();
    EXPECT_TRUE(given.failedAt.count("ig-media/gone.jpg"));
    EXPECT_TRUE(given.inflight.empty());

    // A want within 300 s of giving up is ignored, one after starts afresh.
    fetcher_->want("ig-media/gone.jpg");
    advance(0.5);
    EXPECT_EQ(gets(), 4u);
    advance(0.6);
    fetcher_->want("ig-media/gone.jpg");
    advance(PictureFetcher::kCoalesceSeconds);
    EXPECT_EQ(gets(), 5u);
    EXPECT_EQ(fetcher_->state().attempts.at("ig-media/gone.jpg"), 1);
}

TEST_F(PictureFetchTest, HostileOrUnaskedReplyEntriesAreNeverWritten) {
    gw().on("/pictures/get", [](const GatewayRequest&) {
        const std::string b64 = base64Encode("evil");
        return Reply::json({{"pictures",
                             {{"../x.jpg", b64},
                              {"ig-media/../x.jpg", b64},
                              {"ig-media/unasked.jpg", b64},
                              {"/ig-media/asked.jpg", b64},
                              {"ig-media/asked.jpg", "ZXZp\nbA=="},
                              {"ig-media/empty.jpg", ""}}}});
    });
    fetcher_->want("ig-media/asked.jpg");
    fetcher_->want("ig-media/empty.jpg");
    advance(0.05);
    EXPECT_EQ(gets(), 1u);
    EXPECT_TRUE(filesUnder(workspace_).empty());
    EXPECT_FALSE(fs::exists(home().path() / "x.jpg"));
    EXPECT_FALSE(fs::exists(workspace_ / "x.jpg"));
    EXPECT_FALSE(fs::exists(workspace_.parent_path() / "x.jpg"));
    EXPECT_EQ(fetcher_->state().attempts.at("ig-media/asked.jpg"), 1);
    EXPECT_TRUE(forgotten_.empty());

    // A failing gateway: the batch takes its retry step and the chain goes on.
    gw().on("/pictures/get", Reply::text("not json", 500));
    advance(2.0);
    advance(PictureFetcher::kCoalesceSeconds);
    EXPECT_EQ(gets(), 2u);
    EXPECT_EQ(fetcher_->state().attempts.at("ig-media/asked.jpg"), 2);
}

TEST_F(PictureFetchTest, FifteenMillionBytesAreWrittenOneMoreAreNot) {
    std::string largest(PictureSync::kLargestFile, 'j');
    std::string tooLarge(PictureSync::kLargestFile + 1, 'k');
    storeHolds({{"ig-media/largest.jpg", largest}, {"ig-media/too-large.jpg", tooLarge}});
    fetcher_->want("ig-media/largest.jpg");
    fetcher_->want("ig-media/too-large.jpg");
    advance(0.05);
    ASSERT_EQ(gets(), 1u);
    EXPECT_EQ(fs::file_size(workspace_ / "ig-media/largest.jpg"), PictureSync::kLargestFile);
    EXPECT_FALSE(fs::exists(workspace_ / "ig-media/too-large.jpg"));
    EXPECT_EQ(fetcher_->state().attempts.at("ig-media/too-large.jpg"), 1);
}

TEST_F(PictureFetchTest, FetchNowLeavesTheSharedStateAlone) {
    writePictureFile(workspace_ / "avatars/here.jpg", "x");
    EXPECT_TRUE(fetcher_->fetchNow("avatars/here.jpg"));
    EXPECT_EQ(gets(), 0u);
    EXPECT_FALSE(fetcher_->fetchNow("ig-media/../here.jpg"));
    storeHolds({{"ig-media/now.jpg", "NOW"}});
    EXPECT_FALSE(fetcher_->fetchNow("ig-media/absent.jpg"));
    EXPECT_TRUE(fetcher_->fetchNow("ig-media/now.jpg"));
    EXPECT_EQ(gets(), 2u);
    settle();
    EXPECT_EQ(forgotten_, (std::vector<std::string>{"ig-media/now.jpg"}));
    EXPECT_EQ(fetcher_->state(), PictureFetcher::State{});
    mainTimers_.advance(1.0);
    EXPECT_EQ(arrivals_.tick().get(), 0);
}

// The upload queue over the loopback gateway, with an identity the test
// changes and pauses it records instead of waiting.
class PictureUploadTest : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        workspace_ = home().path() / "workspace";
        fs::create_directories(workspace_);
        identity_.set("owner@example.com|solo");
        PictureUploads::Setup setup;
        setup.workspace = [this] { return workspace_; };
        setup.identity = [this] { return identity_.get(); };
        setup.pause = [this](double seconds) { pauses_.mutate([&](auto& p) { p.push_back(seconds); }); };
        uploads_ = std::make_unique<PictureUploads>(setup);
    }
    void TearDown() override {
        uploads_.reset();
        GatewayTest::TearDown();
    }
    std::vector<std::string> puts() {
        std::vector<std::string> out;
        for (const auto& r : gw().requests("/pictures/put")) out.push_back(r.json.at("path").get<std::string>());
        return out;
    }

    fs::path workspace_;
    Locked<std::string> identity_;
    Locked<std::vector<double>> pauses_;
    std::unique_ptr<PictureUploads> uploads_;
};

TEST_F(PictureUploadTest, OneUploadPerWaitingPathAndNoneAfterTheAccountChanged) {
    for (const char* name : {"first.jpg", "second.jpg", "third.jpg"})
        writePictureFile(workspace_ / "ig-media" / name, std::string("bytes of ") + name);
    writePictureFile(workspace_ / "ig-media/empty.jpg", "");
    writePictureFile(workspace_ / "ig-media/huge.jpg", "");
    fs::resize_file(workspace_ / "ig-media/huge.jpg", PictureSync::kLargestFile + 1);

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> firstArrived{false};
    gw().on("/pictures/put", [&](const GatewayRequest& r) {
        if (r.json.at("path") == "ig-media/first.jpg") {
            firstArrived = true;
            released.wait();
        }
        return Reply::json({{"ok", true}});
    });
    const std::string me = identity_.get();
    auto first = uploads_->submit("ig-media/first.jpg", me);
    ASSERT_TRUE(eventually([&] { return firstArrived.load(); }, std::chrono::seconds(10)));
    // Uploading has started: the same path again is a new upload.
    auto firstAgain = uploads_->submit("ig-media/first.jpg", me);
    auto second = uploads_->submit("ig-media/second.jpg", me);
    auto secondAgain = uploads_->submit("ig-media/second.jpg", me);
    auto third = uploads_->submit("ig-media/third.jpg", me);
    auto empty = uploads_->submit("ig-media/empty.jpg", me);
    auto huge = uploads_->submit("ig-media/huge.jpg", me);
    // Signed in as someone else before the third one's turn.
    identity_.set("other@example.com|team-2");
    auto thirdNow = uploads_->submit("ig-media/third.jpg", identity_.get());
    release.set_value();

    EXPECT_TRUE(first.get());
    EXPECT_FALSE(firstAgain.get());  // its turn came under the other account
    EXPECT_FALSE(second.get());
    EXPECT_FALSE(secondAgain.get());
    EXPECT_FALSE(third.get());
    EXPECT_FALSE(empty.get());
    EXPECT_FALSE(huge.get());
    EXPECT_TRUE(thirdNow.get());
    EXPECT_EQ(puts(), (std::vector<std::string>{"ig-media/first.jpg", "ig-media/third.jpg"}));
    const auto sent = gw().requests("/pictures/put");
    EXPECT_EQ(base64Decode(sent[1].json.at("data").get<std::string>()), "bytes of third.jpg");
}

TEST_F(PictureUploadTest, TheSamePathSubmittedTwiceWhileWaitingUploadsOnce) {
    writePictureFile(workspace_ / "ig-media/block.jpg", "block");
    writePictureFile(workspace_ / "avatars/p.png", "picture");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blocking{false};
    gw().on("/pictures/put", [&](const GatewayRequest& r) {
        if (r.json.at("path") == "ig-media/block.jpg") {
            blocking = true;
            released.wait();
        }
        return Reply::json(nlohmann::json::object());
    });
    const std::string me = identity_.get();
    auto block = uploads_->submit("ig-media/block.jpg", me);
    ASSERT_TRUE(eventually([&] { return blocking.load(); }, std::chrono::seconds(10)));
    auto once = uploads_->submit("avatars/p.png", me);
    auto twice = uploads_->submit("avatars/p.png", me);
    release.set_value();
    EXPECT_TRUE(block.get());
    EXPECT_TRUE(once.get());
    EXPECT_TRUE(twice.get());
    EXPECT_EQ(puts(), (std::vector<std::string>{"ig-media/block.jpg", "avatars/p.png"}));
}

TEST_F(PictureUploadTest, BackfillAsksFourHundredAtATimeAndUploadsOnlyWhatTheStoreLacks) {
    std::vector<std::string> local;
    for (int i = 0; i < 950; ++i) {
        const std::string path = (i < 900 ? "ig-media/m" : "avatars/a") + std::to_string(i) + ".jpg";
        writePictureFile(workspace_ / path, "p" + std::to_string(i));
        local.push_back(path);
    }
    // Not store paths, not files, or not this folder's own: never offered.
    writePictureFile(workspace_ / "ig-media/.hidden.jpg", "h");
    writePictureFile(workspace_ / "ig-media/clip.gif", "g");
    writePictureFile(workspace_ / "ig-media/.fit/k-1x1.jpg", "k");
    writePictureFile(home().path() / "secret.txt", "secret");
    fs::create_symlink(home().path() / "secret.txt", workspace_ / "ig-media/link.jpg");
    const std::set<std::string> lacking = {"ig-media/m5.jpg", "ig-media/m450.jpg", "avatars/a949.jpg"};
    gw().on("/pictures/have", [&](const GatewayRequest& r) {
        nlohmann::json have = nlohmann::json::array();
        for (const auto& p : r.json.at("paths"))
            if (!lacking.count(p.get<std::string>())) have.push_back(p);
        return Reply::json({{"have", have}});
    });
    gw().on("/pictures/put", Reply::json({{"ok", true}}));

    EXPECT_EQ(uploads_->backfill(), 3);
    const auto log = gw().requests();
    ASSERT_EQ(log.size(), 6u);
    std::vector<std::size_t> chunks;
    std::set<std::string> offered;
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(log[i].path, "/pictures/have");
        for (const auto& p : pathsOf(log[i])) offered.insert(p);
        chunks.push_back(log[i].json.at("paths").size());
    }
    EXPECT_EQ(chunks, (std::vector<std::size_t>{400, 400, 150}));
    EXPECT_EQ(offered, std::set<std::string>(local.begin(), local.end()));
    const auto sent = puts();
    EXPECT_EQ(std::set<std::string>(sent.begin(), sent.end()), lacking);
    EXPECT_EQ(pauses_.get(), (std::vector<double>{0.15, 0.15, 0.15}));

    // Without the store's whole list nothing is known to be missing.
    gw().clearLog();
    std::atomic<int> asked{0};
    gw().on("/pictures/have", [&](const GatewayRequest&) {
        return ++asked == 2 ? Reply::text("down", 503) : Reply::json({{"have", nlohmann::json::array()}});
    });
    EXPECT_EQ(uploads_->backfill(), 0);
    EXPECT_TRUE(puts().empty());
}

TEST(PhotoOutKeep, CopiesUnderAFreshNameAndQueuesWhatTheStoreTakes) {
    TempDir dir;
    const fs::path workspace = dir.path() / "ws";
    std::vector<std::string> queued;
    auto queue = [&](const std::string& p) {
        if (PictureSync::serverPath(p)) queued.push_back(p);
    };
    writePictureFile(dir.path() / "Shot.PNG", "png bytes");
    writePictureFile(dir.path() / "noext", "raw");
    writePictureFile(dir.path() / "clip.gif", "gif");
    const auto png = PhotoOut::keep(dir.path() / "Shot.PNG", workspace, queue);
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->starts_with("ig-media/out_"));
    EXPECT_TRUE(png->ends_with(".png"));
    EXPECT_EQ(png->size(), std::string("ig-media/out_").size() + 36 + 4);
    EXPECT_EQ(*png, asciiLower(*png));
    std::ifstream in(workspace / *png);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "png bytes");
    EXPECT_TRUE(PhotoOut::keep(dir.path() / "noext", workspace, queue)->ends_with(".jpg"));
    EXPECT_TRUE(PhotoOut::keep(dir.path() / "clip.gif", workspace, queue)->ends_with(".gif"));
    EXPECT_EQ(queued.size(), 2u);
    EXPECT_FALSE(PhotoOut::keep(dir.path() / "missing.png", workspace, queue));
    EXPECT_EQ(queued.size(), 2u);
}

}  // namespace
}  // namespace tavik::test
