// Team notes on a lead: listing, listing by author, removing through the
// logged write, and finding mentioned teammates.
#include "core/leads/note_store.h"
#include "leads/leads_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::test {
namespace {

class NoteStoreTest : public LeadsTest {
protected:
    void note(const std::string& id, const std::string& person, const std::string& author, double at,
              const std::string& mentions = "NULL") {
        exec("INSERT INTO notes(id, person_id, author_id, body, mentions, created_at, updated_at) VALUES('" + id +
             "','" + person + "','" + author + "','body " + id + "'," + mentions + "," + std::to_string(at) + ",1)");
    }
};

TEST_F(NoteStoreTest, ALeadsNotesComeNewestFirstAtMostAPage) {
    lead("p1", "Ann", "ann");
    exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
        "INSERT INTO notes(id, person_id, author_id, body, created_at, updated_at) "
        "SELECT 'n' || i, 'p1', 'm1', 'note ' || i, 1000 + i, 1 FROM n");
    note("other", "p2", "m1", 5000);
    const auto notes = NoteStore::load("p1", env());
    ASSERT_EQ(notes.size(), 200u);
    EXPECT_EQ(notes.front().id, "n250");
    EXPECT_EQ(notes.back().id, "n51");
    EXPECT_EQ(notes.front(), (PersonNote{"n250", "note 250", "m1", "p1", {}, 1250}));
    EXPECT_TRUE(NoteStore::load("", env()).empty());
}

TEST_F(NoteStoreTest, StoredMentionsAndAuthorsReadAsStored) {
    lead("p1", "Ann", "ann");
    exec(
        "INSERT INTO notes(id, person_id, author_id, body, mentions, created_at, updated_at) VALUES"
        "('a', 'p1', NULL, 'x', ',m1,,m2,', 2, 1), ('b', 'p1', 'm1', 'y', 'm1, m2', 1, 1)");
    const auto notes = NoteStore::load("p1", env());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].authorId, "");
    EXPECT_EQ(notes[0].mentionIds, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(notes[1].mentionIds, (std::vector<std::string>{"m1", " m2"}));
}

TEST_F(NoteStoreTest, ByAuthorLeavesOutDeletedLeadsAndStopsAtTheLimit) {
    lead("p1", "Ann", "ann");
    lead("p2", "Gone", "gone");
    exec("UPDATE people SET deleted = 1 WHERE id = 'p2'");
    for (int i = 0; i < 70; ++i) note("a" + std::to_string(i), "p1", "m1", 100 + i);
    note("gone", "p2", "m1", 9999);
    note("theirs", "p1", "m2", 9998);
    const auto mine = NoteStore::byAuthor("m1", 60, env());
    ASSERT_EQ(mine.size(), 60u);
    EXPECT_EQ(mine.front().first.id, "a69");
    EXPECT_EQ(mine.front().first.personId, "p1");
    EXPECT_EQ(mine.front().second, "Ann");
    EXPECT_TRUE(NoteStore::byAuthor("", 60, env()).empty());
}

TEST_F(NoteStoreTest, RemovingDeletesOnlyThatLeadsNoteAndTouchesTheLead) {
    lead("p1", "Ann", "ann");
    lead("p2", "Ben", "ben");
    note("n1", "p1", "m1", 10);
    note("n2", "p2", "m1", 10);
    exec("DELETE FROM changes");

    EXPECT_TRUE(NoteStore::remove("n1", "p1", env()));
    EXPECT_EQ(rows("SELECT 1 FROM notes WHERE id = 'n1'"), 0);
    EXPECT_EQ(rows("SELECT 1 FROM changes WHERE op = 'delete'"), 1);
    EXPECT_EQ(rows("SELECT 1 FROM changes WHERE tbl = 'notes' AND key = 'n1' AND op = 'delete'"), 1);
    EXPECT_EQ(rows("SELECT 1 FROM people WHERE id = 'p1' AND updated_at = 1700000000.25"), 1)
        << "touched with the clock's time";

    // Another lead's note, an unknown id, or writes switched off: nothing.
    exec("DELETE FROM changes; UPDATE people SET updated_at = 1");
    EXPECT_FALSE(NoteStore::remove("n2", "p1", env()));
    EXPECT_FALSE(NoteStore::remove("missing", "p1", env()));
    writable_ = false;
    EXPECT_FALSE(NoteStore::remove("n2", "p2", env()));
    writable_ = true;
    EXPECT_EQ(rows("SELECT 1 FROM notes WHERE id = 'n2'"), 1);
    EXPECT_EQ(rows("SELECT 1 FROM changes"), 0);
    EXPECT_EQ(rows("SELECT 1 FROM people WHERE updated_at <> 1"), 0);
}

TEST(NoteMentionsTest, MembersAreFoundByTheirWholeNameLongestFirst) {
    auto member = [](std::string id, std::string name) {
        TeamMember m;
        m.id = std::move(id);
        m.name = std::move(name);
        return m;
    };
    const std::vector<TeamMember> roster = {member("ann", "Ann"), member("bob", "Bob"), member("annmarie", "Ann Marie"),
                                            member("nameless", "")};
    struct Case {
        const char* text;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"@ann marie can you and @ANN MARIE check", {"annmarie", "ann"}},
        {"ping @Ann Marie", {"annmarie", "ann"}},
        {"@Ann only", {"ann"}},
        {"@bob then @ann", {"ann", "bob"}},
        {"Ann Marie and Bob, no at sign", {}},
        {"just an @ sign", {}},
        {"@Ann-Marie is not the same name", {"ann"}},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteStore::mentions(c.text, roster), c.ids) << c.text;
    EXPECT_EQ(NoteStore::mentions("@ann marie and @ANN MARIE", {member("annmarie", "Ann Marie"), member("bob", "Bob")}),
              std::vector<std::string>{"annmarie"});
}

}  // namespace
}  // namespace tavik::test
