// The mirror's shared table rules on a real store: names, keys, rows, the
// comparison and binding of values, and the writes of server rows.
#include "core/sync/mirror_tables.h"

#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/stable_hash.h"
#include "mirror_fixture.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using nlohmann::json;

class MirrorTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(test::migratedStore() / "tavik.sqlite", dir.path() / "tavik.sqlite");
        db = std::make_unique<TavikDB>(dir.path());
        db->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(
            sql("INSERT INTO people(id, display_name, handle, updated_at) VALUES('p1','Ana','ana',1.5);"
                "INSERT INTO person_tags(person_id, tag_id, at) VALUES('p1','t1',2);"
                "CREATE TABLE nokey(a TEXT, b TEXT);"
                "CREATE TABLE parent(id TEXT PRIMARY KEY, name TEXT, extra TEXT, photo BLOB);"
                "CREATE TABLE child(id TEXT PRIMARY KEY, parent_id TEXT REFERENCES parent(id) ON DELETE CASCADE);"
                "INSERT INTO parent VALUES('x','old','kept',x'0102');"
                "INSERT INTO child VALUES('c1','x');"));
    }
    void TearDown() override { db.reset(); }

    bool sql(const std::string& text) {
        return db->writeLocal([&](sqlite3* h) {
            char* err = nullptr;
            bool ok = sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
            if (!ok) ADD_FAILURE() << err;
            sqlite3_free(err);
            return ok;
        });
    }
    template <typename F>
    auto onStore(F&& f) {
        std::optional<std::invoke_result_t<F&, sqlite3*>> out;
        db->read([&](sqlite3* h) { out.emplace(f(h)); });
        return *out;
    }

    test::TempDir dir;
    std::unique_ptr<TavikDB> db;
    MirrorTables tables;
};

