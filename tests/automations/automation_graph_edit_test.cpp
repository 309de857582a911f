// Editing the steps of an automation: list-layout links and positions,
// hand wiring that turns it into a graph, moves and removals as single
// transactions.
#include "automation_store_fixture.h"

#include <gmock/gmock.h>

namespace tavik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

class AutomationGraphEditTest : public AutomationStoreFixture {
protected:
    void SetUp() override {
        AutomationStoreFixture::SetUp();
        id = *store.create("Flow", "dm_keyword", {{"keyword", "GO"}});
        a = *store.addNode(id, "message", {{"text", "a"}});
        b = *store.addNode(id, "ask", {{"text", "b"}});
        c = *store.addNode(id, "tag", {});
    }
    // id, position, next (NULL as "NULL"), x, y of every step, in position order.
    Rows steps() {
        return rows("SELECT id, position, IFNULL(next_id,'NULL'), x, y FROM automation_nodes WHERE automation_id = '" +
                    id + "' ORDER BY position");
    }
    std::string trigger() { return one("SELECT trigger_json FROM automations WHERE id = '" + id + "'"); }

    std::string id, a, b, c;
};

TEST_F(AutomationGraphEditTest, AddingInListLayoutChainsTheSteps) {
    EXPECT_THAT(steps(), ElementsAre(ElementsAre(a, "0", b, "0.0", "0.0"), ElementsAre(b, "1", c, "0.0", "140.0"),
                                     ElementsAre(c, "2", "NULL", "0.0", "280.0")));
    EXPECT_FALSE(store.isGraph(id));
    EXPECT_EQ(pushes, 4);

    // After a gap the new step follows the last position.
    sql("UPDATE automation_nodes SET position = 5 WHERE id = '" + c + "'");
    const auto d = *store.addNode(id, "stop", {});
    EXPECT_EQ(steps().back(), (std::vector<std::string>{d, "6", "NULL", "0.0", "840.0"}));
    EXPECT_EQ(one("SELECT next_id FROM automation_nodes WHERE id = '" + c + "'"), d);

    const auto empty = *store.create("Empty", "dm_keyword", {});
    const auto first = store.nodes(empty);
    EXPECT_TRUE(first.empty());
    const auto n = *store.addNode(empty, "message", {});
    EXPECT_EQ(store.nodes(empty)[0], (AutomationNode{n, empty, "message", {}, 0, "", "", 0, 0}));
}

TEST_F(AutomationGraphEditTest, RemovingALaterStepLeavesAGapInAGraph) {
    const auto seq = lastSeq();
    const int commitsBefore = commits;
    ASSERT_TRUE(store.removeNode(b, id));
    EXPECT_EQ(commits, commitsBefore + 1);
    EXPECT_THAT(steps(),
                ElementsAre(ElementsAre(a, "0", "NULL", "0.0", "0.0"), ElementsAre(c, "1", "NULL", "0.0", "140.0")));
    EXPECT_THAT(trigger(), HasSubstr(R"("layout":"graph")"));
    EXPECT_THAT(trigger(), HasSubstr(R"("keyword":"GO")"));
    EXPECT_THAT(changesAfter(seq),
                UnorderedElementsAreArray(std::vector<std::vector<std::string>>{{"automation_nodes", b, "delete"},
                                                                                {"automations", id, "update"},
                                                                                {"automation_nodes", a, "update"},
                                                                                {"automation_nodes", c, "update"}}));
}

TEST_F(AutomationGraphEditTest, RemovingTheFirstStepKeepsTheList) {
    ASSERT_TRUE(store.removeNode(a, id));
    EXPECT_THAT(steps(),
                ElementsAre(ElementsAre(b, "0", c, "0.0", "0.0"), ElementsAre(c, "1", "NULL", "0.0", "140.0")));
    EXPECT_FALSE(store.isGraph(id));
}

TEST_F(AutomationGraphEditTest, RemovingAStepClearsThePortsThatLedToIt) {
    ASSERT_TRUE(store.setExit(a, id, "noanswer", c));
    ASSERT_TRUE(store.setExit(a, id, "choice:b1", b));
    ASSERT_TRUE(store.setNext(b, id, c));
    ASSERT_TRUE(store.removeNode(c, id));
    const auto left = store.nodes(id);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].config.at("exits"), R"({"choice:b1":")" + b + R"("})");
    EXPECT_EQ(left[1].nextId, "");
}

