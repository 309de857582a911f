// The conversation column's arithmetic: lines, keys, placeholder counts, the
// renderer choice, clicks, the plate, the read-out label and the two timers.
#include "core/messaging/thread_list_lines.h"
#include "core/messaging/inbox_list_timers.h"
#include "core/util/delay_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tavik::test {
namespace {

ThreadRowRef row(const std::string& id) {
    auto r = std::make_shared<ThreadRowModel>();
    r->id = id;
    r->threadId = "t_" + id;
    r->displayName = "Name " + id;
    r->handle = id;
    r->preview = "hi";
    return r;
}

InboxGroup group(const std::string& id, const std::string& title, std::vector<std::string> ids) {
    InboxGroup g;
    g.id = id;
    g.title = title;
    for (const auto& i : ids) g.rows.push_back(row(i));
    return g;
}

struct ListState {
    std::vector<InboxGroup> groups;
    std::set<std::string> collapsed;
    std::map<OSSegment, std::int64_t> counts;
    std::string query;
    ThreadListView view(std::int64_t revision = 1) const {
        ThreadListView v;
        v.revision = revision;
        v.rowsQuery = query;
        v.groups = &groups;
        v.collapsed = &collapsed;
        v.counts = &counts;
        for (const auto& g : groups) v.rowCount += g.rows.size();
        return v;
    }
};

std::vector<std::string> ids(const std::vector<InboxLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.tableId());
    return out;
}

TEST(ThreadListLinesTest, KeysAndStamps) {
    ListState s;
    ThreadListView v = s.view(7);
    EXPECT_EQ(ThreadListRules::linesKey(v), "All||");
    EXPECT_EQ(ThreadListRules::stamp(v), "7|All||all");
    v.rowsSegment = OSSegment::priority;
    v.rowsPriorityQueue = InboxPriorityQueue::reply;
    v.rowsQuery = "ann";
    EXPECT_EQ(ThreadListRules::linesKey(v), "Priority|ann|due");
    v.rowsSegment = OSSegment::sales;  // the queue counts only in the priority segment's key
    EXPECT_EQ(ThreadListRules::linesKey(v), "Sales conversations|ann|");
    EXPECT_EQ(ThreadListRules::stamp(v), "7|Sales conversations|ann|due");
}

TEST(ThreadListLinesTest, LinesFollowGroupsCollapseAndRevisionOnly) {
    ListState s;
    s.groups = {group("g1", "Hot", {"a", "b"}), group("g2", "", {"c"}), group("g3", "Cold", {"d"})};
    ThreadListLines cache;
    EXPECT_EQ(ids(cache.lines(s.view())), (std::vector<std::string>{"h:g1", "r:a", "r:b", "r:c", "h:g3", "r:d"}));
    EXPECT_EQ(cache.lines(s.view())[0].id(), "head.g1");
    // The same stamp and collapsed set: served from the cache.
    cache.lines(s.view());
    EXPECT_EQ(cache.rebuilds(), 1u);

    // A collapsed titled group keeps its heading; a collapsed untitled one adds nothing.
    s.collapsed = {"g1", "g2"};
    EXPECT_EQ(ids(cache.lines(s.view())), (std::vector<std::string>{"h:g1", "h:g3", "r:d"}));
    EXPECT_EQ(cache.rebuilds(), 2u);
    const auto table = cache.tableLines(s.view(), 2);  // a handle of its own
    EXPECT_EQ(ids(*table), (std::vector<std::string>{"h:g1", "h:g3", "r:d", "g:0", "g:1"}));
    EXPECT_TRUE((*table)[0].collapsed);
    EXPECT_FALSE((*table)[1].collapsed);
    // Same lines and ghosts: the very same list; another ghost count: a new one.
    EXPECT_EQ(cache.tableLines(s.view(), 2).get(), table.get());
    EXPECT_NE(cache.tableLines(s.view(), 3).get(), table.get());
    // A new revision rebuilds the lines but not the key.
    const std::string key = ThreadListRules::linesKey(s.view(1));
    cache.lines(s.view(2));
    EXPECT_EQ(cache.rebuilds(), 3u);
    EXPECT_EQ(ThreadListRules::linesKey(s.view(2)), key);
}

