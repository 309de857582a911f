#include "core/shell/conversation_stack.h"

#include "core/shell/scroll_activity.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

// The stack over a list of conversations "c0".."cN" with a selection the
// test moves, a clock and scheduler that move together, and the real
// scroll and pointer tracker on the same clock.
struct StackFixture {
    explicit StackFixture(int rowCount = 10) {
        for (int i = 0; i < rowCount; ++i) {
            auto row = std::make_shared<ThreadRowModel>();
            row->id = "c" + std::to_string(i);
            rows.push_back(row);
        }
    }

    void select(const std::string& key) {
        selection = key;
        stack.keep(key);
    }
    void wait(double seconds) {
        clock.advance(seconds);
        scheduler.advance(seconds);
    }
    std::vector<std::string> kept() const { return stack.kept(); }

    ManualClock clock;
    ManualDelayScheduler scheduler;
    ScrollActivity activity{clock};
    std::vector<ThreadRowRef> rows;
    std::optional<std::string> selection;
    ConversationStack stack{ConversationStack::Env{scheduler, clock, [this] { return selection; },
                                                   [this]() -> ThreadRowRef {
                                                       for (const auto& r : rows)
                                                           if (selection && r->id == *selection) return r;
                                                       return nullptr;
                                                   },
                                                   [this]() -> const std::vector<ThreadRowRef>& { return rows; },
                                                   [this] { return activity.isBusy(); }}};
};

using Keys = std::vector<std::string>;

TEST(ConversationStack, QuickSelectionsKeepTheLastSixAndForgetTheFirst) {
    StackFixture f;
    for (int i = 0; i < 7; ++i) {
        f.select("c" + std::to_string(i));
        f.wait(1.0);  // under the pre-fill's wait: nothing is pre-filled
    }
    EXPECT_EQ(f.kept(), (Keys{"c1", "c2", "c3", "c4", "c5", "c6"}));
    EXPECT_EQ(f.stack.usedAt().count("c0"), 0u);
    EXPECT_EQ(f.stack.lastRow("c0"), nullptr);
    EXPECT_NE(f.stack.lastRow("c1"), nullptr);
}

TEST(ConversationStack, TrimDropsTheLeastRecentEarliestFirstAndNeverASparedKey) {
    StackFixture f;
    // Seven keys with equal times: the earliest in the stack goes.
    for (int i = 0; i < 7; ++i) f.select("c" + std::to_string(i));
    EXPECT_EQ(f.kept(), (Keys{"c1", "c2", "c3", "c4", "c5", "c6"}));

    // Everything spared: the stack may stay above six.
    StackFixture g;
    std::set<std::string> all;
    for (int i = 0; i < 6; ++i) g.select("c" + std::to_string(i));
    g.selection = "c6";
    g.stack.keep("c6");
    for (const auto& k : g.kept()) all.insert(k);
    g.stack.trim(all);
    EXPECT_EQ(g.kept().size(), 6u);
}

TEST(ConversationStack, TheSelectedKeyMountsFirstBeforeItIsKept) {
    StackFixture f;
    f.select("c0");
    f.selection = "c5";  // not kept yet
    EXPECT_EQ(f.stack.stack(), (Keys{"c5", "c0"}));
    f.stack.keep("c5");
    EXPECT_EQ(f.stack.stack(), (Keys{"c0", "c5"}));
}

TEST(ConversationStack, RestMountsTheNextRowOneSecondOlder) {
    StackFixture f;
    f.select("c3");
    f.wait(1.49);
    EXPECT_EQ(f.kept(), (Keys{"c3"}));
    f.wait(0.01);
    EXPECT_EQ(f.kept(), (Keys{"c3", "c4"}));
    EXPECT_DOUBLE_EQ(f.stack.usedAt().at("c4"), f.stack.usedAt().at("c3") - 1);
    EXPECT_EQ(f.stack.lastRow("c4"), f.rows[4]);

    // On the last row nothing is added.
    StackFixture last(3);
    last.select("c2");
    last.wait(2);
    EXPECT_EQ(last.kept(), (Keys{"c2"}));
}

TEST(ConversationStack, ABusyUserOrAMovedSelectionSkipsThePrefillForGood) {
    struct Case {
        const char* name;
        void (*act)(StackFixture&);
    };
    const Case cases[] = {
        {"a scroll just before", [](StackFixture& f) { f.activity.moved(); }},
        {"a pointer move just before", [](StackFixture& f) { f.activity.pointerMoved(); }},
        {"the selection moved without keep", [](StackFixture& f) { f.selection = "c7"; }},
    };
    for (const auto& c : cases) {
        StackFixture f;
        f.select("c3");
        f.wait(1.45);
        c.act(f);
        f.wait(0.05);
        f.wait(5);  // not retried
        EXPECT_EQ(f.stack.kept(), (Keys{"c3"})) << c.name;
    }

    // A new selection within 1.5 s cancels the previous pre-fill.
    StackFixture f;
    f.select("c3");
    f.wait(1.0);
    f.select("c6");
    f.wait(1.0);
    EXPECT_EQ(f.kept(), (Keys{"c3", "c6"}));
    f.wait(0.5);
    EXPECT_EQ(f.kept(), (Keys{"c3", "c6", "c7"}));
}

TEST(ConversationStack, MemoryPressureKeepsOnlyTheSelection) {
    StackFixture f;
    for (int i = 0; i < 4; ++i) f.select("c" + std::to_string(i));
    EXPECT_TRUE(f.stack.prefillPending());
    f.stack.relieve();
    EXPECT_FALSE(f.stack.prefillPending());
    EXPECT_EQ(f.kept(), (Keys{"c3"}));
    EXPECT_EQ(f.stack.usedAt().size(), 1u);
    f.wait(2);
    EXPECT_EQ(f.kept(), (Keys{"c3"}));

    f.selection.reset();
    f.stack.relieve();
    EXPECT_TRUE(f.kept().empty());
    EXPECT_TRUE(f.stack.stack().empty());
}

TEST(InboxWorldLayout, SideCardsFollowTheWidth) {
    const struct {
        double width, list, panel;
    } cases[] = {{1000, 260, 310}, {1200, 300, 310}, {1249, 312.25, 310}, {1250, 312.5, 340}, {1600, 340, 340}};
    for (const auto& c : cases) {
        const InboxWorldLayout l = InboxWorldLayout::of(c.width);
        EXPECT_DOUBLE_EQ(l.list, c.list) << c.width;
        EXPECT_DOUBLE_EQ(l.panel, c.panel) << c.width;
    }
}

}  // namespace
}  // namespace tavik
