// The priority queue tabs, the quick filter chips and the empty state of a
// queue, alone and wired to a live inbox over a real workspace store.
#include "ui/messaging/inbox_priority_tabs.h"
#include "support/inbox_fixture.h"
#include "support/inbox_model_fixture.h"
#include "support/qt/shots.h"

#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

namespace tavik::test {
namespace {

// Posted work and layout requests, a few rounds, as the event loop would.
void pumpEvents() {
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents(), MainThread::drain();
}

std::vector<std::string> shownTitles(const InboxPriorityTabs& tabs) {
    std::vector<std::string> out;
    for (InboxPriorityTab* tab : tabs.shownTabs()) out.push_back(tab->title().toStdString());
    return out;
}

QAccessible::State axState(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->state(); }
QString axText(QWidget* w, QAccessible::Text t) { return QAccessible::queryAccessibleInterface(w)->text(t); }

// The locale's grouping shows in the tabs; restored after each test.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : before_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(before_); }

private:
    QLocale before_;
};

// A column of the list's width holding `w`, laid out at that width.
struct Column {
    QWidget box;
    explicit Column(QWidget* w, int width) {
        box.setFixedWidth(width);
        auto* layout = new QVBoxLayout(&box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(w);
        layout->addStretch(1);
        box.resize(width, 400);
        box.show();
        pumpEvents();
    }
};

std::set<int> rowTops(const std::vector<QWidget*>& widgets) {
    std::set<int> tops;
    for (QWidget* w : widgets) tops.insert(w->y());
    return tops;
}

TEST(InboxPriorityTabsView, TabsOfferTheQueuesThatCountOrAreChosen) {
    using Q = InboxPriorityQueue;
    struct Case {
        const char* what;
        Q selected;
        std::map<Q, std::int64_t> counts;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {"nothing anywhere",
         Q::all,
         {{Q::all, 0}, {Q::followUps, 0}, {Q::reply, 0}},
         {"All priority", "Follow-ups due", "Needs reply"}},
        {"an empty quiet queue chosen", Q::quiet, {}, {"All priority", "Follow-ups due", "Needs reply", "Gone quiet"}},
        {"windows closing, one missing queue",
         Q::reply,
         {{Q::all, 9}, {Q::expiring, 1}, {Q::closing, 4}},
         {"All priority", "Follow-ups due", "Expiring soon", "Closing soon", "Needs reply"}},
    };
    InboxPriorityTabs tabs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tabs.set(c.selected, c.counts);
        EXPECT_EQ(shownTitles(tabs), c.titles);
        for (InboxPriorityTab* tab : tabs.shownTabs()) {
            const auto found = c.counts.find(tab->queue());
            EXPECT_EQ(tab->count(), found == c.counts.end() ? 0 : found->second);
            EXPECT_EQ(tab->selected(), tab->queue() == c.selected);
            EXPECT_EQ(bool(axState(tab).selected), tab->queue() == c.selected);
        }
    }
    // Choosing another queue takes the empty "Gone quiet" away again.
    tabs.set(Q::quiet, {});
    EXPECT_EQ(tabs.shownTabs().back()->title(), "Gone quiet");
    EXPECT_TRUE(tabs.shownTabs().back()->selected());
    EXPECT_EQ(tabs.shownTabs().back()->count(), 0);
    tabs.set(Q::all, {});
    EXPECT_EQ(shownTitles(tabs), (std::vector<std::string>{"All priority", "Follow-ups due", "Needs reply"}));
}

TEST(InboxPriorityTabsView, CountsTakeTheLocalesGroupingAndReadAsPlainDigits) {
    InboxPriorityTabs tabs;
    {
        LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
        tabs.set(InboxPriorityQueue::all, {{InboxPriorityQueue::all, 1234}, {InboxPriorityQueue::reply, 7}});
        InboxPriorityTab* all = tabs.tab(InboxPriorityQueue::all);
        EXPECT_EQ(all->countText(), "1,234");
        EXPECT_EQ(axText(all, QAccessible::Name), "All priority, 1234 conversations");
        EXPECT_EQ(axText(tabs.tab(InboxPriorityQueue::reply), QAccessible::Name), "Needs reply, 7 conversations");
        EXPECT_EQ(all->toolTip(),
                  "All priority conversations, most urgent first. A conversation appears only once here.");
        EXPECT_EQ(tabs.tab(InboxPriorityQueue::reply)->toolTip(), "People waiting for your reply.");
        EXPECT_EQ(tabs.accessibleName(), "Priority queues");
        Column column(&tabs, 360);
        saveShot(&column.box, "inbox-priority-tabs");
        saveShot(&column.box, "inbox-priority-tabs", 2.0);
        tabs.setParent(nullptr);
    }
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    tabs.set(InboxPriorityQueue::all, {{InboxPriorityQueue::all, 1234}});
    EXPECT_EQ(tabs.tab(InboxPriorityQueue::all)->countText(), "1.234");
    EXPECT_EQ(axText(tabs.tab(InboxPriorityQueue::all), QAccessible::Name), "All priority, 1234 conversations");
}

TEST(InboxPriorityTabsView, TabsAndChipsWrapInANarrowColumn) {
    auto* tabs = new InboxPriorityTabs;
    tabs->set(InboxPriorityQueue::all, {{InboxPriorityQueue::all, 1234}, {InboxPriorityQueue::followUps, 56}});
    const auto shown = tabs->shownTabs();
    const std::vector<QWidget*> tabWidgets(shown.begin(), shown.end());
    Column wide(tabs, 420);
    EXPECT_EQ(rowTops(tabWidgets).size(), 1u);
    const int oneRow = tabs->height();

    wide.box.setFixedWidth(280);
    wide.box.resize(280, 400);
    pumpEvents();
    const auto tops = rowTops(tabWidgets);
    ASSERT_EQ(tops.size(), 2u);
    // The second row sits one tab and the spacing below the first.
    EXPECT_EQ(*tops.rbegin() - *tops.begin(), int(InboxPriorityTab::kHeight + InboxPriorityTabs::kSpacing));
    EXPECT_EQ(tabs->height(), oneRow + int(InboxPriorityTab::kHeight + InboxPriorityTabs::kSpacing));
    EXPECT_EQ(tabs->height(), tabs->heightForWidth(280));
    for (QWidget* tab : tabWidgets) EXPECT_LE(tab->mapTo(tabs, tab->rect().bottomRight()).x(), 280 - 12);
    saveShot(&wide.box, "inbox-priority-tabs-narrow");
    saveShot(&wide.box, "inbox-priority-tabs-narrow", 2.0);

    auto* chips = new InboxPriorityQuickFilters;
    const std::vector<QWidget*> chipWidgets{chips->assignedToMe(), chips->openReplyWindow()};
    Column roomy(chips, 280);
    EXPECT_EQ(rowTops(chipWidgets).size(), 1u);
    const int chipRow = chips->height();
    roomy.box.setFixedWidth(200);
    roomy.box.resize(200, 400);
    pumpEvents();
    ASSERT_EQ(rowTops(chipWidgets).size(), 2u);
    EXPECT_EQ(chips->height(), chipRow + chips->assignedToMe()->height() + int(InboxPriorityQuickFilters::kSpacing));
}

TEST(InboxPriorityTabsView, EmptyStateNamesTheQueue) {
    InboxPriorityEmptyState empty(InboxPriorityQueue::all);
    EXPECT_EQ(empty.title(), "You're all caught up");
    const std::vector<std::pair<InboxPriorityQueue, QString>> titles = {
        {InboxPriorityQueue::followUps, "No follow-ups due today"},
        {InboxPriorityQueue::expiring, "No windows expiring soon"},
        {InboxPriorityQueue::closing, "No windows closing soon"},
        {InboxPriorityQueue::reply, "No replies waiting"},
        {InboxPriorityQueue::quiet, "No conversations have gone quiet"},
    };
    for (const auto& [queue, title] : titles) {
        empty.setQueue(queue);
        EXPECT_EQ(empty.title(), title);
    }
    empty.setQueue(InboxPriorityQueue::all);
    empty.resize(320, 360);
    saveShot(&empty, "inbox-priority-empty");
    saveShot(&empty, "inbox-priority-empty", 2.0);
}

// Wired as the toolbar wires them: taps write the live model, and the views
// show only what the model's rebuilt rows hand back.
class InboxPriorityWiringTest : public InboxModelTest {
protected:
    void SetUp() override {
        InboxModelTest::SetUp();
        ASSERT_TRUE((InboxFixture{.conversations = 30, .now = kStart}.write(*db)));
        team->load();
        open();
        model->setSegment(OSSegment::priority);
        settleAll();
    }
    void settleAll() {
        settle();
        pumpEvents();
    }
};

TEST_F(InboxPriorityWiringTest, TabsFollowTheBuiltRowsNotTheClick) {
    InboxPriorityTabs tabs;
    std::vector<InboxPriorityQueue> asked;
    tabs.select = [&](InboxPriorityQueue q) {
        asked.push_back(q);
        model->setPriorityQueue(q);
    };
    const auto follow = [&] { tabs.set(model->rowsPriorityQueue(), model->priorityCounts()); };
    follow();
    EXPECT_TRUE(tabs.tab(InboxPriorityQueue::all)->selected());
    EXPECT_EQ(tabs.tab(InboxPriorityQueue::all)->count(), model->priorityCounts().at(InboxPriorityQueue::all));

    tabs.tab(InboxPriorityQueue::reply)->click();
    // Nothing moves at the click: the strip waits for the rebuilt rows.
    EXPECT_TRUE(tabs.tab(InboxPriorityQueue::all)->selected());
    EXPECT_FALSE(tabs.tab(InboxPriorityQueue::reply)->selected());
    settleAll();
    follow();
    EXPECT_TRUE(tabs.tab(InboxPriorityQueue::reply)->selected());
    EXPECT_EQ(model->rowsPriorityQueue(), InboxPriorityQueue::reply);

    // The chosen tab again asks again.
    tabs.tab(InboxPriorityQueue::reply)->click();
    EXPECT_EQ(asked, (std::vector<InboxPriorityQueue>{InboxPriorityQueue::reply, InboxPriorityQueue::reply}));
}

TEST_F(InboxPriorityWiringTest, QuickFiltersWriteTheWholeFilter) {
    InboxPriorityQuickFilters chips;
    std::string actor;
    chips.write = [&](InboxFilter f) { model->setFilter(std::move(f)); };
    const auto follow = [&] {
        settleAll();
        chips.set(model->filter(), actor);
    };
    // No member id yet: "Assigned to me" is disabled and drawn dimmed.
    follow();
    EXPECT_FALSE(chips.assignedToMe()->isEnabled());
    EXPECT_LT(chips.assignedToMe()->labelOpacity(), 1.0);
    chips.assignedToMe()->click();
    follow();
    EXPECT_FALSE(model->filter().assignee.has_value());

    // Someone else assigned: not this chip's; a tap takes the filter over
    // and keeps the rest of it.
    actor = Actor::me();
    InboxFilter other;
    other.assignee = "team_2";
    other.stages = {"new_lead"};
    model->setFilter(other);
    follow();
    EXPECT_TRUE(chips.assignedToMe()->isEnabled());
    EXPECT_DOUBLE_EQ(chips.assignedToMe()->labelOpacity(), 1.0);
    EXPECT_FALSE(chips.assignedToMe()->selected());
    chips.assignedToMe()->click();
    follow();
    EXPECT_EQ(model->filter().assignee, actor);
    EXPECT_EQ(model->filter().stages, (std::set<std::string>{"new_lead"}));
    EXPECT_TRUE(chips.assignedToMe()->selected());
    EXPECT_TRUE(axState(chips.assignedToMe()).selected);
    EXPECT_EQ(axText(chips.assignedToMe(), QAccessible::Value), "On");
    chips.assignedToMe()->click();
    follow();
    EXPECT_FALSE(model->filter().assignee.has_value());
    EXPECT_EQ(axText(chips.assignedToMe(), QAccessible::Value), "Off");

    EXPECT_EQ(chips.openReplyWindow()->toolTip(), "Only show conversations whose standard reply window is still open.");
    chips.openReplyWindow()->click();
    follow();
    EXPECT_TRUE(model->filter().openWindowOnly);
    EXPECT_EQ(axText(chips.openReplyWindow(), QAccessible::Value), "On");
    Column column(&chips, 320);
    saveShot(&column.box, "inbox-priority-quick-filters");
    saveShot(&column.box, "inbox-priority-quick-filters", 2.0);
    chips.setParent(nullptr);
    chips.openReplyWindow()->click();
    follow();
    EXPECT_FALSE(model->filter().openWindowOnly);
    EXPECT_FALSE(chips.openReplyWindow()->selected());
}

}  // namespace
}  // namespace tavik::test
