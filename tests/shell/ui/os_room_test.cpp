#include "ui/shell/os_room.h"

#include "core/shell/shell_model.h"
#include "core/util/delay_scheduler.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/placeholder.h"
#include "ui/design/text_block.h"
#include "ui/shell/os_navigation_action.h"
#include "ui/shell/os_resident_layout.h"
#include "ui/shell/room_shell.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavik;

namespace {

// A workspace root in a window-sized container, every world offered.
struct RootStage {
    ShellModel model{"inbox"};
    ManualDelayScheduler clock;
    QWidget container;
    OSRoom* room;

    RootStage() {
        model.offeredWorlds = [] {
            return std::vector<OSWorld>(OSWorld::navigationOrder().begin(), OSWorld::navigationOrder().end());
        };
        OSRoom::Options options;
        options.usageNotice = false;
        room = new OSRoom(model, clock, options, &container);
        container.resize(1000, 700);
        room->setGeometry(container.rect());
        container.show();
        settle();
    }
    void settle(double seconds = 0) {
        clock.advance(seconds);
        QApplication::processEvents();
    }
    void go(const char* key) {
        room->roomShell()->onSelect(key);  // as the rail does
        settle();
    }
    bool drawn(OSWorld w) const { return room->slot(w) && room->slot(w)->isVisible(); }
};

}  // namespace

TEST(OSRoomTest, BuildsEachWorldOnceAndParksItAtItsLastActiveSize) {
    RootStage stage;
    EXPECT_TRUE(stage.drawn(OSWorld::inbox));
    EXPECT_EQ(stage.room->roomShell()->content(), stage.room->workspace());
    EXPECT_EQ(stage.room->roomShell()->selection(), "inbox");

    stage.go("team");
    OSResidentLayout* team = stage.room->slot(OSWorld::team);
    ASSERT_NE(team, nullptr);
    QWidget* teamView = team->content();
    EXPECT_TRUE(stage.drawn(OSWorld::team));
    EXPECT_EQ(stage.room->inbox().world, OSWorld::team);
    // The inbox departs: still built, no longer drawn once the team is committed.
    EXPECT_FALSE(stage.drawn(OSWorld::inbox));
    auto* placeholder = teamView->findChild<Placeholder*>();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->titleView()->text(), "Team");
    EXPECT_TRUE(placeholder->noteView()->text().endsWith("Not built yet."));
    EXPECT_EQ(DesignEnvironment::roomReleased(teamView), true);
    test::saveShot(&stage.container, "workspace-root-team");

    stage.go("calendar");
    stage.settle(0.32);
    EXPECT_FALSE(stage.drawn(OSWorld::team));
    EXPECT_TRUE(team->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QSize parked = teamView->size();
    stage.container.resize(1200, 800);
    stage.room->setGeometry(stage.container.rect());
    stage.settle();
    EXPECT_EQ(teamView->size(), parked);
    EXPECT_EQ(stage.room->slot(OSWorld::calendar)->content()->width(), stage.room->workspace()->width());

    stage.go("team");
    EXPECT_EQ(stage.room->slot(OSWorld::team)->content(), teamView);  // not built again
    EXPECT_TRUE(stage.drawn(OSWorld::team));
    EXPECT_EQ(teamView->size(), stage.room->workspace()->size());
    EXPECT_EQ(stage.room->roomShell()->selection(), "team");
}

TEST(OSRoomTest, RegisteredBuildersReplaceTheEmptyRoom) {
    OSRoom::setWorldBuilder(OSWorld::links, [](const OSRoom::WorldContext& context) {
        EXPECT_NE(context.gate, nullptr);
        return new QLabel(QStringLiteral("links view"));
    });
    RootStage stage;
    stage.go("links");
    OSRoom::setWorldBuilder(OSWorld::links, nullptr);
    auto* label = qobject_cast<QLabel*>(stage.room->slot(OSWorld::links)->content());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "links view");
}

TEST(OSNavigationActionTest, RunsItsActionOnlyWhileEnabled) {
    int runs = 0;
    OSNavigationAction action(new QLabel(QStringLiteral("Row")), [&] { ++runs; });
    action.resize(120, 32);
    action.show();
    QTest::mouseClick(&action, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(action.feedbackStyle().dimsDisabled);
    action.setEnabled(false);
    QTest::mouseClick(&action, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(action.labelOpacity(), 1.0);
}
