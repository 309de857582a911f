#include "ui/design/lazy_rows.h"
#include "ui/design/lazy_rows_model.h"

#include "support/qt/shots.h"
#include "widget_helpers.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavik {
namespace {

struct Fixture {
    explicit Fixture(int page, int count, std::optional<std::string> id = std::string("inbox")) {
        LazyRowsTrace::reset();
        LazyRowsModel::Config c;
        c.page = page;
        c.listID = id;
        model = std::make_unique<LazyRowsModel>(c, clock);
        model->onShown = [this](int n) { shownSeen.push_back(n); };
        model->setItemCount(count);
    }
    ManualDelayScheduler clock;
    std::unique_ptr<LazyRowsModel> model;
    std::vector<int> shownSeen;
};

TEST(LazyRows, SixteenAtOnceThenEightEverySixteenMilliseconds) {
    Fixture f(40, 200);
    EXPECT_EQ(f.model->revealedCount(), 16);  // the first frame
    f.model->appear();
    EXPECT_EQ(f.model->revealedCount(), 24);
    f.clock.advance(0.015);
    EXPECT_EQ(f.model->revealedCount(), 24);
    f.clock.advance(0.001);
    EXPECT_EQ(f.model->revealedCount(), 32);
    f.clock.advance(0.016);
    EXPECT_EQ(f.model->revealedCount(), 40);
    f.clock.advance(1);
    EXPECT_EQ(f.model->revealedCount(), 40);  // the page is the limit
    EXPECT_EQ(f.model->remaining(), 160);
    EXPECT_EQ(f.shownSeen, (std::vector<int>{24, 32, 40}));
}

TEST(LazyRows, PageOf24WithSentinel) {
    Fixture f(24, 100);
    EXPECT_EQ(f.model->revealedCount(), 16);
    f.model->appear();
    EXPECT_EQ(f.model->revealedCount(), 24);
    EXPECT_EQ(f.model->remaining(), 76);
    EXPECT_TRUE(f.model->footerVisible());
    f.model->sentinelFired();
    EXPECT_EQ(f.model->shown(), 32);
    f.clock.advance(0.016);
    EXPECT_EQ(f.model->shown(), 40);
    f.clock.advance(0.016);
    EXPECT_EQ(f.model->shown(), 48);
    f.clock.advance(0.1);
    EXPECT_EQ(f.model->shown(), 48);
}

TEST(LazyRows, SmallPagesAndShortLists) {
    Fixture small(8, 50);
    EXPECT_EQ(small.model->revealedCount(), 8);
    small.model->appear();
    EXPECT_EQ(small.model->shown(), 8);  // base 8 plus 8 is 16, capped by the target

    Fixture shortList(40, 10);
    shortList.model->appear();
    EXPECT_EQ(shortList.model->revealedCount(), 10);
    EXPECT_FALSE(shortList.model->footerVisible());

    Fixture empty(24, 0);
    empty.model->appear();
    EXPECT_EQ(empty.model->shown(), 0);
    EXPECT_EQ(empty.model->revealedCount(), 0);
    EXPECT_FALSE(empty.model->footerVisible());
}

TEST(LazyRows, SecondSentinelTakesOverTheFirstReveal) {
    Fixture f(24, 200);
    f.model->appear();
    f.model->sentinelFired();  // 24 -> 48: 32 now, steps pending
    EXPECT_EQ(f.model->shown(), 32);
    f.model->sentinelFired();  // target 32 + 24 = 56, continues from 32
    EXPECT_EQ(f.model->shown(), 40);
    f.clock.advance(0.016);
    EXPECT_EQ(f.model->shown(), 48);
    f.clock.advance(0.016);
    EXPECT_EQ(f.model->shown(), 56);
    f.clock.advance(0.2);
    EXPECT_EQ(f.model->shown(), 56);  // the first reveal's pending step stopped
}

TEST(LazyRows, GrowthShrinkAndTrace) {
    Fixture f(40, 60);
    f.model->appear();
    f.clock.advance(1);
    f.model->sentinelFired();
    f.clock.advance(1);
    // Pretend the user got to 30 by shrinking the target: use a fresh list state.
    Fixture g(40, 60);
    g.model->appear();
    g.clock.advance(0.016);  // 24, 32
    g.model->valveReleased();
    EXPECT_EQ(g.model->shown(), 0);
    EXPECT_EQ(g.model->revealedCount(), 16);  // back to the first page, no reveal follows
    g.clock.advance(1);
    EXPECT_EQ(g.model->shown(), 0);

    LazyRowsTrace::reset();
    Fixture h(40, 60);
    h.model->appear();
    h.clock.advance(0.016);    // 32
    h.model->sentinelFired();  // target 72 -> 60; steps 40, 48, 56, 60
    h.clock.advance(1);
    EXPECT_EQ(h.model->shown(), 60);
    // Data grows from 60 to 65 with 60 shown: shown becomes 65.
    h.model->setItemCount(65);
    EXPECT_EQ(h.model->shown(), 65);
    const auto lines = LazyRowsTrace::lines();
    EXPECT_EQ(lines.back(), "inbox: grew 60->65 shown=65");
    EXPECT_EQ(lines.front(), "inbox: appeared shown=0 of 60");
    // Shrinks change nothing: all items show and no footer.
    h.model->setItemCount(20);
    EXPECT_EQ(h.model->shown(), 65);
    EXPECT_EQ(h.model->revealedCount(), 20);
    EXPECT_FALSE(h.model->footerVisible());
}

TEST(LazyRows, GrowthWithThirtyShown) {
    LazyRowsTrace::reset();
    Fixture f(40, 30);
    f.model->appear();
    f.clock.advance(1);
    ASSERT_EQ(f.model->shown(), 30);
    f.model->setItemCount(60);  // 30 + min(40, 30) capped at 60
    EXPECT_EQ(f.model->shown(), 60);
    Fixture g(40, 60);
    g.model->appear();
    g.clock.advance(1);  // 40
    LazyRowsTrace::reset();
    g.model->setItemCount(65);
    EXPECT_EQ(g.model->shown(), 45);
    EXPECT_EQ(LazyRowsTrace::lines().back(), "inbox: grew 60->65 shown=45");
}

TEST(LazyRows, ListIdentityStartsOverAndUnnamedListsFallBack) {
    Fixture f(40, 100);
    f.model->appear();
    f.clock.advance(1);
    ASSERT_EQ(f.model->shown(), 40);
    f.model->setListID(std::string("archive"));
    EXPECT_EQ(f.model->shown(), 24);  // started over: first page again, then the reveal
    f.clock.advance(1);
    EXPECT_EQ(f.model->shown(), 40);

    Fixture unnamed(40, 100, std::nullopt);
    unnamed.model->appear();
    unnamed.clock.advance(1);
    unnamed.model->setItemCount(120);
    EXPECT_EQ(unnamed.model->shown(), 0);
    EXPECT_EQ(unnamed.model->revealedCount(), 16);
    EXPECT_TRUE(unnamed.model->footerVisible());
}

TEST(LazyRows, TraceKeepsFourHundredLines) {
    LazyRowsTrace::reset();
    for (int i = 0; i < 450; ++i) LazyRowsTrace::note(std::nullopt, "n" + std::to_string(i));
    const auto lines = LazyRowsTrace::lines();
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(lines.front(), "-: n0");
    EXPECT_EQ(lines.back(), "-: n399");
}

TEST(Sentinel, FiresAfterSettlingOnlyWhileInside) {
    ManualDelayScheduler clock;
    int fires = 0;
    SentinelTrigger t(
        true, 500, [&] { ++fires; }, clock);
    t.measured(600, 40);  // below the viewport
    clock.advance(1);
    EXPECT_EQ(fires, 0);
    t.measured(450, 40);  // scrolled in
    clock.advance(0.11);
    EXPECT_EQ(fires, 0);
    clock.advance(0.02);
    EXPECT_EQ(fires, 1);
    t.measured(450, 40);
    t.measured(520, 40);  // scrolled out again before it settled
    clock.advance(0.2);
    EXPECT_EQ(fires, 1);
    t.measured(100, 0);  // zero height: ignored
    clock.advance(0.2);
    EXPECT_EQ(fires, 1);

    SentinelTrigger bare(
        false, 0, [&] { ++fires; }, clock);
    bare.appeared();
    clock.advance(0.12);
    EXPECT_EQ(fires, 2);  // fires on appearance even off screen
}

TEST(LazyRows, WidgetBuildsRevealedRowsAndFooter) {
    ManualDelayScheduler clock;
    int built = 0;
    LazyRows::Options o;
    o.page = 24;
    o.listID = QString("inbox");
    o.spacing = 3;
    o.animatesInsertion = false;
    LazyRows list(
        o,
        [&](int i) {
            ++built;
            auto* l = new QLabel(QString("Conversation %1").arg(i + 1));
            l->setFixedHeight(24);
            return l;
        },
        nullptr, &clock);
    std::vector<QString> ids;
    for (int i = 0; i < 100; ++i) ids.push_back(QString("t%1").arg(i));
    list.setItems(ids);
    list.resize(300, 400);
    list.show();
    test::pump(5);
    EXPECT_EQ(list.builtRows().size(), 24u);
    EXPECT_EQ(list.footerText(), "76 more");
    // Without a viewport the footer fires 0.12 s after it comes on screen.
    clock.advance(0.12);
    EXPECT_EQ(list.builtRows().size(), 32u);
    clock.advance(0.05);
    EXPECT_EQ(list.builtRows().size(), 48u);
    // Same items again: rows are kept by identity, none rebuilt.
    const int before = built;
    list.setItems(ids);
    EXPECT_EQ(built, before);
    // Rows sit 3 points apart.
    const auto rows = list.builtRows();
    EXPECT_EQ(rows[1]->geometry().top() - rows[0]->geometry().bottom() - 1, 3);
    test::saveShot(&list, "lazy-rows", 1);
    test::saveShot(&list, "lazy-rows", 2);
}

TEST(LazyRows, RecyclingBuildsOnlyVisibleRows) {
    QScrollArea area;
    area.resize(300, 200);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    LazyRows::Options o;
    o.recycles = true;
    o.listID = QString("calls");
    o.viewport = area.viewport();
    std::vector<int> reported;
    o.onShown = [&](int n) { reported.push_back(n); };
    auto* list = new LazyRows(o, [](int i) {
        auto* l = new QLabel(QString("Call %1").arg(i));
        l->setFixedHeight(20);
        return l;
    });
    column->addWidget(list);
    area.setWidget(content);
    area.setWidgetResizable(true);
    std::vector<QString> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back(QString::number(i));
    list->setItems(ids);
    area.show();
    test::pump(10);
    EXPECT_LT(list->builtRows().size(), 30u);
    EXPECT_EQ(list->footer(), nullptr);
    EXPECT_EQ(reported.back(), 1000);
    area.verticalScrollBar()->setValue(10000);
    test::pump(10);
    const auto rows = list->builtRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.size(), 30u);
    EXPECT_GT(rows.front()->geometry().top(), 9000);
}

}  // namespace
}  // namespace tavik
