#include "core/messaging/message_search.h"

#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tavik::test {
namespace {

TEST(MessageSearchQuery, QuotesEveryWordAndStarsTheLast) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"   \t\n", ""},
        {"\"\"\"", ""},
        {"price", "\"price\"*"},
        {"price list", "\"price\" \"list\"*"},
        {"a\"b", "\"a\" \"b\"*"},
        {"  one\t\ttwo\nthree ", "\"one\" \"two\" \"three\"*"},
        {"it's\u00A0ok*", "\"it's\" \"ok*\"*"},
        {"Café", "\"Café\"*"},
    };
    for (const auto& [typed, query] : cases) EXPECT_EQ(MessageSearch::ftsQuery(typed), query) << typed;
}

class MessageSearchTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        exec(R"(
INSERT INTO threads(id, person_id, channel, updated_at, private) VALUES
  ('t1','p1','ig',1,0), ('t2','p2','ig',1,0), ('t3','p3','ig',1,1), ('t4','p4','ig',1,0);
INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES
  ('m1','t1','in','text','What is the PRICE of coaching?',1,1),
  ('m2','t1','in','text','price again, the price list please',2,1),
  ('m3','t1','out','text','Our price list is attached',3,1),
  ('m4','t2','in','text','Le café était très bon',4,1),
  ('m5','t3','in','text','private price talk',5,1),
  ('m6','t4','in','text','pricing question',6,1);
)");
    }

    // How many searches ran while `work` ran (the index's own inner
    // statements are not counted).
    int searchStatements(const std::function<void()>& work) {
        std::atomic<int> count{0};
        db_->read([&](sqlite3* h) {
            sqlite3_trace_v2(
                h, SQLITE_TRACE_STMT,
                [](unsigned, void* ctx, void*, void* x) {
                    const char* sql = static_cast<const char*>(x);
                    if (std::string(sql ? sql : "").rfind("SELECT DISTINCT t.person_id", 0) == 0)
                        ++*static_cast<std::atomic<int>*>(ctx);
                    return 0;
                },
                &count);
        });
        work();
        db_->read([&](sqlite3* h) { sqlite3_trace_v2(h, 0, nullptr, nullptr); });
        return count.load();
    }
};

TEST_F(MessageSearchTest, FindsEachPersonOnceAndNeverAPrivateThread) {
    EXPECT_EQ(MessageSearch::people(*db_, "price", 300), (std::set<std::string>{"p1"}));
    EXPECT_EQ(MessageSearch::people(*db_, "pric", 300), (std::set<std::string>{"p1", "p4"}));
    EXPECT_EQ(MessageSearch::people(*db_, "price list", 300), (std::set<std::string>{"p1"}));
    EXPECT_EQ(MessageSearch::people(*db_, "private", 300), std::set<std::string>{});
    // Case and accents fold both ways.
    EXPECT_EQ(MessageSearch::people(*db_, "CAFE etait", 300), (std::set<std::string>{"p2"}));
    EXPECT_EQ(MessageSearch::people(*db_, "PRÎCE LIST", 300), (std::set<std::string>{"p1"}));
}

TEST_F(MessageSearchTest, LimitCountsPeopleAndIsAtLeastOne) {
    EXPECT_EQ(MessageSearch::people(*db_, "pric", 0).size(), 1u);
    EXPECT_EQ(MessageSearch::people(*db_, "pric", -5).size(), 1u);
    EXPECT_EQ(MessageSearch::people(*db_, "pric", 2).size(), 2u);
}

TEST_F(MessageSearchTest, AnEmptyQueryRunsNoStatement) {
    EXPECT_EQ(searchStatements([&] { EXPECT_TRUE(MessageSearch::people(*db_, "\" \"", 10).empty()); }), 0);
    EXPECT_EQ(searchStatements([&] { MessageSearch::people(*db_, "price", 10); }), 1);
}

}  // namespace
}  // namespace tavik::test
