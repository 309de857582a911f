#include "core/leads/tag_store.h"

#include "leads_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::test {
namespace {

using Ids = std::vector<std::string>;

class TagStoreTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        lead("p1", "Ann", "ann");
        store_ = std::make_unique<TagStore>(env());
    }
    void TearDown() override {
        store_.reset();
        LeadsTest::TearDown();
    }
    Ids tagsOf(const std::string& person) {
        Ids ids;
        for (const auto& t : PersonTagPresentation::load(person, env())) ids.push_back(t.id() + ":" + t.by);
        return ids;
    }
    void applied(const std::string& tag, const std::string& by, double at = 10, const std::string& why = "") {
        exec("INSERT OR REPLACE INTO person_tags(person_id, tag_id, at, by, why) VALUES('p1','" + tag + "'," +
             std::to_string(at) + ",'" + by + "','" + why + "')");
    }
    Ids catalogueIds() {
        Ids ids;
        for (const auto& t : store_->all()) ids.push_back(t.id);
        return ids;
    }
    std::unique_ptr<TagStore> store_;
};

TEST_F(TagStoreTest, MadeIdsKeepLettersAndNumbersOfAnyScript) {
    const std::vector<std::pair<std::string, std::string>> cases{{"Hot lead", "tag_hot_lead"},
                                                                 {"  Price?  ", "tag_price_"},
                                                                 {"", "tag_"},
                                                                 {"Café Crème", "tag_café_crème"},
                                                                 {"Cafe\u0301", "tag_cafe\u0301"},
                                                                 {"🔥 hot", "tag___hot"},
                                                                 {"ПРИВЕТ 2", "tag_привет_2"},
                                                                 {"a--b", "tag_a__b"}};
    for (const auto& [label, id] : cases) EXPECT_EQ(TagStore::id(label), id) << label;
}

TEST_F(TagStoreTest, LabelsResolveToTheBuiltInTagFirst) {
    exec(
        "INSERT INTO tags(id, label, updated_at) VALUES('tag_pitching_us','pitching US',1),"
        "('tag_b','Twin',1),('tag_a','twin',1)");
    EXPECT_EQ(TagStore::resolveId(" Pitching us ", env()), "tag_risk_pitching");
    EXPECT_EQ(TagStore::resolveId("TWIN", env()), "tag_a");
    EXPECT_EQ(TagStore::resolveId("Brand new!", env()), "tag_brand_new_");

    // The built-in row keeps what makes it built-in; only its label follows the typing.
    const auto before = text(
        "SELECT kind || '|' || facet || '|' || exclusive || '|' || hidden || '|' || rule "
        "FROM tags WHERE id = 'tag_temp_hot'");
    ASSERT_TRUE(store_->add("  hot lead ", "p1"));
    EXPECT_EQ(tagsOf("p1"), (Ids{"tag_temp_hot:human"}));
    EXPECT_EQ(text("SELECT kind || '|' || facet || '|' || exclusive || '|' || hidden || '|' || rule "
                   "FROM tags WHERE id = 'tag_temp_hot'"),
              before);
    EXPECT_EQ(text("SELECT label FROM tags WHERE id = 'tag_temp_hot'"), "hot lead");
    EXPECT_EQ(text("SELECT added_by || '|' || at FROM person_tags"), "m1|1700000000.25");

    // A label nobody knew becomes a catalogue tag of its own.
    ASSERT_TRUE(store_->add("Brand new!", "p1"));
    EXPECT_EQ(text("SELECT IFNULL(kind,'-') || IFNULL(facet,'-') FROM tags WHERE id = 'tag_brand_new_'"), "--");
    EXPECT_NE(std::find(catalogueIds().begin(), catalogueIds().end(), "tag_brand_new_"), catalogueIds().end());
}

