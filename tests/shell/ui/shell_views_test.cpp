#include "core/account/onboard_window.h"
#include "core/gateway/account_credential.h"
#include "core/shell/shell_model.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "support/qt/shots.h"
#include "ui/account/about_tavik_settings.h"
#include "ui/design/placeholder.h"
#include "ui/leads/assignment_settings.h"
#include "ui/shell/boot_veil.h"
#include "ui/shell/command_palette_view.h"
#include "ui/shell/launch_scene.h"
#include "ui/shell/os_resident_layout.h"
#include "ui/shell/os_room.h"
#include "ui/shell/passthrough_host.h"
#include "ui/shell/settings_panel.h"
#include "ui/shell/shell_overlay.h"
#include "ui/shell/tavik_window.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace tavik;

namespace {

// A workspace with an overlay above it, as the window stacks them.
struct Stack {
    QWidget container;
    QWidget* room;
    PassthroughHostingView* overlay;
    bool worldUp = false;
    bool roomHasView = true;

    Stack() : room(new QWidget(&container)), overlay(new PassthroughHostingView(&container)) {
        container.resize(400, 300);
        room->setGeometry(0, 0, 400, 300);
        overlay->setGeometry(0, 0, 400, 300);
        overlay->worldIsUp = [this] { return worldUp; };
        overlay->claimsPoint = [](QPoint q) { return QRect(300, 0, 100, 40).contains(q); };
        overlay->claimedRegion = [] { return QRegion(300, 0, 100, 40); };
        overlay->defersTo = [this](QPoint) { return roomHasView; };
    }
};

}  // namespace

