#include "core/messaging/composer_hooks.h"

#include "composer_schedule_fixture.h"
#include "core/messaging/inbox_model.h"
#include "core/team/team_store.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

using nlohmann::json;

class HooksTest : public ComposerScheduleTest {
protected:
    void TearDown() override {
        ComposerHooks::installLinks(nullptr);
        ComposerScheduleTest::TearDown();
    }
    static void post(const char* name, const json& info = json::object()) {
        NotificationCenter::defaultCenter().post(name, ComposerHooks::userInfo(info));
    }
    static ComposerLink link(const std::string& id) {
        return {id, "Link " + id, "https://shop.example/" + id, "bio", "shop.example/" + id};
    }
    // Moves the recorder's clock and its tick together.
    void record(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            clock_.advance(0.1);
            delays_.advance(0.1);
        }
    }
};

TEST_F(HooksTest, SelectionBoundHooksReachOnlyTheSelectedComposerAndTheDriveReachesEvery) {
    auto& ann = shown("p1", "t1");
    auto& bo = shown("p2", "t2");
    std::string selected = "p1";
    const auto annHooks = ComposerHooks::attach(ann, [&] { return selected == "p1"; });
    const auto boHooks = ComposerHooks::attach(bo, [&] { return selected == "p2"; });
    ComposerHooks::installLinks([] { return std::vector<ComposerLink>{link("l1"), link("l2")}; });

    post(ComposerHooks::kLinkPicker);
    EXPECT_TRUE(ann.picking().get());
    EXPECT_FALSE(bo.picking().get());

    // The named link, or the first one when none matches.
    post(ComposerHooks::kLinkArrived, {{"id", "l2"}, {"slow", 3}});
    post(ComposerHooks::kLinkArrived, {{"id", "nope"}});
    ASSERT_EQ(ann.attached().get().size(), 2u);
    EXPECT_EQ(ann.attached().get()[0].link.id, "l2");
    EXPECT_EQ(ann.attached().get()[0].motionScale, 3);
    EXPECT_EQ(ann.attached().get()[0].url, "");
    EXPECT_EQ(ann.attached().get()[1].link.id, "l1");
    EXPECT_NE(ann.attached().get()[0].id, ann.attached().get()[1].id);
    EXPECT_TRUE(bo.attached().get().empty());

    // Record, stop into a held take, keep it locally without delivering it.
    post(ComposerHooks::kVoice, {{"op", "start"}, {"slow", 3}});
    EXPECT_TRUE(ann.mic().recording().get());
    EXPECT_FALSE(bo.mic().recording().get());
    delays_.advance(0);  // the slow motion goes back to normal on the next turn
    EXPECT_EQ(ann.slowMo().get(), 1);
    record(1.5);
    post(ComposerHooks::kVoice, {{"op", "stop"}, {"slow", 3}});
    ASSERT_TRUE(ann.take().get());
    EXPECT_EQ(ann.slowMo().get(), 3);
    post(ComposerHooks::kVoice, {{"op", "save"}});
    EXPECT_FALSE(ann.take().get());
    EXPECT_EQ(rows("SELECT id FROM messages WHERE direction = 'out' AND thread_id = 't1' AND send_state IS NULL"), 1);
    // A stop with nothing recording says the note was too short.
    post(ComposerHooks::kVoice, {{"op", "stop"}});
    EXPECT_EQ(ann.micFault().get(), ComposerModel::kTooShort);

    // The drive has no selection test.
    selected = "nobody";
    post(ComposerHooks::kDrive, {{"draft", "hello"}});
    EXPECT_EQ(ann.draft().get(), "hello");
    EXPECT_EQ(bo.draft().get(), "hello");
    post(ComposerHooks::kVoice, {{"op", "start"}});
    post(ComposerHooks::kLinkPicker);
    EXPECT_FALSE(ann.mic().recording().get());
    EXPECT_FALSE(bo.picking().get());
}

TEST_F(HooksTest, WithoutALiveInboxOrWithoutLinksTheHooksDoNothing) {
    auto& ann = shown();
    ASSERT_EQ(InboxModel::live(), nullptr);
    const auto hooks = ComposerHooks::attach(ann, ComposerHooks::selectedMine(ann));
    post(ComposerHooks::kLinkPicker);
    EXPECT_FALSE(ann.picking().get());

    TeamStore team(*db_, clock_);
    ManualDelayScheduler inboxDelays;
    {
        InboxModel inbox(InboxModel::Env{*db_, clock_, team, &inboxDelays, nullptr});
        inbox.selection.id.set("p2");
        post(ComposerHooks::kLinkPicker);
        EXPECT_FALSE(ann.picking().get());
        inbox.selection.id.set("p1");
        // No tracked links: nothing arrives, the slow motion stays as set.
        post(ComposerHooks::kLinkArrived, {{"slow", 2}});
        EXPECT_TRUE(ann.attached().get().empty());
        EXPECT_EQ(ann.slowMo().get(), 2);
        post(ComposerHooks::kLinkPicker);
        EXPECT_TRUE(ann.picking().get());
        MainThread::drain();
    }
    MainThread::drain();
}

