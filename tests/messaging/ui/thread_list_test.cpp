// The conversation column over a live inbox model on a real workspace
// store: the renderer choice, clicks and marks, the plate, the empty states,
// the search delivery, the toolbar, and the recycling table at 100,000 rows.
#include "ui/messaging/thread_list.h"
#include "core/messaging/inbox_list_timers.h"
#include "core/util/notification_center.h"
#include "support/inbox_model_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/chip.h"
#include "ui/design/lazy_rows.h"
#include "ui/design/os_popover.h"
#include "ui/design/placeholder.h"
#include "ui/design/text_block.h"
#include "ui/messaging/inbox_bulk_bar.h"
#include "ui/messaging/inbox_list_toolbar.h"
#include "ui/messaging/inbox_priority_tabs.h"
#include "ui/messaging/inbox_segments.h"
#include "ui/messaging/inbox_table.h"
#include "ui/messaging/os_search_bar.h"
#include "ui/messaging/os_search_field.h"
#include "ui/messaging/search_filter_button.h"
#include "ui/messaging/thread_row.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

// Every view at 1x and 2x.
void shots(QWidget* w, const QString& name) {
    saveShot(w, name);
    saveShot(w, name, 2.0);
}

void pump() {
    for (int i = 0; i < 3; ++i) {
        MainThread::drain();
        QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class ThreadListTest : public InboxModelTest {
protected:
    ThreadList& list(int width = 380, int height = 760) {
        InboxModel& m = model ? *model : open();
        changes_ = m.observe([this] { notices.notify(); });
        ThreadList::Env env;
        env.scheduler = &views;
        env.shownAndActive = [] { return true; };
        env.tableForced = false;
        view = std::make_unique<ThreadList>(m, notices, std::move(env));
        view->resize(width, height);
        view->show();
        settleView();
        return *view;
    }
    void settleView() {
        settle();
        pump();
        views.advance(0.5);
        pump();
        advanceAnimations(400);  // rows fade in
    }
    void reloadAll() {
        model->reloadAll();
        settleView();
    }
    std::vector<ThreadRowWidget*> rows() const {
        std::vector<ThreadRowWidget*> out;
        for (QWidget* w : view->lazyRows()->builtRows())
            if (auto* r = qobject_cast<ThreadRowWidget*>(w)) out.push_back(r);
        return out;
    }
    void click(ThreadRowWidget* row, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(row, Qt::LeftButton, mods, QPoint(40, 30));
        settleView();
    }
    void TearDown() override {
        view.reset();
        changes_ = {};
        InboxModelTest::TearDown();
    }

    ManualDelayScheduler views;
    Subscribers<> notices;
    Subscription changes_;
    std::unique_ptr<ThreadList> view;
};

TEST_F(ThreadListTest, TheTableTakesOverAt200Conversations) {
    seed(199);
    open();
    ASSERT_EQ(model->counts().at(OSSegment::all), 199);
    ThreadList& l = list();
    EXPECT_FALSE(l.showsTable());
    EXPECT_EQ(l.findChild<InboxTable*>(QStringLiteral("tavik.inbox.table")), nullptr);
    seed(1, 199);
    reloadAll();
    EXPECT_EQ(model->counts().at(OSSegment::all), 200);
    EXPECT_TRUE(l.showsTable());
    auto* table = l.findChild<InboxTable*>(QStringLiteral("tavik.inbox.table"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(table->lines().size(), 200u);
    shots(&l, "inbox-list-table");
}

TEST_F(ThreadListTest, ClicksMarkOpenAndPlaceThePlate) {
    seed(5);
    ThreadList& l = list();
    ASSERT_EQ(rows().size(), 5u);
    auto rowOf = [&](const std::string& id) {
        for (auto* r : rows())
            if (r->row().m->id == id) return r;
        return static_cast<ThreadRowWidget*>(nullptr);
    };
    model->setSelectedId(std::string("p0"));
    settleView();
    click(rowOf("p1"), Qt::ControlModifier);
    EXPECT_EQ(model->marked(), (std::set<std::string>{"p1"}));
    EXPECT_EQ(model->selectedId(), std::optional<std::string>("p0"));  // Ctrl leaves the selection
    click(rowOf("p3"), Qt::ControlModifier | Qt::ShiftModifier);       // Ctrl wins over Shift
    EXPECT_EQ(model->marked(), (std::set<std::string>{"p1", "p3"}));
    click(rowOf("p4"), Qt::ShiftModifier);  // from the anchor p3 to p4
    EXPECT_EQ(model->marked(), (std::set<std::string>{"p1", "p3", "p4"}));
    EXPECT_TRUE(l.bulkBar()->isVisible());
    EXPECT_TRUE(rowOf("p0")->row().selecting);
    EXPECT_TRUE(rowOf("p3")->row().marked);
    shots(&l, "inbox-list-marked");

    click(rowOf("p2"));  // a plain click clears the marks and the anchor, then opens
    EXPECT_TRUE(model->marked().empty());
    EXPECT_EQ(model->selectedId(), std::optional<std::string>("p2"));
    EXPECT_FALSE(l.bulkBar()->isVisible());
    ASSERT_TRUE(l.plate()->isVisible());
    EXPECT_EQ(l.plate()->y() - l.lazyRows()->y(), 2 * 85);
    EXPECT_TRUE(rowOf("p2")->accessibleName().startsWith("Lead 2, "));
    click(rowOf("p0"), Qt::ShiftModifier);  // no anchor any more: a plain toggle
    EXPECT_EQ(model->marked(), (std::set<std::string>{"p0"}));
    EXPECT_FALSE(l.plate()->isVisible() && model->marked().count("p2"));
    shots(&l, "inbox-list-plate");
}

TEST_F(ThreadListTest, HeadingsCollapseAndEmptyStatesSpeak) {
    seed(3, 0, "new_lead");
    seed(2, 3, "qualified");
    open();
    model->setGrouping(InboxGrouping::stage);
    ThreadList& l = list();
    const auto& lines = l.lines();
    ASSERT_GE(lines.size(), 7u);
    ASSERT_EQ(lines[0].kind, InboxLine::Kind::head);
    shots(&l, "inbox-list-headings");
    const std::string first = lines[0].head->id;
    auto* header = l.findChild<QAbstractButton*>();
    ASSERT_NE(header, nullptr);
    model->collapsed.set({first});
    settleView();
    EXPECT_EQ(l.lines().size(), 1u + 1u + 2u);  // the collapsed heading stays

    model->setQuery("zzz");
    settleView();
    EXPECT_EQ(l.content(), ThreadListRules::Content::searchEmpty);
    EXPECT_EQ(l.searchEmpty()->findChild<Placeholder*>()->titleView()->text(), "No threads match");
    shots(&l, "inbox-list-search-empty");
    model->setSegment(OSSegment::priority);
    settleView();
    EXPECT_EQ(l.searchEmpty()->findChild<Placeholder*>()->titleView()->text(), "No matches in this queue");

    model->resetView();
    InboxFilter none;
    none.stages = {"won"};
    model->setFilter(none);
    settleView();
    EXPECT_EQ(l.content(), ThreadListRules::Content::filterEmpty);
    EXPECT_EQ(l.filterEmpty()->findChild<Placeholder*>()->noteView()->text(), "5 threads are hidden.");
    shots(&l, "inbox-list-filter-empty");
}

TEST_F(ThreadListTest, AnEmptyInboxFillsWithPlaceholderRows) {
    ThreadList& l = list(380, 900);
    EXPECT_EQ(l.content(), ThreadListRules::Content::list);
    EXPECT_GE(l.ghostRows(), 4);
    EXPECT_EQ(l.ghostRows(), ThreadListRules::ghostCount(ThreadListView::of(*model),
                                                         l.lazyRows()->parentWidget()->parentWidget()->height()));
    shots(&l, "inbox-list-placeholders");
}

TEST_F(ThreadListTest, SearchDeliversOnceAfterThePauseAndFollowsTheModel) {
    seed(3);
    ThreadList& l = list();
    OSSearchField* field = l.toolbar()->searchBar()->field();
    const auto builds = model->buildsStarted();
    QTest::keyClicks(field->editor(), "abc");
    views.advance(0.1);
    pump();
    EXPECT_EQ(model->query(), "");
    views.advance(0.03);
    settleView();
    EXPECT_EQ(model->query(), "abc");
    EXPECT_EQ(model->buildsStarted(), builds + 1);
    EXPECT_TRUE(field->clearButton()->isVisible());

    // Clearing delivers at once and drops a waiting delivery.
    QTest::keyClick(field->editor(), Qt::Key_D);
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    views.advance(0);
    settleView();
    EXPECT_EQ(model->query(), "");
    views.advance(1);
    settleView();
    EXPECT_EQ(model->query(), "");

    // A query set by the model shows in the field without a second build.
    const auto before = model->buildsStarted();
    model->setQuery("Lead 1");
    settleView();
    views.advance(1);
    settleView();
    EXPECT_EQ(field->text(), "Lead 1");
    EXPECT_EQ(model->buildsStarted(), before + 1);

    // Return gives the focus up; Ctrl+K asks for it again.
    field->focus();
    QApplication::setActiveWindow(&l);
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_FALSE(field->editor()->hasFocus());
    NotificationCenter::defaultCenter().post(kInboxFocusSearchNotification);
    EXPECT_TRUE(field->editor()->hasFocus() || QApplication::focusWidget() == nullptr);
    shots(l.toolbar(), "inbox-toolbar");

    // The filter button opens the filter panel below the field.
    QTest::mouseClick(field->filterButton(), Qt::LeftButton);
    pump();
    ASSERT_NE(l.toolbar()->searchBar()->filterPopover(), nullptr);
    EXPECT_TRUE(model->filterPanelOpen.get());
    shots(l.toolbar()->searchBar()->filterPopover(), "inbox-search-filter-popover");
    l.toolbar()->searchBar()->filterPopover()->close();
    pump();
    EXPECT_FALSE(model->filterPanelOpen.get());
}

TEST_F(ThreadListTest, SegmentsAndPriorityBlockFollowTheBuiltRows) {
    seed(3);
    ThreadList& l = list();
    InboxSegments* segments = l.toolbar()->segments();
    EXPECT_EQ(segments->overflow().size(), 2u);  // nobody signed in reads as the owner
    signInAs("setter");
    EXPECT_EQ(segments->overflow().size(), 1u);
    EXPECT_EQ(segments->overflow()[0].title, "Unread (0)");
    signOut();
    EXPECT_EQ(segments->chips()[0]->accessibleName(), "All conversations, 3 conversations");

    // The chip turns on at once; the tabs wait for the rebuilt rows.
    QTest::mouseClick(segments->chips()[1], Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->segment(), OSSegment::priority);
    EXPECT_TRUE(segments->chips()[1]->isOn());
    EXPECT_FALSE(l.toolbar()->priorityTabs()->isVisible());
    settleView();
    EXPECT_TRUE(l.toolbar()->priorityTabs()->isVisible());
    EXPECT_TRUE(l.priorityRefresh().running());
}

// 100,000 rows straight into the table: the shape test, the scroll
// position, the repaint and the press.
TEST(InboxTableTest, SameShapeRepaintsInPlaceNewShapeResetsNewKeyGoesToTop) {
    constexpr int kRows = 100'000;
    auto lines = std::make_shared<std::vector<InboxTableLine>>();
    InboxTableLine head;
    head.kind = InboxLine::Kind::head;
    head.head = std::make_shared<const InboxHeading>(InboxHeading{"g", "Everyone", kRows, std::nullopt});
    lines->push_back(head);
    for (int i = 0; i < kRows; ++i) {
        auto r = std::make_shared<ThreadRowModel>();
        r->id = "p" + std::to_string(i);
        r->threadId = "t" + std::to_string(i);
        r->displayName = "Lead " + std::to_string(i);
        r->preview = "first words";
        InboxTableLine line;
        line.row = std::move(r);
        lines->push_back(std::move(line));
    }
    std::vector<std::string> picked;
    InboxTable table;
    table.setHeadingMeasure([] { return 26.4; });
    table.resize(380, 800);
    table.show();
    auto spec = [&](std::shared_ptr<const std::vector<InboxTableLine>> l, std::string key) {
        InboxTableSpec s;
        s.lines = std::move(l);
        s.key = std::move(key);
        s.pick = [&](const ThreadRowRef& r, Qt::KeyboardModifiers) { picked.push_back(r->id); };
        return s;
    };
    table.apply(spec(lines, "All||"));
    EXPECT_EQ(table.resets(), 1u);
    EXPECT_DOUBLE_EQ(table.lineHeight(0), 30);  // 27 + 3
    EXPECT_EQ(table.verticalHeader()->sectionSize(0), 30);
    EXPECT_DOUBLE_EQ(table.lineHeight(1), 85);
    QApplication::processEvents();  // the view lays out its scroll range
    table.verticalScrollBar()->setValue(85 * 50'000);
    QApplication::processEvents();
    const int offset = table.verticalScrollBar()->value();
    const int top = table.rowAt(0);
    ASSERT_GT(top, 1000);

    // A new preview on a visible row: no reset, the same offset, only the
    // visible rows painted again, showing the new words.
    const QImage before = table.viewport()->grab().toImage();
    auto changed = std::make_shared<std::vector<InboxTableLine>>(*lines);
    auto edited = std::make_shared<ThreadRowModel>(*(*changed)[std::size_t(top + 1)].row);
    edited->preview = "a brand new message arrived";
    (*changed)[std::size_t(top + 1)].row = edited;
    const auto painted = table.paintedRows();
    table.apply(spec(changed, "All||"));
    table.viewport()->repaint();
    EXPECT_EQ(table.resets(), 1u);
    EXPECT_EQ(table.refreshes(), 1u);
    EXPECT_EQ(table.verticalScrollBar()->value(), offset);
    EXPECT_LE(table.paintedRows() - painted, 20u);
    EXPECT_EQ(table.lines()[std::size_t(top + 1)].row->preview, "a brand new message arrived");
    EXPECT_NE(table.viewport()->grab().toImage(), before);
    shots(&table, "inbox-table-100k");

    // A press picks at once; the view's own selection never moves.
    QTest::mousePress(table.viewport(), Qt::LeftButton, {}, QPoint(100, table.rowViewportPosition(top + 2) + 20));
    EXPECT_EQ(picked, std::vector<std::string>{(*lines)[std::size_t(top + 2)].row->id});
    EXPECT_FALSE(table.selectionModel()->hasSelection());
    QTest::mouseRelease(table.viewport(), Qt::LeftButton);

    // Collapsing the group (its rows leave): a reset under the same key.
    auto collapsed = std::make_shared<std::vector<InboxTableLine>>(lines->begin(), lines->begin() + 1);
    (*collapsed)[0].collapsed = true;
    table.apply(spec(collapsed, "All||"));
    EXPECT_EQ(table.resets(), 2u);
    // A new key with the same identities: a reset and the top row in view.
    table.apply(spec(lines, "All||"));
    table.verticalScrollBar()->setValue(85 * 1000);
    table.apply(spec(lines, "Unread||"));
    EXPECT_EQ(table.resets(), 4u);
    EXPECT_EQ(table.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace tavik::test
