// The inbox world over a live inbox on a real workspace store: its three
// cards and their widths, the lead-details switch and its memory, the stack
// of kept conversations with their panels' gates, and the memory valve.
#include "ui/shell/inbox_world.h"

#include "core/messaging/inbox_model.h"
#include "core/platform/preferences.h"
#include "core/shell/memory_valve.h"
#include "core/shell/row_heights.h"
#include "core/shell/scroll_activity.h"
#include "support/inbox_model_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/shell/os_context_panel.h"
#include "ui/shell/os_conversation.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace tavik::test {
namespace {

void pumpWorld() {
    for (int i = 0; i < 3; ++i) {
        MainThread::drain();
        QCoreApplication::processEvents();
    }
}

class InboxWorldTest : public InboxModelTest {
protected:
    void SetUp() override {
        InboxModelTest::SetUp();
        prefs = std::make_unique<Preferences>("tavik.test.inboxworld");
    }
    void TearDown() override {
        world.reset();
        changes_ = {};
        InboxModelTest::TearDown();
    }
    InboxWorld& make(int width = 1200, int height = 760) {
        InboxModel& m = model ? *model : open();
        changes_ = m.observe([this] { notices.notify(); });
        gate = RoomGate::make(notices, true);
        InboxWorld::Env env;
        env.inboxChanges = &notices;
        env.scheduler = &views;
        env.activity = &activity;
        env.clock = &clock;
        env.valve = &valve;
        env.preferences = prefs.get();
        env.db = db.get();
        env.list.shownAndActive = [] { return true; };
        env.list.tableForced = false;
        world = std::make_unique<InboxWorld>(m, gate, true, std::move(env));
        world->resize(width, height);
        world->show();
        settleWorld();
        return *world;
    }
    void settleWorld() {
        settle();
        pumpWorld();
        views.advance(0);
        pumpWorld();
    }
    void select(const std::string& id) {
        model->setSelectedId(id);
        settleWorld();
    }
    void wait(double seconds) {
        clock.advance(seconds);
        views.advance(seconds);
        pumpWorld();
    }
    std::vector<std::string> openGates() {
        std::vector<std::string> open;
        for (const auto& key : world->mountedKeys())
            if (world->panel(key)->gate()->isOpen()) open.push_back(key);
        return open;
    }

