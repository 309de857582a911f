#include "ui/shell/workspace_rail.h"
#include "core/platform/preferences.h"
#include "core/shell/rail_metrics.h"
#include "core/team/os_world.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/appearance.h"
#include "ui/design/charcoal_surface.h"
#include "ui/design/motion.h"
#include "ui/design/os_button.h"
#include "ui/design/placeholder.h"
#include "ui/shell/launch_scene.h"
#include "ui/shell/room_account_row.h"
#include "ui/shell/room_shell.h"
#include "ui/shell/workspace_launch_sidebar.h"
#include "ui/shell/workspace_tab.h"
#include "ui/shell/workspace_tab_shape.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace tavik {
namespace {

void railHoverIn(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

void railHoverOut(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

std::vector<RoomSection> railTestSections() {
    std::vector<RoomSection> s = {
        {"inbox", "Inbox", "tray", 3, {}},
        {"team", "Team", "person.2.fill", 0, {}},
        {"pipeline", "Leads", "person.crop.rectangle.stack", std::nullopt, {}},
        {"calendar", "Calendar", "calendar", 12, {}},
        {"payments", "Payments", std::nullopt, std::nullopt, {}},
    };
    return s;
}

RoomAccount railTestAccount() { return {"Maya Lindqvist", "Owner · Lindqvist Coaching", ""}; }

WorkspaceRail::Inputs railInputs(std::vector<RoomSection> tabs, std::string selection,
                                 std::optional<RoomAccount> account = std::nullopt) {
    WorkspaceRail::Inputs in;
    in.tabs = std::move(tabs);
    in.selection = std::move(selection);
    in.account = std::move(account);
    return in;
}

std::vector<std::string> railTabIds(const WorkspaceRail& rail) {
    std::vector<std::string> ids;
    for (const auto* t : rail.tabs()) ids.push_back(t->section().id);
    return ids;
}

// Every case starts from a first launch: nothing remembered, motion on, no
// hooks installed.
class WorkspaceRailTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::standard().remove(RailExpansion::kKey);
        OSMotion::setReduce(false);
        savedLaunchParts_ = TavikLaunchScene::parts();
    }
    void TearDown() override {
        Preferences::standard().remove(RailExpansion::kKey);
        OSMotion::setReduce(false);
        accountPanelProvider() = nullptr;
        openSettingsAction() = nullptr;
        WorkspaceRailParts::install({});
        TavikLaunchScene::installParts(savedLaunchParts_);
    }

    // A rail on its charcoal field, as the shell shows it.
    struct Field {
        CharcoalSurface field{true};
        WorkspaceRail* rail;
        explicit Field(WorkspaceRail::Inputs in, int height = 860) {
            rail = new WorkspaceRail(std::move(in), &field);
            field.resize(rail->width(), height);
            rail->setGeometry(0, 0, rail->width(), height);
            rail->onWidthChanged = [this] {
                field.resize(rail->width(), field.height());
                rail->resize(rail->width(), field.height());
            };
            field.show();
        }
    };

    LaunchSceneParts savedLaunchParts_;
};

TEST_F(WorkspaceRailTest, ShellFramesTheRailAndTheRoundedPanel) {
    auto* content = new Placeholder("tray", "Nothing here yet", "The world's content sits in this panel.");
    RoomShell shell(content);
    shell.setSections(railTestSections(), {{"ask", "Ask Tavik", "circle.hexagonpath", std::nullopt, {}}});
    shell.setSelection("inbox");
    shell.setAccount(railTestAccount());
    shell.resize(1280, 860);
    shell.show();

    EXPECT_EQ(railTabIds(*shell.rail()),
              (std::vector<std::string>{"inbox", "team", "pipeline", "calendar", "payments", "ask"}));
    EXPECT_EQ(shell.rail()->geometry(), QRect(0, 0, 224, 860));
    EXPECT_EQ(shell.panelRect(), QRectF(224, 8, 1280 - 224 - 8, 860 - 16));
    EXPECT_EQ(content->geometry(), QRect(224 + 16, 8 + 16, 1280 - 224 - 8 - 32, 860 - 16 - 32));
    ASSERT_NE(shell.rail()->accountRow(), nullptr);

    // Only the shell: no veil, no snapshot, nothing over it taking clicks.
    EXPECT_EQ(OSAppearance::shared().veil(), 0);
    EXPECT_FALSE(shell.layers()->isVisible());
    EXPECT_TRUE(shell.layers()->testAttribute(Qt::WA_TransparentForMouseEvents));

    const QImage shot = test::saveShot(&shell, "room-shell");
    // The panel's corner is rounded: the charcoal shows at its very corner,
    // the floor a little inside it and along its edges.
    const QColor floor(242, 242, 247);
    EXPECT_NE(shot.pixelColor(225, 9), floor);
    EXPECT_EQ(shot.pixelColor(224 + 28, 8 + 28), floor);
    EXPECT_EQ(shot.pixelColor(700, 9), floor);
    EXPECT_NE(shot.pixelColor(700, 4), floor);  // the 8-point margin above
    EXPECT_NE(shot.pixelColor(1276, 400), floor);

    // A small window clips: nothing has a minimum size.
    shell.resize(300, 200);
    EXPECT_EQ(content->geometry().width(), 300 - 224 - 8 - 32);
    EXPECT_EQ(shell.panelRect().height(), 200 - 16);
}

TEST_F(WorkspaceRailTest, ChoosingWritesTheSelectionAndTheHighlightSlides) {
    bool asked = false;
    auto sections = railTestSections();
    RoomShell shell(new QWidget);
    std::vector<std::string> written;
    shell.onSelect = [&](const std::string& id) { written.push_back(id); };
    shell.setSections(sections, {{"ask", "Ask Tavik", "circle.hexagonpath", std::nullopt, [&] { asked = true; }}});
    shell.setSelection("inbox");
    shell.resize(1000, 860);
    shell.show();
    WorkspaceRail* rail = shell.rail();
    const double inboxTop = rail->tab("inbox")->geometry().top();
    const double calendarTop = rail->tab("calendar")->geometry().top();
    ASSERT_EQ(rail->highlightRect()->top(), inboxTop);
    EXPECT_EQ(rail->tab("inbox")->accessibleDescription(), "Selected");

    QTest::mouseClick(rail->tab("calendar"), Qt::LeftButton);
    EXPECT_EQ(written, std::vector<std::string>{"calendar"});
    EXPECT_EQ(shell.selection(), "calendar");
    EXPECT_TRUE(rail->tab("calendar")->selected());
    EXPECT_FALSE(rail->tab("inbox")->selected());
    EXPECT_EQ(rail->tab("inbox")->accessibleDescription(), "");
    // The highlight slides from the old tab to the new one.
    test::advanceAnimations(60);
    const double midway = rail->highlightRect()->top();
    EXPECT_GT(midway, inboxTop);
    EXPECT_LT(midway, calendarTop);
    test::advanceAnimations(800);
    EXPECT_EQ(rail->highlightRect()->top(), calendarTop);

    // A tab with its own action runs it and leaves the selection alone.
    QTest::mouseClick(rail->tab("ask"), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(shell.selection(), "calendar");

    // A selection that names no tab draws no highlight.
    shell.setSelection("settings");
    EXPECT_FALSE(rail->highlightRect());

    // With reduce motion the highlight moves at once.
    shell.setSelection("inbox");
    OSMotion::setReduce(true);
    test::AnimationClockKeeper keeper;
    QTest::mouseClick(rail->tab("team"), Qt::LeftButton);
    EXPECT_EQ(rail->highlightRect()->top(), rail->tab("team")->geometry().top());
}

TEST_F(WorkspaceRailTest, ExpandedStatePersistsAcrossANewRailAndTheLaunchCopy) {
    test::AnimationClockKeeper keeper;
    Field first(railInputs(railTestSections(), "inbox", railTestAccount()));
    EXPECT_TRUE(first.rail->expanded());
    EXPECT_EQ(first.rail->width(), 224);
    EXPECT_EQ(first.rail->toggleButton()->objectName(), "tavik.navigation.expand");
    EXPECT_EQ(first.rail->toggleButton()->toolTip(), "Collapse sidebar");
    test::saveShot(&first.field, "workspace-rail-expanded");

    QTest::mouseClick(first.rail->toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(first.rail->expanded());
    EXPECT_EQ(Preferences::standard().value(RailExpansion::kKey), nlohmann::json(false));
    EXPECT_EQ(first.rail->toggleButton()->toolTip(), "Expand sidebar");
    // The width springs over: part way after a few frames, 104 at rest.
    test::advanceAnimations(50);
    EXPECT_LT(first.rail->width(), 224);
    EXPECT_GT(first.rail->width(), 104);
    test::advanceAnimations(800);
    EXPECT_EQ(first.rail->width(), 104);
    EXPECT_TRUE(first.rail->accountRow()->compact());
    test::saveShot(&first.field, "workspace-rail-collapsed");

    Field second(railInputs(railTestSections(), "inbox", railTestAccount()));
    EXPECT_FALSE(second.rail->expanded());
    EXPECT_EQ(second.rail->width(), 104);
    WorkspaceLaunchSidebar copy("inbox", false);
    EXPECT_EQ(copy.minimumWidth(), 104);
    EXPECT_EQ(copy.maximumWidth(), 104);

    // With reduce motion the width changes at once.
    OSMotion::setReduce(true);
    QTest::mouseClick(second.rail->toggleButton(), Qt::LeftButton);
    EXPECT_EQ(second.rail->width(), 224);
    EXPECT_EQ(Preferences::standard().value(RailExpansion::kKey), nlohmann::json(true));
}

TEST_F(WorkspaceRailTest, CompactRhythmBelow800AndTheAskSeparator) {
    auto tabs = railTestSections();
    tabs.push_back({"ask", "Ask Tavik", "circle.hexagonpath", std::nullopt, {}});
    for (const auto& [height, rowHeight, spacing] : {std::tuple{799, 40, 2}, std::tuple{800, 48, 6}}) {
        Field f(railInputs(tabs, "inbox"), height);
        const QRect inbox = f.rail->tab("inbox")->geometry();
        const QRect team = f.rail->tab("team")->geometry();
        EXPECT_EQ(inbox.height(), rowHeight) << height;
        EXPECT_EQ(team.top() - inbox.bottom() - 1, spacing) << height;
        // The tab starts 12 points in and runs to the rail's trailing edge.
        EXPECT_EQ(inbox.left(), 12);
        EXPECT_EQ(inbox.right() + 1, 224);
    }
    Field f(railInputs(tabs, "inbox"), 860);
    const QRectF sep = f.rail->separatorRect();
    EXPECT_EQ(sep.width(), 148);
    EXPECT_EQ(sep.height(), 1);
    EXPECT_EQ(sep.center().x(), 112);
    // 12 points above and below the line, then the tab.
    EXPECT_EQ(f.rail->tab("ask")->geometry().top(), sep.bottom() + 12);
    OSMotion::setReduce(true);
    f.rail->toggleExpanded();
    EXPECT_EQ(f.rail->separatorRect().width(), 32);
    EXPECT_EQ(f.rail->separatorRect().center().x(), 52);
}

TEST_F(WorkspaceRailTest, HoverLightsOnlyTabsThatAreNotSelected) {
    Field f(railInputs(railTestSections(), "inbox"));
    WorkspaceTab* inbox = f.rail->tab("inbox");
    WorkspaceTab* team = f.rail->tab("team");
    EXPECT_EQ(team->objectName(), "tavik.navigation.team");
    EXPECT_EQ(team->accessibleName(), "Team");
    EXPECT_EQ(team->toolTip(), "Team");
    railHoverIn(inbox);
    EXPECT_FALSE(inbox->showsHoverFill());
    railHoverIn(team);
    EXPECT_TRUE(team->showsHoverFill());
    test::saveShot(&f.field, "workspace-rail-hovered-team");
    railHoverOut(team);
    EXPECT_FALSE(team->showsHoverFill());
}

TEST_F(WorkspaceRailTest, BorrowedPartsAreDrawnOnlyWhenInstalled) {
    {
        Field f(railInputs(railTestSections(), "inbox", railTestAccount()));
        EXPECT_EQ(f.rail->updateBadge(), nullptr);
    }
    bool showing = true;
    WorkspaceRailParts parts;
    parts.updateBadge = [](bool compact, QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(compact ? "badge.compact" : "badge.wide");
        w->setFixedHeight(30);
        return w;
    };
    parts.setUpdateBadgeCompact = [](QWidget* badge, bool compact) {
        badge->setObjectName(compact ? "badge.compact" : "badge.wide");
    };
    parts.updateBadgeShowing = [&] { return showing; };
    WorkspaceRailParts::install(parts);
    Field f(railInputs(railTestSections(), "inbox", railTestAccount()));
    ASSERT_NE(f.rail->updateBadge(), nullptr);
    EXPECT_EQ(f.rail->updateBadge()->objectName(), "badge.wide");
    // 10 points between a showing badge and the account row; 18 at the sides.
    const QRect badge = f.rail->updateBadge()->geometry();
    EXPECT_EQ(f.rail->accountRow()->geometry().top() - badge.bottom() - 1, 10);
    EXPECT_EQ(badge.left(), 18);
    OSMotion::setReduce(true);
    QWidget* const badgeBefore = f.rail->updateBadge();
    f.rail->toggleExpanded();
    EXPECT_EQ(f.rail->updateBadge(), badgeBefore);  // the same badge, told its form
    EXPECT_EQ(f.rail->updateBadge()->objectName(), "badge.compact");
    EXPECT_EQ(f.rail->updateBadge()->geometry().left(), 22);
    // The daily-brief dot shows on the "ask" tab only while the brief waits.
    f.rail->setTabs(railTabs(railTestSections(), {{"ask", "Ask Tavik", "circle.hexagonpath", std::nullopt, {}}}));
    WorkspaceTab* ask = f.rail->tab("ask");
    ASSERT_NE(ask, nullptr);
    const QImage plain = ask->grab().toImage();
    bool unread = true;
    parts.briefUnread = [&] { return unread; };
    WorkspaceRailParts::install(parts);
    f.rail->setFullScreen(false);  // any change lays the rail out again
    const QImage dotted = ask->grab().toImage();
    EXPECT_NE(plain, dotted);
    unread = false;
    f.rail->setFullScreen(false);
    EXPECT_EQ(ask->grab().toImage(), plain);

    // A hidden badge keeps no room below it.
    showing = false;
    f.rail->setFullScreen(false);
    EXPECT_EQ(f.rail->accountRow()->geometry().top() - f.rail->updateBadge()->geometry().bottom() - 1, 0);
    // The launch copy never shows the badge.
    WorkspaceLaunchSidebar copy("inbox", false);
    EXPECT_EQ(copy.rail()->updateBadge(), nullptr);
}

TEST_F(WorkspaceRailTest, LaunchCopyIgnoresClicksAndHasNoAccountRow) {
    TavikLaunchScene::installParts({nullptr, WorkspaceLaunchSidebar::part()});
    QWidget host;
    host.resize(1000, 700);
    LaunchSceneInputs in;
    in.showsWorkspace = true;
    in.selection = "team";
    auto* scene = new TavikLaunchScene(in, &host, std::optional<QImage>());
    scene->resize(1000, 700);
    host.show();
    auto* copy = dynamic_cast<WorkspaceLaunchSidebar*>(scene->sidebar());
    ASSERT_NE(copy, nullptr);
    WorkspaceRail* rail = copy->rail();
    EXPECT_EQ(scene->sidebar()->geometry(), QRect(0, 0, 224, 700));
    EXPECT_EQ(rail->accountRow(), nullptr);
    EXPECT_EQ(rail->updateBadge(), nullptr);
    EXPECT_EQ(rail->selection(), "team");
    ASSERT_FALSE(rail->tabs().empty());
    EXPECT_EQ(rail->tabs().back()->section().id, "ask");
    EXPECT_EQ(rail->tabs().back()->section().title, "Ask Tavik");
    const auto worlds = OSWorld::forActor();
    ASSERT_EQ(rail->tabs().size(), worlds.size() + 1);
    EXPECT_EQ(rail->tabs().front()->section().id, worlds.front().rawValue());

    // A click where a tab is drawn does not reach it, and even a click sent
    // to a tab itself changes nothing.
    const QPoint overTeam = rail->tab("inbox")->geometry().center();
    EXPECT_FALSE(scene->childAt(overTeam) && dynamic_cast<WorkspaceTab*>(scene->childAt(overTeam)));
    QTest::mouseClick(rail->tab("inbox"), Qt::LeftButton);
    EXPECT_EQ(rail->selection(), "team");
    test::saveShot(scene, "workspace-launch-sidebar");
}

TEST_F(WorkspaceRailTest, AccountRowLooksAndHooks) {
    CharcoalSurface field(true);
    field.resize(224, 70);
    auto* row = new RoomAccountRow(railTestAccount(), false, false, &field);
    row->setGeometry(18, 12, 188, int(RoomAccountRow::kHeight));
    field.show();
    test::saveShot(&field, "room-account-row");

    // No panel hook: the profile button is disabled; no settings hook: the
    // gear does nothing.
    EXPECT_FALSE(row->profileButton()->isEnabled());
    EXPECT_EQ(row->profileButton()->toolTip(), "Your organization and team");
    EXPECT_EQ(row->gearButton()->toolTip(), "Settings");
    QTest::mouseClick(row->gearButton(), Qt::LeftButton);
    QTest::mouseClick(row->profileButton(), Qt::LeftButton);
    EXPECT_FALSE(row->panelOpen());

    railHoverIn(row);
    EXPECT_TRUE(row->hovered());
    test::saveShot(&field, "room-account-row-hovered");
    railHoverOut(row);
    EXPECT_FALSE(row->hovered());

    row->setSettingsSelected(true);
    test::saveShot(&field, "room-account-row-settings-selected");
    const QImage lit = field.grab().toImage();
    row->setSettingsSelected(false);
    const QImage rest = field.grab().toImage();
    EXPECT_NE(lit, rest);  // the gear lights up without the pointer

    int opened = 0;
    openSettingsAction() = [&] { ++opened; };
    QTest::mouseClick(row->gearButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);

    // A tall panel scrolls inside a popover 540 wide and at most 680 tall.
    accountPanelProvider() = [] {
        auto* w = new QWidget;
        w->setObjectName("org.panel");
        w->setMinimumHeight(1500);
        return w;
    };
    row->update();
    QApplication::processEvents();
    row->repaint();
    EXPECT_TRUE(row->profileButton()->isEnabled());
    QTest::mouseClick(row->profileButton(), Qt::LeftButton);
    ASSERT_TRUE(row->panelOpen());
    ASSERT_NE(row->panel(), nullptr);
    EXPECT_EQ(row->panel()->width(), 540);
    EXPECT_EQ(row->panel()->height(), 680);
    EXPECT_NE(row->panel()->findChild<QWidget*>("org.panel"), nullptr);
    EXPECT_NE(row->panel()->findChild<QScrollArea*>(), nullptr);
    // Dismissed by the platform: the row learns it is closed.
    row->panel()->hide();
    EXPECT_FALSE(row->panelOpen());

    // Compact: the avatar and the gear side by side; the panel still opens.
    row->setCompact(true);
    row->setGeometry(12, 12, int(RoomAccountRow::kCompactWidth), int(RoomAccountRow::kHeight));
    EXPECT_EQ(row->profileButton()->width(), 34);
    EXPECT_EQ(row->gearButton()->geometry().left(), 4 + 34 + 8);
    QTest::mouseClick(row->profileButton(), Qt::LeftButton);
    EXPECT_TRUE(row->panelOpen());
    row->panel()->hide();
    test::saveShot(&field, "room-account-row-compact");
}

TEST(WorkspaceTabShapeTest, FlaresTwelvePointsPastTheTrailingEdge) {
    const QRectF r(12, 100, 212, 40);
    const QPainterPath path = WorkspaceTabShape::path(r);
    EXPECT_EQ(path.boundingRect(), QRectF(12, 88, 212, 64));
    EXPECT_TRUE(path.contains(QPointF(100, 120)));
    // The leading corners are rounded away; the flare reaches out at the
    // trailing side only.
    EXPECT_FALSE(path.contains(QPointF(13, 101)));
    EXPECT_TRUE(path.contains(QPointF(220, 99)));
    EXPECT_FALSE(path.contains(QPointF(215, 99)));
    EXPECT_FALSE(path.contains(QPointF(100, 95)));
}

TEST(RoomShellLayersTest, TheSnapshotReportsEachArrivalOnce) {
    RoomShellLayers layers;
    layers.resize(200, 100);
    int shown = 0;
    layers.onGhostShown = [&] { ++shown; };
    QImage ghost(20, 10, QImage::Format_ARGB32_Premultiplied);
    ghost.fill(Qt::red);

    layers.setLook({0.5, Qt::black, std::nullopt, 0});
    EXPECT_TRUE(layers.isVisibleTo(nullptr) || !layers.isHidden());
    EXPECT_EQ(shown, 0);
    layers.setLook({0, Qt::black, ghost, 1});
    EXPECT_EQ(shown, 1);
    layers.setLook({0, Qt::black, ghost, 0.4});  // still on screen: not again
    EXPECT_EQ(shown, 1);
    layers.setLook({});
    EXPECT_TRUE(layers.isHidden());
    layers.setLook({0, Qt::black, ghost, 1});
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(layers.testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace tavik
