// Names written into SQL: which ones pass the check, how they are quoted, and
// the table shapes read through the quoted name.
#include "core/store/sql_identifier.h"
#include "core/store/table_info.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace tavik {
namespace {

using namespace std::string_literals;

TEST(SqlIdentifier, OnlyAsciiLettersDigitsAndUnderscorePass) {
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {
        {"people", true},     {"Team_2", true},        {"_", true},    {"2fa", true},  // a leading digit is allowed:
                                                                                       // names are always quoted
        {"", false},          {"peo ple", false},      {"a-b", false}, {"peo\"ple", false}, {"people;drop", false},
        {"a\0b"s, false},     {"\xC3\x84pfel", false},  // Ä in UTF-8
        {"p\xD9\xA1", false},                           // an Arabic-Indic digit
        {"caf\xE9", false},                             // é in Latin-1, a letter in some locales
    };
    for (const auto& c : cases) EXPECT_EQ(plainSqlIdentifier(c.name), c.plain) << c.name;

    EXPECT_EQ(quotedSqlIdentifier("people"), "\"people\"");
    EXPECT_EQ(quotedSqlIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(quotedSqlIdentifier(""), "\"\"");
}

TEST(TableInfo, ColumnsInDeclaredOrderAndKeyInKeyOrder) {
    test::TempDir dir;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "t.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE pairs(b TEXT, a TEXT, n INTEGER, PRIMARY KEY(a, b));"
                           "CREATE TABLE \"odd\"\"name\"(id TEXT PRIMARY KEY);"
                           "CREATE TEMP TABLE pairs(x TEXT PRIMARY KEY);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    const auto main = TableInfo::read(db, "pairs", "main");
    EXPECT_EQ(main.columns, (std::vector<std::string>{"b", "a", "n"}));
    EXPECT_EQ(main.key, (std::vector<std::string>{"a", "b"}));
    // Unqualified, the temporary table of the connection comes first.
    EXPECT_EQ(TableInfo::read(db, "pairs").key, std::vector<std::string>{"x"});
    EXPECT_EQ(TableInfo::read(db, "odd\"name").key, std::vector<std::string>{"id"});
    const auto none = TableInfo::read(db, "missing", "main");
    EXPECT_TRUE(none.columns.empty());
    EXPECT_TRUE(none.key.empty());
    sqlite3_close(db);
}

}  // namespace
}  // namespace tavik
