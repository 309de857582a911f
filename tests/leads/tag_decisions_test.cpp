#include "core/leads/tag_decisions.h"

#include "core/leads/tag_store.h"
#include "core/sync/os_mirror.h"
#include "core/util/stable_hash.h"
#include "leads_fixture.h"
#include "support/mirror_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::test {
namespace {

using Ids = std::vector<std::string>;

class TagDecisionsTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        lead("p1", "Ann", "ann");
        store_ = std::make_unique<TagStore>(env());
        TagStore::installReviewClearer([this](const std::string& tag, const std::string& person) {
            cleared_.push_back(person + "|" + tag);
            exec("DELETE FROM tag_reviews WHERE person_id = '" + person + "' AND tag_id = '" + tag + "'");
        });
    }
    void TearDown() override {
        TagStore::installReviewClearer(nullptr);
        store_.reset();
        LeadsTest::TearDown();
    }
    std::string verdicts() {
        return text(
                   "SELECT group_concat(v, ' / ') FROM (SELECT subject || '|' || ref_id || '|' || verdict || '|' || "
                   "said || '|' || corrected || '|' || why || '|' || by AS v FROM corrections ORDER BY at, said)")
            .value_or("");
    }
    std::string decisions() {
        return text(
                   "SELECT group_concat(v, ' / ') FROM (SELECT tag_id || '|' || decision || '|' || why AS v "
                   "FROM tag_decisions ORDER BY rowid)")
            .value_or("");
    }
    std::unique_ptr<TagStore> store_;
    Ids cleared_;
};

TEST_F(TagDecisionsTest, ConfirmingOrRemovingTheAssistantsTagKeepsTheVerdict) {
    exec(
        "INSERT INTO person_tags(person_id, tag_id, at, by, why, confidence, evidence) "
        "VALUES('p1','tag_sig_price',1,'ai','Asked what it costs',0.9,'[\"how much\"]')");
    ASSERT_TRUE(store_->add("Asked for price", "p1"));
    EXPECT_EQ(text("SELECT by || '|' || IFNULL(why,'-') || '|' || IFNULL(confidence,'-') FROM person_tags"),
              "human|-|-");
    // The assistant's row is replaced by then: the correction names the tag
    // and keeps the reason as its why.
    EXPECT_EQ(verdicts(), "tag|tag_sig_price|right|the tag \u201ctag_sig_price\u201d||Asked what it costs|m1");
    EXPECT_EQ(decisions(), "tag_sig_price|yes|Asked what it costs");
    EXPECT_EQ(cleared_, (Ids{"p1|tag_sig_price"}));

    // Hand-applied now: removing it is no verdict on the assistant.
    ASSERT_TRUE(store_->remove("tag_sig_price", "p1"));
    EXPECT_EQ(rows("SELECT 1 FROM tag_decisions"), 1);

    exec("INSERT INTO person_tags(person_id, tag_id, at, by, why) VALUES('p1','tag_obj_price',1,'ai','Too dear')");
    clock_.advance(2);
    ASSERT_TRUE(store_->remove("tag_obj_price", "p1"));
    EXPECT_EQ(text("SELECT verdict || '|' || said || '|' || corrected FROM corrections WHERE ref_id = 'tag_obj_price'"),
              "wrong|the tag \u201ctag_obj_price\u201d|not this tag");
    EXPECT_EQ(text("SELECT decision || '|' || why FROM tag_decisions WHERE tag_id = 'tag_obj_price'"), "no|Too dear");
    EXPECT_EQ(text("SELECT id FROM tag_decisions WHERE tag_id = 'tag_obj_price'"),
              "td_" + stableHash36("p1|tag_obj_price|no|1700000002"));
}

TEST_F(TagDecisionsTest, RemovingAndReaddingWithinOneSecondKeepsBothVerdicts) {
    exec("INSERT INTO person_tags(person_id, tag_id, at, by, why) VALUES('p1','tag_temp_hot',1,'ai','Wants in')");
    exec("INSERT INTO tag_reviews(person_id, tag_id, why, at) VALUES('p1','tag_temp_hot','Wants in',1)");
    ASSERT_TRUE(store_->remove("tag_temp_hot", "p1"));
    exec("INSERT INTO tag_reviews(person_id, tag_id, why, at) VALUES('p1','tag_temp_hot','',1)");
    ASSERT_TRUE(store_->add("Hot lead", "p1"));
    EXPECT_EQ(decisions(), "tag_temp_hot|no|Wants in / tag_temp_hot|yes|");
    // An empty reason confirmed is nothing to correct.
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 1);
}

TEST_F(TagDecisionsTest, AVerdictWithoutAnyReasonNamesTheTag) {
    TagDecisions::record("p1", "tag_sig_call", "yes", "", env());
    EXPECT_EQ(text("SELECT said || '|' || verdict FROM corrections"), "the tag \u201ctag_sig_call\u201d|right");
    writable_ = false;
    TagDecisions::record("p1", "tag_sig_fast", "no", "", env());
    EXPECT_EQ(rows("SELECT 1 FROM tag_decisions"), 1);
}

TEST_F(TagDecisionsTest, LearningSendsTheExampleUpAtOnce) {
    MirrorServer server;
    pointAt(server.baseUrl());
    db_->setMetaValue("os.mirror.swept", std::to_string(clock_.now()));
    db_->setMetaValue("os.mirror.sweptAt", std::to_string(clock_.now()));
    OSMirror::Options options;
    options.deviceId = "mac-1";
    OSMirror mirror(*db_, options);
    ASSERT_TRUE(store_->add("Hot lead", "p1"));

    TagLearn::learn("Hot lead", "p1", true, mirror);
    TagLearn::learn("", "p1", false, mirror);
    TagLearn::learn("Hot lead", "", false, mirror);
    TagLearn::settle();
    EXPECT_TRUE(server.log("person_tags").empty());

    TagLearn::learn("Hot lead", "p1", false, mirror);
    TagLearn::settle();
    ASSERT_FALSE(server.log("person_tags").empty());
    EXPECT_EQ(server.log("person_tags").front().key, "p1|tag_temp_hot");
}

}  // namespace
}  // namespace tavik::test