TEST(ThreadListLinesTest, ARebuildKeepsHandlesInPlaceAndTellsWhetherTheShapeHeld) {
    ListState s;
    s.groups = {group("g", "Today", {"a", "b", "c", "d"})};
    ThreadListLines cache;
    cache.lines(s.view(1));
    const auto shape = cache.shape();
    const long uses = s.groups[0].rows[2].use_count();

    // A changed preview: a new record for "b", the others the same objects.
    auto b = std::make_shared<ThreadRowModel>(*s.groups[0].rows[1]);
    b->preview = "new words";
    s.groups[0].rows[1] = b;
    const auto& same = cache.lines(s.view(2));
    EXPECT_EQ(cache.shape(), shape);
    EXPECT_EQ(same[2].row->preview, "new words");
    EXPECT_EQ(s.groups[0].rows[2].use_count(), uses);  // moved over, not counted again

    // "d" comes to the top: the identities move.
    auto& rows = s.groups[0].rows;
    std::rotate(rows.begin(), rows.begin() + 3, rows.end());
    EXPECT_EQ(ids(cache.lines(s.view(3))), (std::vector<std::string>{"h:g", "r:d", "r:a", "r:b", "r:c"}));
    EXPECT_NE(cache.shape(), shape);
    // A row leaves, a heading's count changes: new identities again.
    const auto moved = cache.shape();
    rows.pop_back();
    EXPECT_EQ(ids(cache.lines(s.view(4))), (std::vector<std::string>{"h:g", "r:d", "r:a", "r:b"}));
    EXPECT_NE(cache.shape(), moved);
    EXPECT_EQ(cache.lines(s.view(4))[0].head->count, 3);
}

TEST(ThreadListLinesTest, PlaceholderCountContentAndRenderer) {
    ListState empty;
    EXPECT_EQ(ThreadListRules::ghostCount(empty.view(), 700), 8);  // floor(688 / 85)
    EXPECT_EQ(ThreadListRules::ghostCount(empty.view(), 50), 0);
    ListState titled;
    titled.groups = {group("g", "Heading", {})};
    EXPECT_EQ(ThreadListRules::ghostCount(titled.view(), 700), 7);  // 30 taken by the heading
    ListState searching;
    searching.query = "zz";
    EXPECT_EQ(ThreadListRules::ghostCount(searching.view(), 700), 0);
    EXPECT_EQ(ThreadListRules::content(searching.view()), ThreadListRules::Content::searchEmpty);
    ThreadListView filtered = empty.view();
    filtered.filterOn = true;
    EXPECT_EQ(ThreadListRules::content(filtered), ThreadListRules::Content::filterEmpty);
    EXPECT_EQ(ThreadListRules::ghostCount(filtered, 700), 0);
    ThreadListView priority = empty.view();
    priority.rowsSegment = OSSegment::priority;
    EXPECT_EQ(ThreadListRules::content(priority), ThreadListRules::Content::priorityEmpty);
    EXPECT_EQ(ThreadListRules::content(empty.view()), ThreadListRules::Content::list);

    EXPECT_EQ(ThreadListRules::searchEmptyTitle(OSSegment::all), "No threads match");
    EXPECT_EQ(ThreadListRules::searchEmptyTitle(OSSegment::priority), "No matches in this queue");
    EXPECT_EQ(ThreadListRules::filterEmptyNote(1), "1 threads are hidden.");

    ListState counted;
    counted.counts = {{OSSegment::all, 199}, {OSSegment::unread, 3}};
    EXPECT_FALSE(ThreadListRules::usesTable(false, counted.view()));
    EXPECT_TRUE(ThreadListRules::usesTable(true, counted.view()));
    counted.counts[OSSegment::archive] = 200;
    EXPECT_TRUE(ThreadListRules::usesTable(false, counted.view()));
    // Without counts the rows stand in for the largest count.
    ThreadListView rowsOnly = empty.view();
    rowsOnly.rowCount = 200;
    EXPECT_TRUE(ThreadListRules::usesTable(false, rowsOnly));

    EXPECT_DOUBLE_EQ(ThreadListRules::headingLine(26.4, 30), 30);  // 27 + 3
    EXPECT_DOUBLE_EQ(ThreadListRules::headingLine(1, 30), 33);     // too small: the fallback + 3
}