TEST_F(MirrorTablesTest, OnlyPlainAsciiNamesOfOrdinaryTablesMayReachSql) {
    for (const char* name : {"people", "Team_2", "ABC", "link_clicks"}) EXPECT_TRUE(MirrorTables::safe(name)) << name;
    for (const char* name : {"", "peo ple", "a-b", "msg_fts", "x_fts_y", "peo\"ple", "people;drop", "sqlite_master",
                             "SQLITE_sequence", "\xC3\x84pfel", "p\xD9\xA1"})
        EXPECT_FALSE(MirrorTables::safe(name)) << name;
    EXPECT_EQ(MirrorTables::quoted("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(MirrorTables::excludedTables().size(), 10u);
    EXPECT_EQ(MirrorTables::deviceTag("dev-1"), stableHash36("osmirror|dev-1"));
}

TEST_F(MirrorTablesTest, ChangeKeysMapToKeyValues) {
    using Parts = MirrorTables::KeyParts;
    struct Case {
        const char* table;
        const char* key;
        std::optional<Parts> parts;
    };
    const Case cases[] = {
        {"people", "person/p1", Parts{{"id", "p1"}}},
        {"people", "p1", Parts{{"id", "p1"}}},
        {"people", "person/", Parts{{"id", ""}}},
        {"person_tags", "p1|t1", Parts{{"person_id", "p1"}, {"tag_id", "t1"}}},
        {"person_tags", "p1||", std::nullopt},
        {"person_tags", "p1", std::nullopt},
        {"nokey", "a", std::nullopt},
        {"missing", "a", std::nullopt},
        {"temp_access", "a", std::nullopt},
    };
    // A temporary table of the connection is not one of the store's tables.
    db->read([](sqlite3* h) { sqlite3_exec(h, "CREATE TEMP TABLE temp_access(id TEXT PRIMARY KEY)", 0, 0, 0); });
    for (const auto& c : cases)
        EXPECT_EQ(onStore([&](sqlite3* h) { return tables.keyParts(h, c.table, c.key); }), c.parts)
            << c.table << " " << c.key;
    EXPECT_FALSE(onStore([&](sqlite3* h) { return tables.rowJSON(h, "people", "person/"); }));
    EXPECT_TRUE(onStore([&](sqlite3* h) { return tables.columns(h, "nokey"); }).size() == 2);
}

TEST_F(MirrorTablesTest, RowsReadByStorageClassWithBlobsAsNull) {
    auto row = onStore([&](sqlite3* h) { return tables.rowJSON(h, "people", "person/p1"); });
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["display_name"], "Ana");
    EXPECT_EQ((*row)["updated_at"], 1.5);
    EXPECT_EQ((*row)["archived"], 0);
    EXPECT_TRUE((*row)["email"].is_null());
    auto parent = onStore([&](sqlite3* h) { return tables.rowJSON(h, "parent", "x"); });
    ASSERT_TRUE(parent);
    EXPECT_TRUE((*parent)["photo"].is_null());
}

TEST_F(MirrorTablesTest, ServerRowsCompareByTheServersColumnsOnly) {
    struct Case {
        json local, server;
        bool same;
    };
    const Case cases[] = {
        {{{"n", 1}}, {{"n", 1.0000005}}, true},
        {{{"n", 1}}, {{"n", 1.00001}}, false},
        {{{"a", "x"}}, {{"a", "x"}, {"b", nullptr}}, true},
        {{{"a", "x"}}, {{"a", "x"}, {"b", ""}}, true},
        {{{"a", "x"}}, {{"a", "x"}, {"b", "y"}}, false},
        {{{"a", "x"}}, json::object(), true},
        {{{"a", "5"}}, {{"a", 5}}, true},
        {{{"a", "a"}}, {{"a", "A"}}, false},
        {{{"a", nullptr}}, {{"a", ""}}, false},
        {{{"a", 1}}, {{"a", true}}, true},
        {{{"a", "[1,2]"}}, {{"a", json::array({1, 2})}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MirrorTables::sameRow(c.local, c.server), c.same) << c.local << " / " << c.server;
}

TEST_F(MirrorTablesTest, JsonValuesBindAsSqlValues) {
    EXPECT_EQ(MirrorTables::bind(true), DemoSeed::B(std::int64_t{1}));
    EXPECT_EQ(MirrorTables::bind(2.5), DemoSeed::B(2.5));
    EXPECT_EQ(MirrorTables::bind(7), DemoSeed::B(std::int64_t{7}));
    EXPECT_EQ(MirrorTables::bind(nullptr), DemoSeed::B(std::monostate{}));
    EXPECT_EQ(MirrorTables::bind("x"), DemoSeed::B(std::string("x")));
    EXPECT_EQ(MirrorTables::bind(json::array({1, 2})), DemoSeed::B(std::string("[1,2]")));
}

TEST_F(MirrorTablesTest, AServerRowUpdatesInPlaceAndRowsThatReferToItStay) {
    std::int64_t rowidBefore = onStore([](sqlite3* h) {
        Statement st(h, "SELECT rowid FROM parent WHERE id='x'");
        st.step();
        return st.int64(0);
    });
    ASSERT_TRUE(db->writeLocal([&](sqlite3* h) {
        return tables.upsert(h, "parent", {{"id", "x"}, {"name", "new"}, {"nope", 1}});
    }));
    auto parent = onStore([&](sqlite3* h) { return tables.rowJSON(h, "parent", "x"); });
    EXPECT_EQ((*parent)["name"], "new");
    EXPECT_EQ((*parent)["extra"], "kept");  // a column the server did not send keeps its value
    EXPECT_EQ(db->count("child"), 1);
    EXPECT_EQ(onStore([](sqlite3* h) {
                  Statement st(h, "SELECT rowid FROM parent WHERE id='x'");
                  st.step();
                  return st.int64(0);
              }),
              rowidBefore);

    // New rows are inserted; rows without their key or with no known column are not written.
    EXPECT_TRUE(db->writeLocal([&](sqlite3* h) {
        return tables.upsert(h, "person_tags", {{"person_id", "p1"}, {"tag_id", "t2"}, {"at", 3}});
    }));
    EXPECT_EQ(db->count("person_tags"), 2);
    EXPECT_FALSE(db->writeLocal([&](sqlite3* h) { return tables.upsert(h, "parent", {{"nope", 1}}); }));
    EXPECT_FALSE(db->writeLocal([&](sqlite3* h) { return tables.upsert(h, "parent", {{"name", "keyless"}}); }));
    EXPECT_FALSE(db->writeLocal([&](sqlite3* h) {
        return tables.upsert(h, "parent", {{"id", nullptr}, {"name", "n"}});
    }));
    EXPECT_EQ(db->count("parent"), 1);

    EXPECT_TRUE(db->writeLocal([&](sqlite3* h) { return tables.remove(h, "person_tags", "p1|t1"); }));
    EXPECT_TRUE(db->writeLocal([&](sqlite3* h) { return tables.remove(h, "person_tags", "p1|gone"); }));
    EXPECT_EQ(db->count("person_tags"), 1);
}

}  // namespace
}  // namespace tavik