TEST_F(AutomationGraphEditTest, WiringByHandMakesAGraph) {
    ASSERT_TRUE(store.setNext(a, id, ""));
    EXPECT_EQ(one("SELECT IFNULL(next_id,'NULL') FROM automation_nodes WHERE id = '" + a + "'"), "NULL");
    EXPECT_TRUE(store.isGraph(id));
    // A graph gets no links from adding.
    const auto d = *store.addNode(id, "stop", {});
    EXPECT_EQ(steps()[2][2], "NULL");

    ASSERT_TRUE(store.setExit(b, id, "noanswer", d));
    EXPECT_EQ(store.nodes(id)[1].config.at("exits"), R"({"noanswer":")" + d + R"("})");
    ASSERT_TRUE(store.setExit(b, id, "noanswer", ""));
    EXPECT_EQ(store.nodes(id)[1].config.at("exits"), "");
    EXPECT_EQ(store.nodes(id)[1].config.at("text"), "b");

    ASSERT_TRUE(store.place(c, id, 320, -40));
    EXPECT_EQ(steps()[2][3] + " " + steps()[2][4], "320.0 -40.0");

    ASSERT_TRUE(store.setKind(b, "message", true));
    EXPECT_EQ(store.nodes(id)[1].config.at("text"), "b");
    ASSERT_TRUE(store.setKind(b, "delay", false));
    EXPECT_EQ(one("SELECT kind || ' ' || config_json FROM automation_nodes WHERE id = '" + b + "'"), "delay {}");
}

TEST_F(AutomationGraphEditTest, AnExitOfAnotherAutomationsStepWritesNothing) {
    const auto other = *store.create("Other", "dm_keyword", {});
    const auto stranger = *store.addNode(other, "message", {});
    const auto seq = lastSeq();
    const int before = pushes;
    EXPECT_FALSE(store.setExit(stranger, id, "noanswer", a));
    EXPECT_TRUE(changesAfter(seq).empty());
    EXPECT_EQ(pushes, before);
    EXPECT_FALSE(store.isGraph(id));
}

TEST_F(AutomationGraphEditTest, MovesRewriteTheOrderInOneWrite) {
    struct Refused {
        std::string name;
        std::function<bool()> move;
    };
    const std::vector<Refused> refusals = {
        {"last down", [&] { return store.move(c, id, 1); }},
        {"first up", [&] { return store.move(a, id, -1); }},
        {"front to front", [&] { return store.moveToFront(a, id); }},
        {"unknown step", [&] { return store.moveToFront("node_nobody", id); }},
        {"step of another automation", [&] { return store.move(a, "auto_nobody", 0); }},
    };
    const auto original = steps();
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        const auto seq = lastSeq();
        const int before = pushes;
        EXPECT_FALSE(r.move());
        EXPECT_TRUE(changesAfter(seq).empty());
        EXPECT_EQ(pushes, before);
        EXPECT_EQ(steps(), original);
    }

    auto seq = lastSeq();
    ASSERT_TRUE(store.moveToFront(c, id));
    EXPECT_THAT(steps(), ElementsAre(ElementsAre(c, "0", a, "0.0", "0.0"), ElementsAre(a, "1", b, "0.0", "140.0"),
                                     ElementsAre(b, "2", "NULL", "0.0", "280.0")));
    auto logged = changesAfter(seq);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], (std::vector<std::string>{"automation_nodes", c, "update"}));

    ASSERT_TRUE(store.move(c, id, 2));
    EXPECT_THAT(steps(), ElementsAre(ElementsAre(b, "0", a, "0.0", "0.0"), ElementsAre(a, "1", c, "0.0", "140.0"),
                                     ElementsAre(c, "2", "NULL", "0.0", "280.0")));

    // An offset of 0 rewrites the positions (and their y) as they are.
    sql("UPDATE automation_nodes SET y = 999 WHERE id = '" + a + "'");
    seq = lastSeq();
    ASSERT_TRUE(store.move(a, id, 0));
    EXPECT_EQ(steps()[1][4], "140.0");
    EXPECT_EQ(changesAfter(seq).size(), 3u);
}

TEST_F(AutomationGraphEditTest, AMoveRefusedHalfwayKeepsTheOldOrder) {
    sql("CREATE TEMP TRIGGER automation_move_breaks BEFORE UPDATE OF position ON main.automation_nodes "
        "WHEN new.id = '" +
        b + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto before = dump();
    const int pushesBefore = pushes;
    EXPECT_FALSE(store.moveToFront(c, id));
    EXPECT_FALSE(store.removeNode(a, id));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(pushes, pushesBefore);
    sql("DROP TRIGGER automation_move_breaks");
}

}  // namespace
}  // namespace tavik::test
