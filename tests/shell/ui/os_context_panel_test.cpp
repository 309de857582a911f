// The lead panel over a live inbox model on a real workspace store, drawn
// through an open room gate: the head for named and unnamed leads, the
// team tab's unread dot and read marking (never while the room is parked),
// the deferred switch between tab bodies, the handle line's hand-over, and
// the picture of the head and tabs.
#include "ui/shell/os_context_panel.h"

#include "core/messaging/inbox_model.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/window_clock.h"
#include "core/shell/lead_pane_services.h"
#include "core/shell/panel_tabs.h"
#include "core/shell/room_gate.h"
#include "core/shell/scroll_activity.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "support/temp_home.h"
#include "ui/design/bench_spinner.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os_button.h"
#include "ui/design/placeholder.h"
#include "ui/design/text_block.h"
#include "ui/leads/tag_strip.h"
#include "ui/shell/lead_pane_views.h"
#include "ui/shell/os_tabs.h"
#include "ui/shell/panel_lines.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavik::test {
namespace {

constexpr double kPanelNow = 1'800'000'000.0;

void pumpPanel() {
    for (int i = 0; i < 3; ++i) {
        MainThread::drain();
        QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

ThreadRowRef leadRow(const std::string& id, const std::string& name, const std::string& handle,
                     std::optional<double> window = std::nullopt) {
    auto r = std::make_shared<ThreadRowModel>();
    r->id = id;
    r->threadId = "t_" + id;
    r->displayName = name;
    r->handle = handle;
    r->avatarSeed = name;
    r->stage = "new_lead";
    r->stageLabel = "New lead";
    r->windowExpiresAt = window;
    return r;
}

class OSContextPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::drain();
        Actor::resetForTesting();
        db = std::make_unique<TavikDB>(home.path() / "db");
        ASSERT_TRUE(db->open());
        team = std::make_unique<TeamStore>(*db, clock);
        model = std::make_unique<InboxModel>(InboxModel::Env{*db, clock, *team, nullptr, nullptr});
        changes = model->observe([this] { notices.notify(); });
        gate = RoomGate::make(notices, true);
        WindowClock::shared().useClock(&clock);
        installServices();
        // Tab bodies name their tab and key, and are counted.
        LeadPaneViews views;
        views.tab = [this](PanelTab tab, const ThreadRowModel& lead, std::int64_t revision, QWidget* parent) {
            ++bodiesBuilt;
            return new QLabel(QString::fromUtf8(panelTabTitle(tab).data()) + " " + QString::fromStdString(lead.id) +
                                  " " + QString::number(revision),
                              parent);
        };
        LeadPaneViews::install(views);
    }
    void TearDown() override {
        host.reset();
        pumpPanel();
        AddHandleLine::useHandOverForTesting(nullptr);
        LeadPaneViews::resetForTesting();
        LeadPaneServices::resetForTesting();
        LeadServices::install({});
        WindowClock::shared().useClock(nullptr);
        gate.reset();
        changes = {};
        model.reset();
        MainThread::drain();
        team.reset();
        db.reset();
        Actor::resetForTesting();
    }

    void installServices() {
        LeadPaneServices s;
        s.unread = [this](const std::string& member, const std::string& channel) -> std::int64_t {
            asked.push_back(member + "@" + channel);
            return channel == "lead:p1" ? unread : 0;
        };
        s.markRead = [this](const std::string& channel, const std::string& member) {
            marked.push_back(channel + "/" + member);
            unread = 0;
        };
        LeadPaneServices::install(s);
    }

    // A room host (released or parked) holding the panel, on screen.
    OSContextPanel& show(ThreadRowRef lead, std::optional<bool> released = true, QSize size = {380, 640}) {
        host = std::make_unique<QWidget>();
        DesignEnvironment::setRoomReleased(host.get(), released);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new OSContextPanel(std::move(lead), *model, gate, {&scheduler, &activity}, host.get());
        layout->addWidget(panel);
        host->resize(size);
        host->show();
        settle();
        return *panel;
    }
    // One turn of the main queue and the scheduler's work due now.
    void settle() {
        pumpPanel();
        scheduler.advance(0);
        pumpPanel();
    }
    // Time for the scheduler and the activity clock together.
    void pass(double seconds) {
        for (int i = 0; i < int(seconds * 10 + 0.5); ++i) {
            clock.advance(0.1);
            scheduler.advance(0.1);
        }
        pumpPanel();
    }
    bool shown(PanelTab tab) const {
        QWidget* child = panel->tabChild(tab);
        return child && !child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->graphicsEffect() &&
               !child->graphicsEffect()->isEnabled();
    }
    QString nameShown() const {
        auto* name = panel->head()->content()->findChild<PanelLineText*>(QStringLiteral("leadName"));
        return name ? name->text() : QString();
    }

    TempHome home;
    ManualClock clock{kPanelNow};
    ManualDelayScheduler scheduler;
    ScrollActivity activity{clock};
    std::unique_ptr<TavikDB> db;
    std::unique_ptr<TeamStore> team;
    std::unique_ptr<InboxModel> model;
    Subscribers<> notices;
    Subscription changes;
    std::shared_ptr<RoomGate> gate;
    std::unique_ptr<QWidget> host;
    OSContextPanel* panel = nullptr;

    std::int64_t unread = 0;
    std::vector<std::string> asked;
    std::vector<std::string> marked;
    int bodiesBuilt = 0;
};

TEST_F(OSContextPanelTest, WithoutALeadOnlyThePlaceholderShows) {
    OSContextPanel& p = show(nullptr);
    ASSERT_TRUE(p.placeholder()->isVisible());
    EXPECT_EQ(p.placeholder()->titleView()->text(), "Nobody selected");
    EXPECT_EQ(p.placeholder()->noteView()->text(), "Pick a lead to see their whole story.");
    EXPECT_FALSE(p.tabStrip()->isVisible());
    pass(3.0);
    EXPECT_EQ(bodiesBuilt, 0);
}

TEST_F(OSContextPanelTest, UnreadTeamUpdatesShowADotAndSayItAloud) {
    unread = 2;
    OSContextPanel& p = show(leadRow("p1", "Maya Lind", "@maya"));
    EXPECT_EQ(p.tabStrip()->unread(PanelTab::notes), 2);
    EXPECT_EQ(p.tabStrip()->button(PanelTab::notes)->accessibleName(), "Team, unread updates");
    EXPECT_EQ(p.tabStrip()->button(PanelTab::calls)->accessibleName(), "Calls");
    EXPECT_NE(std::find(asked.begin(), asked.end(), Actor::me() + "@lead:p1"), asked.end());

    // Nothing unread after the next redraw through the gate: no dot, the plain title.
    unread = 0;
    gate->objectWillChange().notify();
    pumpPanel();
    EXPECT_EQ(p.tabStrip()->unread(PanelTab::notes), 0);
    EXPECT_EQ(p.tabStrip()->button(PanelTab::notes)->accessibleName(), "Team");
}

TEST_F(OSContextPanelTest, TheTeamTabMarksReadOnlyWhileItsRoomIsReleased) {
    unread = 2;
    model->panelTab = "Team";
    OSContextPanel& p = show(leadRow("p1", "Maya Lind", "@maya"), false);
    pass(3.0);  // every tab built, the team tab visible
    ASSERT_TRUE(shown(PanelTab::notes));
    EXPECT_EQ(p.tabs().built().size(), 4u);
    EXPECT_TRUE(marked.empty());

    // Released: read once, for the signed-in member.
    DesignEnvironment::setRoomReleased(host.get(), true);
    pumpPanel();
    EXPECT_EQ(marked, std::vector<std::string>{"lead:p1/" + Actor::me()});
    // Released again with nothing unread: nothing to mark.
    DesignEnvironment::setRoomReleased(host.get(), false);
    DesignEnvironment::setRoomReleased(host.get(), true);
    pumpPanel();
    EXPECT_EQ(marked.size(), 1u);
}

TEST_F(OSContextPanelTest, ANewTabShowsOnlyOnceReleasedAndTheOldOneStaysAlive) {
    OSContextPanel& p = show(leadRow("p1", "Maya Lind", "@maya"));
    ASSERT_TRUE(shown(PanelTab::profile));
    EXPECT_EQ(bodiesBuilt, 1);
    QWidget* profile = p.tabBody(PanelTab::profile);

    QTest::mouseClick(p.tabStrip()->button(PanelTab::calls), Qt::LeftButton);
    EXPECT_EQ(model->panelTab.get(), "Calls");
    EXPECT_EQ(p.tabStrip()->active(), PanelTab::calls);
    // The Calls body exists, hidden, until a later turn releases it.
    ASSERT_NE(p.tabChild(PanelTab::calls), nullptr);
    EXPECT_TRUE(shown(PanelTab::profile));
    EXPECT_FALSE(shown(PanelTab::calls));
    settle();
    EXPECT_TRUE(shown(PanelTab::calls));
    EXPECT_FALSE(shown(PanelTab::profile));
    EXPECT_EQ(p.tabBody(PanelTab::profile), profile);  // kept, not rebuilt
    EXPECT_FALSE(DesignEnvironment::roomReleased(p.tabBody(PanelTab::profile)).value_or(true));
    EXPECT_TRUE(DesignEnvironment::roomReleased(p.tabBody(PanelTab::calls)).value_or(false));

    // The warm pass adds Timeline, then finds Calls already there.
    pass(1.6);
    EXPECT_EQ(p.tabs().built(), (std::vector<PanelTab>{PanelTab::profile, PanelTab::timeline}));
    pass(1.5);
    EXPECT_EQ(p.tabs().built().size(), 4u);
    EXPECT_EQ(bodiesBuilt, 4);
}

TEST_F(OSContextPanelTest, AnotherLeadRekeysTheVisibleTabAtOnceAndTheRestLater) {
    OSContextPanel& p = show(leadRow("p1", "Maya Lind", "@maya"));
    pass(3.0);
    ASSERT_EQ(bodiesBuilt, 4);
    p.setThread(leadRow("p2", "Jon Berg", "@jon"));
    pumpPanel();
    EXPECT_EQ(bodiesBuilt, 5);
    EXPECT_EQ(nameShown(), "Jon Berg");
    EXPECT_EQ(p.head()->id(), "p2");
    // The new head slides in over the old one, which then goes.
    EXPECT_NE(p.head()->leaving(), nullptr);
    EXPECT_TRUE(p.head()->animating());
    advanceAnimations(1000);
    pumpPanel();
    EXPECT_EQ(p.head()->leaving(), nullptr);
    pass(1.6);
    EXPECT_EQ(bodiesBuilt, 6);
    // Under reduce motion another lead's head simply replaces the old one.
    OSMotion::setReduce(true);
    p.setThread(leadRow("p3", "Ana Ruiz", "@ana"));
    pumpPanel();
    OSMotion::setReduce(false);
    EXPECT_EQ(p.head()->leaving(), nullptr);
    EXPECT_FALSE(p.head()->animating());
    p.setThread(leadRow("p2", "Jon Berg", "@jon"));
    pumpPanel();
    // An equal row changes nothing.
    const int redraws = p.redraws();
    p.setThread(leadRow("p2", "Jon Berg", "@jon"));
    EXPECT_EQ(p.redraws(), redraws);
}

TEST_F(OSContextPanelTest, TheHeadNamesTheLeadAndItsHandleOrAsksForIt) {
    OSContextPanel& p = show(leadRow("p1", "Maya Lind", "@@maya@", kPanelNow + 3599));
    EXPECT_EQ(nameShown(), "Maya Lind");
    auto* handle = p.head()->content()->findChild<PanelLineText*>(QStringLiteral("leadHandle"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->text(), "@maya");
    EXPECT_EQ(p.addHandleLine(), nullptr);
    ASSERT_NE(p.windowLine(), nullptr);
    EXPECT_EQ(p.windowLine()->line().text, "59 minutes left to reply");

    // A name that is not only digits and no handle: neither line.
    p.setThread(leadRow("p1", "Maya Lind", ""));
    pumpPanel();
    EXPECT_EQ(p.head()->content()->findChild<PanelLineText*>(QStringLiteral("leadHandle")), nullptr);
    EXPECT_EQ(p.addHandleLine(), nullptr);
    EXPECT_EQ(p.windowLine(), nullptr);

    // A raw numeric id: the fallback name and the line asking for the handle,
    // disabled for whoever may not reply.
    LeadServices ls;
    ls.canReply = [](const std::string&) { return false; };
    LeadServices::install(ls);
    p.setThread(leadRow("p1", "17841400000000", ""));
    pumpPanel();
    EXPECT_EQ(nameShown(), "Instagram contact");
    ASSERT_NE(p.addHandleLine(), nullptr);
    EXPECT_FALSE(p.addHandleLine()->isEnabled());
    EXPECT_FALSE(p.tagStrip()->isEnabled());
}

TEST_F(OSContextPanelTest, TheHandleLineHandsOverOffTheMainThreadAndWaitsForIt) {
    std::mutex m;
    std::vector<std::pair<std::string, std::string>> handed;
    std::atomic<bool> mainThread{false};
    const auto gui = std::this_thread::get_id();
    AddHandleLine::useHandOverForTesting([&](const std::string& person, const std::string& handle) {
        std::lock_guard lock(m);
        handed.emplace_back(person, handle);
        mainThread = std::this_thread::get_id() == gui;
    });
    OSContextPanel& p = show(leadRow("p9", "17841400000009", ""));
    AddHandleLine* line = p.addHandleLine();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->isEnabled());

    line->field()->setText("   ");
    line->submit();
    EXPECT_FALSE(line->asking());

    line->field()->setText("@maya.lind ");
    QTest::keyClick(line->field(), Qt::Key_Return);
    EXPECT_TRUE(line->asking());
    EXPECT_TRUE(line->spinner()->isVisible());
    EXPECT_FALSE(line->field()->isEnabled());
    line->submit();  // a second submit cannot start while asking

    // Back on the main thread only when the hand-over has returned.
    ASSERT_TRUE(MainThread::waitForWork(std::chrono::seconds(30)));
    MainThread::drain();
    EXPECT_FALSE(line->asking());
    EXPECT_FALSE(line->spinner()->isVisible());
    EXPECT_EQ(line->field()->text(), "@maya.lind ");  // the typed text stays
    std::lock_guard lock(m);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], std::make_pair(std::string("p9"), std::string("@maya.lind ")));
    EXPECT_FALSE(mainThread);
}

TEST_F(OSContextPanelTest, PictureOfTheHeadAndTabs) {
    unread = 2;
    auto lead = std::const_pointer_cast<ThreadRowModel>(leadRow("p1", "Maya Lind", "@maya", kPanelNow + 5 * 3600));
    lead->verified = true;
    show(lead, true, {380, 420});
    advanceAnimations(800);
    const QImage shot = saveShot(host.get(), QStringLiteral("inbox-panel-head-tabs"));
    saveShot(host.get(), QStringLiteral("inbox-panel-head-tabs"), 2.0);
    EXPECT_FALSE(shot.isNull());
}

}  // namespace
}  // namespace tavik::test