TEST_F(TagStoreTest, AnExclusiveFacetKeepsOneTagInTheSameWrite) {
    applied("tag_temp_hot", "human");
    ASSERT_TRUE(store_->add("Warm", "p1"));
    EXPECT_EQ(tagsOf("p1"), (Ids{"tag_temp_warm:human"}));
    // The sibling's removal travels in the add's own transaction.
    EXPECT_EQ(text("SELECT group_concat(key || ':' || op, ' ') FROM changes WHERE tbl = 'person_tags'"),
              "p1|tag_temp_warm:insert p1|tag_temp_hot:delete");

    // An automation leaves a hand-applied sibling and replaces the assistant's.
    applied("tag_temp_cold", "ai", 11);
    applied("tag_temp_hot", "human", 12);
    exec("DELETE FROM person_tags WHERE tag_id = 'tag_temp_warm'");
    ASSERT_TRUE(TagStore::addByAutomation("temp warm", "p1", " from a flow ", env()));
    EXPECT_EQ(tagsOf("p1"), (Ids{"tag_temp_hot:human", "tag_temp_warm:automation"}));
    EXPECT_EQ(text("SELECT label || '|' || why FROM tags JOIN person_tags ON tag_id = id WHERE id = 'tag_temp_warm'"),
              "temp warm| from a flow ");

    // The standalone clearing names what it set out to remove.
    EXPECT_EQ(TagStore::clearFacet("tag_temp_cold", "p1", true, env()), (Ids{"temp warm"}));
    EXPECT_EQ(TagStore::clearFacet("tag_sig_price", "p1", false, env()), Ids{});
    EXPECT_EQ(tagsOf("p1"), (Ids{"tag_temp_hot:human"}));
}

TEST_F(TagStoreTest, AFailedAddLeavesTheSiblingsInPlace) {
    applied("tag_temp_hot", "human");
    exec(
        "CREATE TRIGGER refuse_warm BEFORE INSERT ON person_tags WHEN NEW.tag_id = 'tag_temp_warm' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto before = probe().dump({"person_tags", "people"});
    EXPECT_FALSE(store_->add("Warm", "p1"));
    EXPECT_FALSE(TagStore::addByAutomation("temp warm", "p1", "", env()));
    EXPECT_EQ(probe().dump({"person_tags", "people"}), before);

    writable_ = false;
    EXPECT_FALSE(store_->add("Asked for price", "p1"));
    EXPECT_FALSE(store_->remove("tag_temp_hot", "p1"));
    for (const auto& [label, person] : std::vector<std::pair<std::string, std::string>>{{" ", "p1"}, {"Warm", ""}})
        EXPECT_FALSE(store_->add(label, person)) << label;
    EXPECT_EQ(probe().dump({"person_tags", "people"}), before);
}

TEST_F(TagStoreTest, HiddenAndOutboundTagsAreNeverListed) {
    applied("tag_temp_unknown", "ai", 1);
    applied("tag_origin_outbound", "ai", 2);
    exec(
        "INSERT INTO tags(id, label, facet, updated_at) VALUES('tag_out2',' Outbound ','origin',1),"
        "('tag_out3','Outbound','source',1)");
    applied("tag_out2", "human", 3);
    applied("tag_out3", "human", 4);
    exec("UPDATE person_tags SET evidence = '[\"said so\"]', confidence = 0.9 WHERE tag_id = 'tag_out3'");
    const auto listed = PersonTagPresentation::load("p1", env());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id(), "tag_out3");
    EXPECT_EQ(listed[0].evidence, (Ids{"said so"}));
    EXPECT_DOUBLE_EQ(listed[0].confidence, 0.9);

    int told = 0;
    auto watch = store_->observe([&] { ++told; });
    store_->loadAll();
    store_->loadAll();
    EXPECT_EQ(told, 1);
    const auto ids = catalogueIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "tag_temp_unknown"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "tag_temp_hot"), 1);
    EXPECT_EQ(ids.size(), 37u + 2u);
}

TEST_F(TagStoreTest, RemovalsStampThePersonEvenForATagNotCarried) {
    applied("tag_hot_lead", "automation");
    applied("tag_temp_hot", "human", 11);
    clock_.advance(5);
    ASSERT_TRUE(TagStore::removeByAutomation("Hot lead", "p1", env()));
    EXPECT_EQ(tagsOf("p1"), (Ids{"tag_temp_hot:human"}));
    ASSERT_TRUE(store_->remove("tag_sig_call", "p1"));
    EXPECT_EQ(text("SELECT updated_at FROM people WHERE id = 'p1'"), "1700000005.25");
    EXPECT_EQ(text("SELECT group_concat(key || ':' || op, ' ') FROM changes WHERE tbl = 'person_tags'"),
              "p1|tag_hot_lead:delete p1|tag_sig_call:delete");
}

}  // namespace
}  // namespace tavik::test