TEST(ThreadListLinesTest, ClicksAndPlate) {
    using P = ThreadListRules::Pick;
    EXPECT_EQ(ThreadListRules::pick(true, false), P::toggleMark);
    EXPECT_EQ(ThreadListRules::pick(true, true), P::toggleMark);  // Ctrl wins over Shift
    EXPECT_EQ(ThreadListRules::pick(false, true), P::markRange);
    EXPECT_EQ(ThreadListRules::pick(false, false), P::select);

    ListState s;
    s.groups = {group("g1", "Hot", {"a", "b"}), group("g2", "Cold", {"c"})};
    ThreadListLines cache;
    const auto& lines = cache.lines(s.view());
    using Spot = ThreadListRules::PlateSpot;
    EXPECT_EQ(ThreadListRules::plateSpot(lines, "b", {}, 10, 26), (Spot{26 + 3 + 85, 2}));
    EXPECT_EQ(ThreadListRules::plateSpot(lines, "c", {}, 10, 26), (Spot{2 * 29 + 2 * 85, 4}));
    EXPECT_FALSE(ThreadListRules::plateSpot(lines, "c", {}, 4, 26));      // not revealed yet
    EXPECT_FALSE(ThreadListRules::plateSpot(lines, "b", {"b"}, 10, 26));  // marked
    EXPECT_FALSE(ThreadListRules::plateSpot(lines, std::nullopt, {}, 10, 26));
}

TEST(ThreadListLinesTest, ReadOutLabel) {
    ThreadRowModel r;
    r.displayName = "123456";
    r.preview = "price?";
    EXPECT_EQ(ThreadListRules::accessibilityLabel(r), "Instagram contact, price?");
    r.displayName = "Ann";
    r.outbound = true;
    r.latestReadAt = 5;
    r.priorityContext = InboxPriorityContext{};
    r.priorityContext->explanation = "Window closes soon";
    r.ownership = InboxOwnership{};
    r.ownership->detail = "Setter: Mia";
    EXPECT_EQ(ThreadListRules::accessibilityLabel(r),
              "Ann, price?, Window closes soon. Read your latest message., Setter: Mia");
}

TEST(InboxListTimersTest, SearchDeliversTheLastTextAfterAPauseAndEmptyAtOnce) {
    ManualDelayScheduler clock;
    std::vector<std::pair<double, std::string>> delivered;
    InboxSearchDelivery search(clock, [&](const std::string& t) { delivered.push_back({clock.now(), t}); });
    search.changed("a");
    clock.advance(0.05);
    search.changed("ab");
    clock.advance(0.05);
    search.changed("abc");
    clock.advance(0.119);
    EXPECT_TRUE(delivered.empty());
    clock.advance(0.002);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].second, "abc");

    // Clearing cancels a waiting delivery and delivers on the next turn.
    search.changed("abcd");
    search.changed("");
    clock.advance(0);
    clock.advance(1);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].second, "");
    EXPECT_FALSE(search.pending());
    // A single space waits like any text.
    search.changed(" ");
    clock.advance(0.12);
    EXPECT_EQ(delivered.back().second, " ");
}

TEST(InboxListTimersTest, PriorityRefreshRunsEveryMinuteOnlyWhileShownAndChosen) {
    ManualDelayScheduler clock;
    bool shown = true;
    int reloads = 0;
    InboxPriorityRefresh refresh(
        clock, [&] { return shown; }, [&] { ++reloads; });
    refresh.segmentIs(OSSegment::all);
    clock.advance(120);
    EXPECT_EQ(reloads, 0);
    refresh.segmentIs(OSSegment::priority);
    clock.advance(59.9);
    EXPECT_EQ(reloads, 0);
    clock.advance(0.1);
    EXPECT_EQ(reloads, 1);
    shown = false;  // parked or inactive: the minute passes without a reload
    clock.advance(60);
    EXPECT_EQ(reloads, 1);
    shown = true;
    refresh.segmentIs(OSSegment::priority);  // the same segment keeps the timer
    clock.advance(60);
    EXPECT_EQ(reloads, 2);
    refresh.segmentIs(OSSegment::unread);
    clock.advance(600);
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(refresh.running());
}

}  // namespace
}  // namespace tavik::test