TEST(PassthroughHostingViewTest, ClicksPassUnlessChromeOrAWorldTakesThem) {
    Stack s;
    auto* button = new QPushButton("Go", s.overlay);
    button->setGeometry(10, 10, 80, 30);
    auto* panel = new QWidget(s.overlay);  // a container: only its leaves count
    panel->setGeometry(100, 100, 200, 100);
    auto* leaf = new QWidget(panel);
    leaf->setGeometry(10, 10, 50, 50);
    auto* ghost = new QWidget(s.overlay);
    ghost->setGeometry(0, 250, 100, 50);
    auto* effect = new QGraphicsOpacityEffect(ghost);
    effect->setOpacity(0.005);
    ghost->setGraphicsEffect(effect);
    auto* hidden = new QPushButton("Hidden", s.overlay);
    hidden->setGeometry(200, 250, 80, 30);
    hidden->hide();
    // A frame stands in for chrome of a deferring class.
    PassthroughHostingView::deferringClassNames().insert("QFrame");
    auto* proxy = new QFrame(s.overlay);
    proxy->setGeometry(0, 60, 60, 30);
    s.container.show();

    struct Case {
        const char* name;
        QPoint at;
        bool worldUp;
        bool roomHasView;
        QWidget* expected;
    };
    const Case cases[] = {
        {"empty overlay passes through", {250, 20}, false, true, nullptr},
        {"a control keeps its click", {20, 20}, false, true, button},
        {"a leaf inside a container keeps it", {115, 115}, false, true, leaf},
        {"a container's empty part passes through", {250, 180}, false, true, nullptr},
        {"nearly transparent chrome never captures", {10, 260}, false, true, nullptr},
        {"hidden chrome never captures", {210, 260}, false, true, nullptr},
        {"claimed rectangle is the overlay's", {350, 20}, false, true, s.overlay},
        {"a world takes the empty background", {250, 20}, true, true, s.overlay},
        {"a deferring proxy yields to the workspace", {10, 70}, false, true, nullptr},
        {"a deferring proxy keeps it over nothing", {10, 70}, false, false, proxy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.worldUp = c.worldUp;
        s.roomHasView = c.roomHasView;
        QWidget* got = s.overlay->hitTest(c.at);
        EXPECT_EQ(got, c.expected) << (got ? got->metaObject()->className() : "none");
        // The mask Qt uses for picking agrees with the hit test.
        EXPECT_EQ(s.overlay->keptRegion().contains(c.at), c.expected != nullptr);
    }
    PassthroughHostingView::deferringClassNames().remove("QFrame");
}

TEST(TavikWindowTest, PlacementKeepsVisibleFramesAndSizesNewOnes) {
    const QRect screen(0, 0, 1280, 800);
    EXPECT_EQ(TavikWindow::placement(std::nullopt, screen).size(), QSize(1220, 740));
    EXPECT_EQ(TavikWindow::placement(std::nullopt, QRect(0, 0, 3000, 2000)).size(), QSize(1760, 1100));
    EXPECT_EQ(TavikWindow::placement(std::nullopt, QRect(0, 0, 1000, 600)).size(), QSize(1100, 700));
    EXPECT_EQ(TavikWindow::placement(std::nullopt, screen).center(), screen.center());
    const QRect overlapping(900, 500, 1200, 800);
    EXPECT_EQ(TavikWindow::placement(overlapping, screen), overlapping);
    const QRect outside(5000, 5000, 1200, 760);
    const QRect moved = TavikWindow::placement(outside, screen);
    EXPECT_EQ(moved.size(), outside.size());
    EXPECT_EQ(moved.center(), screen.center());
    EXPECT_EQ(TavikWindow::placement(std::nullopt, std::nullopt).size(), TavikWindow::kDefault);
}

TEST(ShellOverlayTest, VeilSwallowsClicksUntilItLiftsAndPaletteRunsAnEntry) {
    ShellModel model("team");
    ManualDelayScheduler clock;
    Observed<bool> ready{false};
    Observed<bool> veilVisible{true};
    OnboardWindow onboarding;
    QWidget container;
    container.resize(900, 600);
    OSRoom::Options roomOptions;
    roomOptions.usageNotice = false;
    auto* room = new OSRoom(model, clock, roomOptions, &container);
    room->setGeometry(container.rect());
    auto* overlay = new ShellOverlay(
        model, veilVisible,
        [&](QWidget* parent) {
            BootVeilModel::Inputs in;
            in.selection = model.osSection.get();
            return new BootVeil(
                clock, in, ready, [&] { veilVisible.set(false); }, parent);
        },
        onboarding, &container);
    overlay->setGeometry(container.rect());
    container.show();
    overlay->updateMask();
    ASSERT_NE(overlay->veil(), nullptr);
    EXPECT_EQ(overlay->hitTest({450, 300}), overlay->veil());

    clock.advance(0.2);  // a slow launch shows the loading mark
    auto* veil = static_cast<BootVeil*>(overlay->veil());
    ASSERT_NE(veil->scene(), nullptr);
    EXPECT_TRUE(veil->scene()->showsIndicator());
    test::saveShot(&container, "shell-launch-veil");

    ready.set(true);
    clock.advance(0.1);
    EXPECT_FALSE(veilVisible.get());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    overlay->updateMask();
    EXPECT_EQ(overlay->veil(), nullptr);
    EXPECT_EQ(overlay->hitTest({450, 300}), nullptr);
    ASSERT_NE(room->slot(OSWorld::team), nullptr);
    EXPECT_TRUE(room->slot(OSWorld::team)->isVisible());
    EXPECT_EQ(room->slot(OSWorld::team)->content()->findChild<Placeholder*>()->accessibleDescription(), "team");
    test::saveShot(&container, "shell-empty-room-team");

    std::vector<std::string> ran;
    model.onPaletteSearch = [](const std::string& q) {
        std::vector<PaletteResult> all{{.id = "action:room:inbox", .title = "Inbox", .sub = "your conversations"},
                                       {.id = "action:room:team", .title = "Team", .sub = "setters and closers"}};
        if (q.empty()) return all;
        return std::vector<PaletteResult>{all[1]};
    };
    model.onPaletteRun = [&](const PaletteResult& r) { ran.push_back(r.id); };
    model.paletteOpen.set(true);
    EXPECT_EQ(overlay->palette()->list()->count(), 2);
    test::saveShot(&container, "shell-command-palette");
    overlay->palette()->query()->setText("tea");
    EXPECT_EQ(overlay->palette()->list()->count(), 1);
    emit overlay->palette()->query()->returnPressed();
    EXPECT_EQ(ran, std::vector<std::string>{"action:room:team"});
    EXPECT_FALSE(model.paletteOpen.get());
}

namespace {

// An overlay on the inbox after the launch, over an empty window.
struct LaunchedOverlay {
    ShellModel model{"inbox"};
    Observed<bool> veilVisible{false};
    OnboardWindow onboarding;
    QWidget container;
    ShellOverlay* overlay;

    explicit LaunchedOverlay(QSize size)
        : overlay(new ShellOverlay(
              model, veilVisible, [](QWidget*) { return nullptr; }, onboarding, &container)) {
        container.resize(size);
        overlay->setGeometry(container.rect());
        container.show();
    }
};

}  // namespace

TEST(ShellOverlayTest, OnboardingSheetCoversTheWorkspaceAndSignOutReturnsToIt) {
    LaunchedOverlay launched(QSize(900, 600));
    ShellModel& model = launched.model;
    OnboardWindow& onboarding = launched.onboarding;
    QWidget& container = launched.container;
    ShellOverlay* overlay = launched.overlay;
    int finished = 0;
    onboarding.show([&] { ++finished; });
    MainThread::drain();
    ASSERT_NE(overlay->onboardingSheet(), nullptr);
    EXPECT_EQ(overlay->hitTest({450, 300}), overlay->onboardingSheet());
    test::saveShot(&container, "shell-onboarding-sheet");
    overlay->onboardingSheet()->findChild<QPushButton*>()->click();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(onboarding.showing.get());
    EXPECT_EQ(overlay->onboardingSheet(), nullptr);

    model.setSettingsOpen(true);
    MainThread::drain();
    ASSERT_TRUE(model.settingsOpen.get());
    NotificationCenter::defaultCenter().post("tavik.account.changed");
    EXPECT_FALSE(model.settingsOpen.get());
    EXPECT_FALSE(model.settingsMounted.get());
}

TEST(ShellOverlayTest, SettingsPanelListsTheOfferedSectionsAndShowsAboutOrAnHonestPage) {
    LaunchedOverlay launched(QSize(1100, 700));
    ShellModel& model = launched.model;
    QWidget& container = launched.container;
    ShellOverlay* overlay = launched.overlay;
    model.onCloseSettings = [&] { model.setSettingsOpen(false); };
    model.setSettingsOpen(true);
    MainThread::drain();
    SettingsPanel* panel = overlay->settings();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->sections()->count(), int(SettingsSection::forActor().size()));
    EXPECT_NE(overlay->hitTest({600, 350}), nullptr);
    EXPECT_EQ(panel->page()->accessibleDescription(), "profile");
    test::saveShot(&container, "shell-settings-profile");

    model.settingsSection.set(SettingsSection::about);
    EXPECT_NE(dynamic_cast<AboutTavikSettings*>(panel->page()), nullptr);
    test::saveShot(&container, "shell-settings-about");

    panel->findChild<QPushButton*>("tavik.native.settings.done")->click();
    EXPECT_FALSE(model.settingsOpen.get());
    EXPECT_FALSE(panel->isVisible());
}