    ManualDelayScheduler views;
    ScrollActivity activity{clock};
    RowHeights heights;
    MemoryValve valve{[] { return nullptr; }, heights};
    std::unique_ptr<Preferences> prefs;
    Subscribers<> notices;
    Subscription changes_;
    std::shared_ptr<RoomGate> gate;
    std::unique_ptr<InboxWorld> world;
};

using Keys = std::vector<std::string>;

TEST_F(InboxWorldTest, CardsTakeTheirWidthsFromTheWindow) {
    seed(3);
    make();
    const struct { int width, list, panel; } cases[] = {{1000, 260, 310}, {1200, 300, 310}, {1600, 340, 340}};
    for (const auto& c : cases) {
        world->resize(c.width, 700);
        pumpWorld();
        EXPECT_EQ(world->listCard()->width(), c.list) << c.width;
        EXPECT_EQ(world->panelColumn()->width(), c.panel) << c.width;
        EXPECT_EQ(world->conversationCard()->x(), c.list + 16) << c.width;
        EXPECT_EQ(world->conversationCard()->width(), c.width - c.list - 32 - c.panel) << c.width;
    }
}

TEST_F(InboxWorldTest, HidingLeadDetailsCollapsesThePanelAndIsRemembered) {
    seed(3);
    make();
    EXPECT_EQ(world->header()->toggleText(), "Hide lead details");
    QTest::mouseClick(world->header()->toggle(), Qt::LeftButton);
    advanceAnimations(1000);
    pumpWorld();
    EXPECT_EQ(world->header()->toggleText(), "Show lead details");
    EXPECT_EQ(world->panelColumn()->width(), 0);
    EXPECT_TRUE(world->panelColumn()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(world->panelColumn()->isVisible());  // out of the accessibility tree too
    EXPECT_EQ(prefs->value(InboxWorld::kShowLeadDetailsKey), nlohmann::json(false));

    // A new world (a relaunch) starts hidden; a stored value that is not a
    // Bool counts as shown.
    world.reset();
    make();
    EXPECT_FALSE(world->showLeadDetails());
    EXPECT_FALSE(world->panelColumn()->isVisible());
    world.reset();
    prefs->set(InboxWorld::kShowLeadDetailsKey, "no");
    make();
    EXPECT_TRUE(world->showLeadDetails());
    EXPECT_EQ(world->panelColumn()->width(), 310);
}

TEST_F(InboxWorldTest, SwitchingBackToAKeptConversationReusesItsViews) {
    seed(10);
    make();
    select("p2");
    OSConversation* first = world->conversation("p2");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(world->shownKey(), "p2");
    select("p5");
    EXPECT_FALSE(world->conversation("p2")->isVisible());
    EXPECT_TRUE(world->conversation("p5")->isVisible());
    EXPECT_EQ(openGates(), Keys{"p5"});
    select("p2");
    EXPECT_EQ(world->conversation("p2"), first);  // not built again
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(world->conversation("p5")->isVisible());
    EXPECT_EQ(openGates(), Keys{"p2"});
    EXPECT_EQ(world->conversation("p2")->thread()->id, "p2");
}

TEST_F(InboxWorldTest, RestPrefillsTheNextConversationInvisibly) {
    seed(10);
    make();
    select("p3");
    wait(1.5);
    EXPECT_NE(world->conversation("p4"), nullptr);
    EXPECT_FALSE(world->conversation("p4")->isVisible());
    EXPECT_EQ(world->conversation("p4")->thread()->id, "p4");
    EXPECT_FALSE(world->panel("p4")->gate()->isOpen());
}

TEST_F(InboxWorldTest, LeavingTheWorldClosesEveryGateAndReturningOpensTheSelected) {
    seed(10);
    make();
    for (const char* id : {"p1", "p2", "p3"}) select(id);
    world->setActive(false);
    EXPECT_TRUE(openGates().empty());
    const auto mounted = world->mountedKeys();
    wait(2);  // the pending pre-fill was cancelled
    EXPECT_EQ(world->mountedKeys(), mounted);
    world->setActive(true);
    EXPECT_EQ(openGates(), Keys{"p3"});
}

TEST_F(InboxWorldTest, MemoryPressureKeepsOnlyTheSelectedConversation) {
    seed(10);
    make();
    for (const char* id : {"p1", "p2", "p3"}) select(id);
    valve.release("warning");
    pumpWorld();
    EXPECT_EQ(world->mountedKeys(), Keys{"p3"});

    model->setSelectedId(std::nullopt);
    settleWorld();
    valve.release("critical");
    pumpWorld();
    EXPECT_TRUE(world->mountedKeys().empty());
    ASSERT_NE(world->emptyConversation(), nullptr);
    EXPECT_TRUE(world->emptyConversation()->isVisible());
    EXPECT_TRUE(world->emptyPanel()->gate()->isOpen());
}

TEST_F(InboxWorldTest, PicturesAt1200WithDetailsShownAndHidden) {
    seed(8);
    make(1200, 760);
    // The room's floor behind the cards, as in the window.
    QPalette floor = world->palette();
    floor.setColor(QPalette::Window, DesignEnvironment::resolve(OS::floor(), world.get()));
    world->setPalette(floor);
    world->setAutoFillBackground(true);
    select("p1");
    advanceAnimations(1000);
    saveShot(world.get(), "inbox-world-details");
    saveShot(world.get(), "inbox-world-details", 2.0);
    world->toggleDetails();
    advanceAnimations(1000);
    pumpWorld();
    saveShot(world.get(), "inbox-world-no-details");
    saveShot(world.get(), "inbox-world-no-details", 2.0);
    EXPECT_EQ(world->conversationCard()->width(), 1200 - 300 - 32);
}

}  // namespace
}  // namespace tavik::test
