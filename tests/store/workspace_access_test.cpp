#include "core/store/workspace_access.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using nlohmann::json;

class WorkspaceAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorkspaceAccess::resetForTesting();
        db = std::make_unique<TavikDB>(dir.path());
        db->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->writeLocal([](sqlite3* h) {
            const char* sql =
                "INSERT INTO people(id, display_name, updated_at) VALUES('p1','A',1),('p2','B',1),('o''neil','C',1);"
                "INSERT INTO notes(id, person_id, body, created_at, updated_at) "
                "VALUES('n1','p1','x',1,1),('n2','p2','y',1,1);"
                "INSERT INTO channels(id, name, created_at, updated_at) "
                "VALUES('lead:p1','L1',1,1),('lead:p2','L2',1,1),"
                "('lead:o''neil','L3',1,1),('dm_s1__s2','D',1,1),('dm_s3__s4','E',1,1);"
                "INSERT INTO automations(id, name, trigger_kind, created_at, updated_at) VALUES('a1','Flow','dm',1,1);"
                "INSERT INTO tags(id, label, updated_at) VALUES('t1','Hot',1);";
            char* err = nullptr;
            bool ok = sqlite3_exec(h, sql, nullptr, nullptr, &err) == SQLITE_OK;
            if (!ok) ADD_FAILURE() << err;
            sqlite3_free(err);
            return ok;
        }));
    }

    std::string ids(const std::string& table, const std::string& column = "id") {
        std::string out;
        db->read([&](sqlite3* h) {
            Statement st(h, "SELECT group_concat(" + column + ", ',') FROM (SELECT " + column + " FROM " + table +
                                " ORDER BY 1)");
            if (st.step() == SQLITE_ROW) out = st.text(0);
        });
        return out;
    }

    test::TempDir dir;
    std::unique_ptr<TavikDB> db;
};

TEST_F(WorkspaceAccessTest, SetterKeepsOnlyWhatIsGrantedAndNothingTravels) {
    json snap = {{"revision", "r1"},
                 {"role", "setter"},
                 {"identity", "me"},
                 {"seat", "s2"},
                 {"persons", {"p1", "o'neil", std::string("p2\0x", 4), "x'); DELETE FROM people; --"}},
                 {"deniedTables", {"tags", "meta", "changes", "msg_fts", "nope", "x;y"}}};
    ASSERT_TRUE(WorkspaceAccess::apply(snap, *db));
    EXPECT_EQ(ids("people"), "o'neil,p1");
    EXPECT_EQ(ids("notes"), "n1");
    EXPECT_EQ(ids("channels"), "dm_s1__s2,general,lead:o'neil,lead:p1");
    EXPECT_EQ(db->count("automations"), 0);
    EXPECT_EQ(db->count("tags"), 0);
    EXPECT_GT(db->count("meta"), 0);
    EXPECT_EQ(db->count("changes"), 0);
    EXPECT_EQ(WorkspaceAccess::role("owner", "me"), "setter");
    EXPECT_EQ(WorkspaceAccess::role("owner", "someone else"), "owner");
}

TEST_F(WorkspaceAccessTest, OwnerKeepsEverythingAndAcknowledgedRevisionsAreNotFilteredAgain) {
    ASSERT_TRUE(WorkspaceAccess::apply({{"revision", "r1"}, {"role", "owner"}}, *db));
    EXPECT_EQ(ids("people"), "o'neil,p1,p2");
    WorkspaceAccess::acknowledge({{"revision", "r1"}}, *db);
    EXPECT_EQ(db->metaValue("workspace.access.revision"), "r1");
    // Same revision, different lists: no row changes.
    ASSERT_TRUE(WorkspaceAccess::apply({{"revision", "r1"}, {"role", "setter"}, {"persons", json::array()}}, *db));
    EXPECT_EQ(ids("people"), "o'neil,p1,p2");
}

TEST_F(WorkspaceAccessTest, SnapshotsWithoutARealRevisionAreRefused) {
    for (const json& snap : {json{{"role", "setter"}}, json{{"revision", ""}, {"role", "setter"}},
                             json{{"revision", 7}, {"role", "setter"}}, json{{"revision", "r"}}}) {
        EXPECT_FALSE(WorkspaceAccess::apply(snap, *db)) << snap.dump();
    }
    EXPECT_EQ(ids("people"), "o'neil,p1,p2");
    // A revision that never filtered here is not acknowledged.
    WorkspaceAccess::acknowledge({{"revision", "r9"}}, *db);
    EXPECT_EQ(db->metaValue("workspace.access.revision"), std::nullopt);
}

TEST_F(WorkspaceAccessTest, FailedFilterRemovesNothing) {
    db->read([](sqlite3* h) {
        sqlite3_exec(h, "CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.channels BEGIN SELECT RAISE(ABORT,'no'); END",
                     nullptr, nullptr, nullptr);
    });
    EXPECT_FALSE(WorkspaceAccess::apply({{"revision", "r2"}, {"role", "setter"}}, *db));
    EXPECT_EQ(ids("people"), "o'neil,p1,p2");
    EXPECT_EQ(WorkspaceAccess::role("fallback", "me"), "fallback");
}

TEST_F(WorkspaceAccessTest, PermissionsFollowRoleAndIdentity) {
    EXPECT_TRUE(WorkspaceAccess::permits("automations", "owner", "me"));
    EXPECT_FALSE(WorkspaceAccess::permits("automations", "manager", "me"));
    ASSERT_TRUE(WorkspaceAccess::apply({{"revision", "r3"},
                                        {"role", "manager"},
                                        {"identity", "me"},
                                        {"permissions", {{"automations", true}, {"pay", "yes"}}}},
                                       *db));
    EXPECT_TRUE(WorkspaceAccess::permits("automations", "manager", "me"));
    EXPECT_FALSE(WorkspaceAccess::permits("automations", "manager", "you"));
    EXPECT_FALSE(WorkspaceAccess::permits("pay", "manager", "me"));
    EXPECT_FALSE(WorkspaceAccess::permits("automations", "setter", "me"));
    EXPECT_EQ(db->count("automations"), 1);  // granted, so kept
}

}  // namespace
}  // namespace tavik
