// The inbox's rows and how they follow the change log: which changes name
// their conversations (and so reload only those rows) and which ask for the
// full load.
#include "core/messaging/inbox_source.h"
#include "support/inbox_model_fixture.h"

namespace tavik::test {
namespace {

class InboxSourceTest : public InboxModelTest {
protected:
    void SetUp() override {
        InboxModelTest::SetUp();
        lead("p1", "One");
        lead("p2", "Two");
        lead("p3", "Three");
        message("p1", "m1", "in", kStart - 30);
        message("p2", "m2", "in", kStart - 20);
        message("p3", "m3", "in", kStart - 10);
        snapshot = InboxSource::load(*db, kStart);
    }
    std::shared_ptr<InboxSnapshot> snapshot;
};

TEST_F(InboxSourceTest, EachChangeNamesItsConversationsOrAsksForEverything) {
    ASSERT_EQ(snapshot->rows.size(), 3u);
    EXPECT_TRUE(InboxSource::since(*db, *snapshot, kStart).empty());

    struct Case {
        const char* name;
        std::function<void()> write;
        bool full;
        std::set<std::string> people;
    };
    const std::vector<Case> cases = {
        {"a message", [&] { message("p2", "m9", "in", kStart); }, false, {"p2"}},
        {"a person",
         [&] { logged("people", "person/p3", "UPDATE people SET stage = 'won' WHERE id = 'p3'", {}); },
         false,
         {"p3"}},
        {"a tag",
         [&] {
             local("INSERT OR IGNORE INTO tags (id, label, updated_at) VALUES ('t_hot', 'Hot', 1)");
             logged("person_tags", "p1|t_hot",
                    "INSERT INTO person_tags (person_id, tag_id, at) VALUES ('p1', 't_hot', 1)", {});
         },
         false,
         {"p1"}},
        {"a triage verdict",
         [&] {
             logged("summaries", "sum_inbox_state_p2",
                    "INSERT OR REPLACE INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
                    "VALUES ('sum_inbox_state_p2', 'p2', 'inbox_state', '{}', 1, 1)",
                    {});
         },
         false,
         {"p2"}},
        {"a conversation summary changes no row",
         [&] {
             logged("summaries", "sum_chat_p2",
                    "INSERT OR REPLACE INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
                    "VALUES ('sum_chat_p2', 'p2', 'chat', 'x', 1, 1)",
                    {});
         },
         false,
         {}},
        {"a presence beat",
         [&] {
             logged("presence", "me",
                    "INSERT OR REPLACE INTO presence (member_id, state, last_seen_at) VALUES ('me', 'online', 1)", {});
         },
         false,
         {}},
        {"a thread moved to another person: both",
         [&] { logged("threads", "t_p1", "UPDATE threads SET person_id = 'p2' WHERE id = 't_p1'", {}); },
         false,
         {"p1", "p2"}},
        {"a team rename",
         [&] {
             logged("team", "team_owner",
                    "INSERT INTO team (id, name, email, role, active, updated_at) VALUES ('team_owner', 'X', 'x@x', "
                    "'owner', 1, 1)",
                    {});
         },
         true,
         {}},
        {"an excluded handle",
         [&] { logged("excluded_accounts", "p3", "INSERT INTO excluded_accounts (handle, at) VALUES ('p3', 1)", {}); },
         true,
         {}},
        {"a message that is gone",
         [&] { logged("messages", "m1", "DELETE FROM messages WHERE id = 'm1'", {}); },
         true,
         {}},
    };
    for (const auto& c : cases) {
        auto fresh = InboxSource::load(*db, kStart);
        c.write();
        const auto delta = InboxSource::since(*db, *fresh, kStart);
        EXPECT_EQ(delta.full, c.full) << c.name;
        EXPECT_EQ(delta.people, c.people) << c.name;
        // Only the named people's rows are read.
        if (!c.full) {
            EXPECT_EQ(delta.rowsStepped, static_cast<std::int64_t>(delta.rows.size())) << c.name;
            for (const auto& row : delta.rows) EXPECT_TRUE(c.people.count(row->id)) << c.name;
        }
    }
}

TEST_F(InboxSourceTest, AReplacedSnapshotEqualsAFreshLoad) {
    message("p1", "m9", "in", kStart - 1, "newest");
    logged("people", "person/p3", "UPDATE people SET deleted = 1 WHERE id = 'p3'", {});
    const auto delta = InboxSource::since(*db, *snapshot, kStart);
    ASSERT_FALSE(delta.full);
    snapshot->replace(delta.people, delta.rows);
    const auto fresh = InboxSource::load(*db, kStart);
    ASSERT_EQ(snapshot->rows.size(), fresh->rows.size());
    for (std::size_t i = 0; i < fresh->rows.size(); ++i) EXPECT_EQ(*snapshot->rows[i], *fresh->rows[i]) << i;
    EXPECT_EQ(snapshot->rowsOf("p1").size(), 1u);
    EXPECT_TRUE(snapshot->rowsOf("p3").empty());
    EXPECT_EQ(snapshot->byThread.size(), 2u);
}

}  // namespace
}  // namespace tavik::test
