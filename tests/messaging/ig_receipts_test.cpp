#include "core/messaging/ig_receipts.h"
#include "core/messaging/ig_comment.h"
#include "core/messaging/ig_edits.h"
#include "core/messaging/ig_reactions.h"
#include "core/messaging/ig_reader_notes.h"
#include "ig_reader_fixture.h"

namespace tavik::test {
namespace {

class IGReceiptsTest : public IGReaderTest {
protected:
    void SetUp() override {
        IGReaderTest::SetUp();
        inbound_->apply("", false, message("abc", "in-1", "hi", 1000), std::nullopt);
        for (int i = 1; i <= 5; ++i)
            inbound_->apply("", true,
                            echoOf("abc", "out-" + std::to_string(i), "reply " + std::to_string(i), 1000.0 * (10 + i)),
                            std::nullopt);
        exec("UPDATE messages SET delivered_at = NULL");
    }
    int readCount() { return static_cast<int>(number("SELECT COUNT(*) FROM messages WHERE read_at IS NOT NULL")); }
};

TEST_F(IGReceiptsTest, SeenAndDeliveredOnlyFillEmptyStampsUpToTheMessage) {
    IGReceipts receipts(*db_, clock_);
    auto seen = [](const std::string& mid) { return json{{"read", {{"mid", mid}}}}; };
    EXPECT_EQ(receipts.apply("messaging_seen", "abc", seen("out-3")), 3);
    EXPECT_EQ(readCount(), 3);
    EXPECT_EQ(receipts.apply("messaging_seen", "abc", seen("out-5")), 2);
    EXPECT_EQ(receipts.apply("messaging_seen", "abc", seen("out-5")), 0);  // nothing left to stamp
    EXPECT_EQ(receipts.apply("messaging_seen", "abc", seen("in-1")), 0);   // not one of ours
    EXPECT_EQ(receipts.apply("messaging_seen", "abc", json::object()), 0);

    EXPECT_EQ(
        receipts.apply("message_deliveries", "abc", {{"delivery", {{"mids", json::array()}, {"watermark", 9e12}}}}), 0);
    EXPECT_EQ(receipts.apply("messaging_deliveries", "abc", {{"delivery", {{"watermark", 12000}}}}), 2);
    EXPECT_EQ(receipts.apply("messaging_deliveries", "nobody", {{"delivery", {{"watermark", 99000}}}}), 0);
    EXPECT_EQ(receipts.apply("messaging_deliveries", "abc", {{"delivery", {{"mids", {"out-4", "", 7}}}}}), 2);
    EXPECT_EQ(number("SELECT COUNT(*) FROM messages WHERE delivered_at IS NULL AND direction = 'out'"), 1);
}

TEST_F(IGReceiptsTest, ReactionsAndEditsMarkTheMessage) {
    IGReactions reactions(*db_, clock_);
    auto react = [&](json reaction) {
        reaction["mid"] = "out-1";
        return reactions.apply({{"reaction", reaction}});
    };
    const struct {
        json reaction;
        std::optional<std::string> stored;
    } cases[] = {
        {{{"reaction", "LoVe"}, {"emoji", "\xF0\x9F\x94\xA5"}}, "\xE2\x9D\xA4\xEF\xB8\x8F"},
        {{{"reaction", "other"}, {"emoji", "\xE2\x9D\xA4"}}, "\xE2\x9D\xA4\xEF\xB8\x8F"},
        {{{"reaction", "other"}, {"emoji", " \xF0\x9F\x94\xA5\t"}}, "\xF0\x9F\x94\xA5"},
        {{{"reaction", "haha"}}, "\xF0\x9F\x98\x82"},
        {{{"reaction", "other"}, {"emoji", "   "}}, std::nullopt},
        {{{"action", "unreact"}, {"reaction", "love"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(react(c.reaction), 1) << c.reaction.dump();
        EXPECT_EQ(value("SELECT reaction FROM messages WHERE external_id = 'out-1'"), c.stored) << c.reaction.dump();
    }
    EXPECT_EQ(reactions.apply({{"reaction", {{"mid", "not-here"}, {"reaction", "love"}}}}), 0);

    IGEdits edits(*db_, clock_);
    EXPECT_EQ(edits.mark("in-1"), 1);
    EXPECT_EQ(number("SELECT edited_at FROM messages WHERE external_id = 'in-1'"), clock_.now());
    EXPECT_EQ(edits.mark("not-here"), 0);
    EXPECT_EQ(edits.mark(""), 0);
}

TEST_F(IGReaderTest, CommentsAreRecordedOnceOnTheirAuthorAndNeverOurOwn) {
    std::vector<std::string> media;
    hooks_.noteMedia = [&](const IGHooks::Media& m) { media.push_back(m.id + "/" + m.kind); };
    IGComment comments(*db_, clock_, *inbound_, [this] { return hooks_; });
    json comment = {{"id", "c-1"},
                    {"from", {{"id", "17841400000000009"}, {"username", " shopper "}}},
                    {"text", " love this \n"},
                    {"media", {{"id", "reel-1"}, {"media_product_type", "REELS"}}}};
    auto first = comments.apply("biz", "", comment);
    EXPECT_TRUE(first.applied);
    const std::string person = IGIds::person("17841400000000009");
    EXPECT_EQ(value("SELECT handle FROM people WHERE id = ?", person), "@shopper");
    EXPECT_EQ(value("SELECT title FROM events WHERE ref_id = 'c-1'"), "Commented on your reel");
    EXPECT_EQ(value("SELECT detail FROM events WHERE ref_id = 'c-1'"), "love this");
    const std::string before = snapshot();
    EXPECT_EQ(comments.apply("biz", "", comment).note, std::string(IGReaderNotes::kAlreadyRecorded));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(media, std::vector<std::string>{"reel-1/reel"});

    comment["from"]["id"] = "biz";
    EXPECT_EQ(comments.apply("biz", "", comment).note, "our own comment");
    comment["from"]["id"] = "someone";
    comment["text"] = " \n ";
    EXPECT_EQ(comments.apply("biz", "", comment).note, "comment had no words");
    EXPECT_EQ(IGComment::productType("feed"), "post");
    EXPECT_EQ(IGComment::productType("IGTV"), "");
}

}  // namespace
}  // namespace tavik::test
