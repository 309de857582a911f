#include "core/messaging/ig_ids.h"
#include "core/messaging/ig_postback.h"
#include "core/messaging/ig_reader_notes.h"
#include "ig_reader_fixture.h"

#include <thread>

namespace tavik::test {
namespace {

constexpr double kT = 1'700'000'000'000.0;  // a message time in milliseconds

TEST_F(IGReaderTest, AMessageFromANewSenderMakesItsPersonThreadAndMessageAndAReplayChangesNothing) {
    const std::string mid = "aWdfZAG1faWQ6MTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMg";  // 42 characters
    auto result = inbound_->apply("", false, message("abc", mid, "hello there", kT), std::nullopt);
    EXPECT_TRUE(result.applied);
    // Nothing of the later subsystems is installed here, and the note says so.
    EXPECT_EQ(result.note, std::string(IGReaderNotes::kSkippedPrefix) + "inbox reload, contact capture, lead routing");

    EXPECT_EQ(value("SELECT display_name FROM people WHERE id = 'ig_3772q3'"), "abc");
    EXPECT_EQ(value("SELECT stage FROM people WHERE id = 'ig_3772q3'"), "new_conversation");
    EXPECT_EQ(value("SELECT person_id FROM threads WHERE id = 't_ig_3772q3'"), "ig_3772q3");
    const std::string id = "m_ig_" + mid.substr(mid.size() - 28);
    EXPECT_EQ(IGIds::message(mid), id);
    EXPECT_EQ(IGIds::message("short12345"), "m_ig_short12345");
    EXPECT_EQ(value("SELECT body FROM messages WHERE id = ?", id), "hello there");
    EXPECT_EQ(number("SELECT unread FROM threads WHERE id = 't_ig_3772q3'"), 1);
    EXPECT_EQ(number("SELECT window_expires_at FROM threads WHERE id = 't_ig_3772q3'"), kT / 1000 + 86400);

    // A second sender and an echo make the log worth replaying.
    std::vector<json> log = {message("abc", mid, "hello there", kT), message("abc", "mid-2", "still there?", kT + 5000),
                             message("17841400000000001", "mid-3", "hi", kT + 9000),
                             echoOf("abc", "mid-4", "yes, here", kT + 12000)};
    for (const auto& e : log) inbound_->apply("", false, e, std::nullopt);
    inbound_->settle();
    const std::string before = snapshot();
    EXPECT_EQ(number("SELECT unread FROM threads WHERE id = 't_ig_3772q3'"), 0);  // the echo read it

    clock_.advance(3600);
    for (const auto& e : log)
        EXPECT_EQ(inbound_->apply("", false, e, std::nullopt).note, std::string(IGReaderNotes::kAlreadyRecorded));
    EXPECT_EQ(snapshot(), before);

    // Two drains at once over the same log, on a fresh store.
    exec("DELETE FROM messages; DELETE FROM threads; DELETE FROM identities; DELETE FROM people; DELETE FROM events;");
    auto run = [&] {
        for (const auto& e : log) inbound_->apply("", false, e, std::nullopt);
    };
    std::thread a(run), b(run);
    a.join();
    b.join();
    inbound_->settle();
    EXPECT_EQ(number("SELECT unread FROM threads WHERE id = 't_ig_3772q3'"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM messages"), 4);
    EXPECT_EQ(number("SELECT unread FROM threads WHERE id = ?", IGIds::thread("17841400000000001")), 1);
    const std::string concurrent = snapshot();
    for (const auto& e : log) inbound_->apply("", false, e, std::nullopt);
    EXPECT_EQ(snapshot(), concurrent);
}

TEST_F(IGReaderTest, TheReplyWindowNeverMovesBackAndUnreadOnlyRisesForANewMessage) {
    inbound_->apply("", false, message("abc", "new", "later words", kT + 60'000), std::nullopt);
    inbound_->apply("", false, message("abc", "old", "earlier words", kT), std::nullopt);
    EXPECT_EQ(number("SELECT window_expires_at FROM threads WHERE id = 't_ig_3772q3'"), kT / 1000 + 60 + 86400);
    EXPECT_EQ(number("SELECT last_message_at FROM threads WHERE id = 't_ig_3772q3'"), kT / 1000 + 60);
    EXPECT_EQ(number("SELECT unread FROM threads WHERE id = 't_ig_3772q3'"), 2);

    // A message without a time is stamped now.
    inbound_->apply("", false, {{"sender", {{"id", "abc"}}}, {"message", {{"mid", "untimed"}, {"text", "x"}}}},
                    std::nullopt);
    EXPECT_EQ(number("SELECT sent_at FROM messages WHERE external_id = 'untimed'"), clock_.now());
}

TEST_F(IGReaderTest, ARedeliveredTapLeavesAReadThreadReadAndAnOlderTapKeepsTheLaterWindow) {
    inbound_->apply("", false, message("abc", "first", "hi", kT + 100'000), std::nullopt);
    IGPostback taps(*db_, clock_, [this] { return hooks_; });
    json tap = {{"sender", {{"id", "abc"}}},
                {"timestamp", kT},
                {"postback", {{"mid", "tap-1"}, {"title", "  "}, {"payload", "tavik_btn:Book a call"}}}};
    auto first = taps.apply("", tap);
    EXPECT_TRUE(first.applied);
    EXPECT_EQ(value("SELECT body FROM messages WHERE id = 'm_pb_tap-1'"), "Book a call");
    EXPECT_EQ(number("SELECT window_expires_at FROM threads WHERE id = 't_ig_3772q3'"), kT / 1000 + 100 + 86400);

    exec("UPDATE threads SET unread = 0");  // the user read it
    auto again = taps.apply("", tap);
    EXPECT_TRUE(again.applied);
    EXPECT_EQ(again.note, std::string(IGReaderNotes::kAlreadyRecorded));
    EXPECT_EQ(number("SELECT unread FROM threads WHERE id = 't_ig_3772q3'"), 0);

    tap["postback"]["payload"] = "someone_elses:Buy";
    EXPECT_EQ(taps.apply("", tap).note, "not an Tavik button (payload: someone_elses:Buy)");
    tap["postback"]["payload"] = "tavik_btn:Go";
    tap["sender"]["id"] = "stranger";
    EXPECT_EQ(taps.apply("", tap).note, "no person holds the igsid stranger");
    EXPECT_FALSE(value("SELECT id FROM people WHERE id = ?", IGIds::person("stranger")));
}

TEST_F(IGReaderTest, EchoesOfOurOwnSendsAreKnownAndOthersBecomeDeliveredOutboundRows) {
    inbound_->apply("", false, message("abc", "in-1", "hi", kT), std::nullopt);
    // The send path stamped the id Instagram gave our message.
    exec(
        "INSERT INTO messages (id, thread_id, external_id, direction, kind, body, sent_at, updated_at) "
        "VALUES ('m_local', 't_ig_3772q3', 'sent-here', 'out', 'text', 'ok', 1, 1)");
    const std::string before = snapshot();
    auto known = inbound_->apply("", true, echoOf("abc", "sent-here", "ok", kT + 1000), std::nullopt);
    EXPECT_EQ(known.note, std::string(IGReaderNotes::kAlreadyRecorded));
    EXPECT_EQ(snapshot(), before);

    auto other = inbound_->apply("", false, echoOf("abc", "sent-elsewhere", "from my phone", kT + 2000), std::nullopt);
    EXPECT_TRUE(other.applied);
    EXPECT_EQ(other.note,
              "recorded a message sent elsewhere; " + std::string(IGReaderNotes::kSkippedPrefix) + "inbox reload");
    const std::string id = IGIds::message("sent-elsewhere");
    EXPECT_EQ(value("SELECT direction FROM messages WHERE id = ?", id), "out");
    EXPECT_EQ(value("SELECT actor_id FROM messages WHERE id = ?", id), "team_owner");
    EXPECT_EQ(number("SELECT delivered_at FROM messages WHERE id = ?", id), kT / 1000 + 2);
    EXPECT_EQ(number("SELECT sent_at FROM messages WHERE id = ?", id), kT / 1000 + 2);
    EXPECT_EQ(number("SELECT unread FROM threads WHERE id = 't_ig_3772q3'"), 0);
}

TEST_F(IGReaderTest, AMessageThatCannotBeWrittenKeepsItsEventPendingAndChangesNothing) {
    inbound_->apply("", false, message("abc", "in-1", "hi", kT), std::nullopt);
    exec("CREATE TRIGGER refuse_messages BEFORE INSERT ON messages BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const std::string before = snapshot();
    for (bool outbound : {false, true}) {
        auto result = inbound_->apply(
            "", outbound,
            outbound ? echoOf("abc", "lost?", "sent", kT + 1000) : message("abc", "lost?", "are you there", kT + 1000),
            std::nullopt);
        EXPECT_FALSE(result.applied);
        EXPECT_TRUE(IGReaderNotes::keepsPending(result.note)) << result.note.value_or("");
    }
    EXPECT_EQ(snapshot(), before);

    // Once the store takes writes again the same event is stored once.
    exec("DROP TRIGGER refuse_messages");
    auto retried = inbound_->apply("", false, message("abc", "lost?", "are you there", kT + 1000), std::nullopt);
    EXPECT_TRUE(retried.applied);
    EXPECT_FALSE(IGReaderNotes::keepsPending(retried.note));
    EXPECT_EQ(number("SELECT unread FROM threads WHERE id = 't_ig_3772q3'"), 2);

    // A store that refuses every write: the person cannot be made, the event waits.
    writable_ = false;
    auto refused = inbound_->apply("", false, message("newcomer", "m-9", "hi", kT), std::nullopt);
    EXPECT_TRUE(IGReaderNotes::keepsPending(refused.note));
    EXPECT_FALSE(IGReaderNotes::keepsPending(std::string(IGReaderNotes::kAlreadyRecorded)));
    EXPECT_FALSE(IGReaderNotes::keepsPending(std::nullopt));
}

TEST_F(IGReaderTest, MarksAndHooksRunOnlyForANewMessage) {
    std::vector<std::string> asked;
    hooks_.reloadLive = [&] { asked.push_back("reload"); };
    hooks_.captureContacts = [&](const std::string& text, const std::string&) {
        asked.push_back("contacts:" + text);
        return false;
    };
    hooks_.routeLead = [&](const std::string& person, const std::string& igsid) {
        asked.push_back("route:" + person + ":" + igsid);
    };
    hooks_.moveToSpam = [&](const std::string& person, const std::string& why) {
        asked.push_back("spam:" + person + ":" + why);
        return true;
    };
    hooks_.archive = [&](const std::string& thread) { asked.push_back("archive:" + thread); };

    EXPECT_EQ(inbound_->apply("", false, message("abc", "m1", "mail me at a@b.co", kT), std::nullopt).note,
              std::nullopt);
    EXPECT_EQ(inbound_->apply("", false, message("abc", "m2", "second", kT + 1), std::nullopt).note, std::nullopt);
    EXPECT_EQ(inbound_->apply("", false, message("abc", "m3", "promo", kT + 2), std::string("automation:flow_12")).note,
              "automation: flow_12");
    EXPECT_EQ(inbound_->apply("", false, message("abc", "m4", "buy now", kT + 3), std::string("keyword")).note,
              "spam: keyword");
    inbound_->apply("", false, message("abc", "m4", "buy now", kT + 3), std::string("keyword"));  // replay
    EXPECT_EQ(asked, (std::vector<std::string>{"reload", "contacts:mail me at a@b.co", "route:ig_3772q3:abc", "reload",
                                               "contacts:second", "reload", "reload",
                                               "spam:ig_3772q3:Marked as spam (keyword)", "archive:t_ig_3772q3"}));

    exec("UPDATE threads SET archived = 1");
    EXPECT_EQ(inbound_->apply("", false, message("abc", "m5", "hello?", kT + 4), std::nullopt).note,
              "owner-only conversation");
}

TEST_F(IGReaderTest, EventsThatCannotBeUsedSayWhy) {
    struct Case {
        json payload;
        bool outbound;
        std::string note;
    };
    const std::vector<Case> cases = {
        {json::object(), false, "no message on the event"},  // a payload that was not JSON arrives so
        {{{"message", {{"mid", "x"}, {"is_deleted", true}}}}, false, "the sender unsent this message"},
        {{{"sender", {{"id", "abc"}}}, {"message", {{"text", "hi"}}}}, false, "message carried no mid"},
        {{{"message", {{"mid", "x"}, {"text", "hi"}}}}, false, "message carried no sender"},
        {{{"sender", {{"id", "abc"}}}, {"message", {{"mid", "x"}, {"attachments", json::array()}}}},
         false,
         "message had neither text nor an attachment"},
        {{{"message", {{"text", "hi"}}}}, true, "echo carried no mid"},
        {{{"message", {{"mid", "e"}, {"text", "hi"}}}}, true, "echo carried no recipient"},
        {{{"sender", {{"id", "biz"}}}, {"recipient", {{"id", "biz"}}}, {"message", {{"mid", "e"}, {"text", "hi"}}}},
         true,
         "echo addressed to this account"},
    };
    for (const auto& c : cases) {
        auto result = inbound_->apply("", c.outbound, c.payload, std::nullopt);
        EXPECT_FALSE(result.applied) << c.note;
        EXPECT_EQ(result.note, c.note);
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM people"), 0);

    // Unsupported content is kept as a picture without words.
    inbound_->apply("", false, {{"sender", {{"id", "abc"}}}, {"message", {{"mid", "u1"}, {"is_unsupported", true}}}},
                    std::nullopt);
    EXPECT_EQ(value("SELECT kind FROM messages WHERE external_id = 'u1'"), "image");
    EXPECT_EQ(value("SELECT body FROM messages WHERE external_id = 'u1'"), std::nullopt);
}

TEST_F(IGReaderTest, HostileIdsStayInsideTheirRows) {
    const std::string longMid(10 * 1024, 'z');
    const std::string pathMid = "../../../../tmp/evil";
    for (const auto& [igsid, mid] : std::vector<std::pair<std::string, std::string>>{
             {"../../etc/passwd", pathMid}, {"abc", longMid}, {"abc\n'); DROP TABLE people;--", "q1"}}) {
        auto result = inbound_->apply("", false, message(igsid, mid, "hi", kT), std::nullopt);
        EXPECT_TRUE(result.applied) << igsid;
        EXPECT_EQ(value("SELECT external_id FROM messages WHERE id = ?", IGIds::message(mid)), mid);
        EXPECT_EQ(value("SELECT value FROM identities WHERE person_id = ?", IGIds::person(igsid)), igsid);
    }
    EXPECT_EQ(IGIds::message(longMid).size(), 5u + 28u);
    EXPECT_EQ(IGIds::person("../../etc/passwd").find('/'), std::string::npos);
    EXPECT_EQ(IGIds::person(""), "ig_45h");
    EXPECT_LE(IGIds::person("17841400000000001").size(), 3u + 13u);
    // A cut never splits a character.
    EXPECT_EQ(IGIds::lastCharacters("ab\xC3\xA9", 1), "\xC3\xA9");
}

}  // namespace
}  // namespace tavik::test