TEST(ShellOverlayTest, TheAssignmentPageGoesWithItsSectionWhenTheRoleChanges) {
    LaunchedOverlay launched(QSize(1100, 700));
    ShellModel& model = launched.model;
    model.onCloseSettings = [&] { model.setSettingsOpen(false); };
    model.setSettingsOpen(true);
    MainThread::drain();
    SettingsPanel* panel = launched.overlay->settings();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->assignments(), nullptr) << "with no account the user is the owner";
    model.settingsSection.set(SettingsSection::assignments);
    auto* scroll = qobject_cast<QScrollArea*>(panel->page());
    ASSERT_NE(scroll, nullptr);
    EXPECT_NE(qobject_cast<LeadAssignmentSettings*>(scroll->widget()), nullptr);

    // Signed in as a setter the section is no longer offered: the page and
    // its editor go, and nothing reads the editor afterwards.
    AccountCredential setter;
    setter.token = "tok";
    setter.email = "setter@example.com";
    setter.team = "team-1";
    setter.role = "setter";
    AccountCredential::installSource([setter] { return std::optional<AccountCredential>(setter); });
    panel->refreshSections();
    EXPECT_EQ(panel->assignments(), nullptr);
    EXPECT_EQ(panel->findChild<LeadAssignmentSettings*>(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    AccountCredential::installSource(nullptr);
}