TEST_F(HooksTest, TheDriveAppliesItsKeysInOrder) {
    auto& ann = shown();
    const auto hooks = ComposerHooks::attach(ann, [] { return true; });

    ann.arrive({link("l1"), "https://go.example/x", "a1", 1});
    post(ComposerHooks::kDrive, {{"draft", "gone soon"}, {"clear", true}});
    EXPECT_EQ(ann.draft().get(), "");
    EXPECT_TRUE(ann.attached().get().empty());

    post(ComposerHooks::kDrive, {{"draft", "/"}});
    EXPECT_TRUE(ann.slashOpen().get());
    post(ComposerHooks::kDrive, {{"schedule", true}});
    EXPECT_EQ(ann.draft().get(), "");
    EXPECT_EQ(ann.schedule().scheduleAt().get(), local(2026, 1, 15, 9, 0));

    // The day first, then the time on that day; the pm flag of the chosen moment.
    post(ComposerHooks::kDrive, {{"day", "2026-01-16"}, {"time", "7:45"}});
    EXPECT_EQ(ann.schedule().scheduleAt().get(), local(2026, 1, 16, 7, 45));
    EXPECT_EQ(ann.schedule().timeText().get(), "7:45");
    // Values of the wrong type, bad days and refused times change nothing
    // (a refused time still shows in the field).
    post(ComposerHooks::kDrive, {{"time", 930}, {"day", "2026-02-30"}, {"toggle", "true"}, {"window", 2.5}});
    post(ComposerHooks::kDrive, {{"day", "2026-1-17"}});
    NotificationCenter::defaultCenter().post(ComposerHooks::kDrive, {{"time", "9:30"}});  // not JSON
    EXPECT_EQ(ann.schedule().scheduleAt().get(), local(2026, 1, 16, 7, 45));
    EXPECT_EQ(ann.schedule().timeText().get(), "7:45");
    EXPECT_FALSE(ann.windowOverride().get());
    post(ComposerHooks::kDrive, {{"time", "25"}});
    EXPECT_EQ(ann.schedule().timeText().get(), "25");
    EXPECT_EQ(ann.schedule().scheduleAt().get(), local(2026, 1, 16, 7, 45));

    post(ComposerHooks::kDrive, {{"window", 5}});
    EXPECT_EQ(ann.windowOverride().get(), 5);
    post(ComposerHooks::kDrive, {{"window", 0}});
    EXPECT_FALSE(ann.windowOverride().get());

    post(ComposerHooks::kDrive, {{"toggle", true}});
    EXPECT_FALSE(ann.schedule().scheduleAt().get());
    // A time with the card closed opens it.
    post(ComposerHooks::kDrive, {{"time", "10am"}});
    EXPECT_EQ(ann.schedule().scheduleAt().get(), local(2026, 1, 15, 10, 0));

    // The samples: the finished one ended ten minutes ago, so only the pending one lists.
    post(ComposerHooks::kDrive, {{"sample", true}});
    ASSERT_EQ(ann.schedule().done().get().size(), 1u);
    EXPECT_EQ(ann.schedule().done().get()[0].state, "cancelled");
    const auto rows = ann.schedule().scheduledRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].message.id, "ms_sample");
    EXPECT_EQ(rows[0].message.to, kAnnIgsid);
    EXPECT_EQ(rows[0].message.at, clock_.now() + 86400);

    post(ComposerHooks::kVoice, {{"slow", 3}});
    EXPECT_EQ(ann.slowMo().get(), 3);
}

TEST_F(HooksTest, ADayLandsOnTheLocalDayHoldingNoonUtc) {
    // Thirteen hours ahead of UTC, noon UTC is already the next morning.
    auto& tonga = make("p1", "t1", "Pacific/Tongatapu");
    const auto hooks = ComposerHooks::attach(tonga, [] { return true; });
    post(ComposerHooks::kDrive, {{"day", "2026-01-20"}});
    const auto& calendar = tonga.schedule().calendar();
    ASSERT_TRUE(tonga.schedule().scheduleAt().get());
    const double at = *tonga.schedule().scheduleAt().get();
    // Midnight starting 21 January in Tonga is 11:00 UTC on the 20th.
    EXPECT_EQ(calendar.startOfDay(at), noonUtc(2026, 1, 20) - 3600);
}

}  // namespace
}  // namespace tavik::test
