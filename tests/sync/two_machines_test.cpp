// Two machines of one workspace against one server: a change made on one
// reaches the other, is written there as the server's, and never comes back.
#include "mirror_fixture.h"

namespace tavik::test {
namespace {

class TwoMachinesTest : public MirrorTest {};

TEST_F(TwoMachinesTest, AnUpdateTravelsOnceMergedAndIsWrittenAsRemoteOnTheOtherMachine) {
    auto& a = pulledMachine({.deviceId = "device-A", .pushDelay = 300ms, .clock = &clock()});
    auto& b = pulledMachine({.deviceId = "device-B", .pushDelay = 300ms, .clock = &clock()});
    EXPECT_NE(a.mirror().deviceTag(), b.mirror().deviceTag());
    EXPECT_EQ(OSMirror::Options{}.pushDelay, 2s);

    ASSERT_TRUE(a.addPerson("p1", "Ana"));
    clock().advance(0.35);
    a.mirror().settle();
    ASSERT_EQ(server().log("people").size(), 1u);
    EXPECT_EQ(b.mirror().pullLive(), 1);
    EXPECT_EQ(b.person("p1"), "Ana");

    // Two quick edits of one row: one scheduled pass after the delay, one
    // merged row.
    const auto pushesBefore = gw().requests("/os/push").size();
    ASSERT_TRUE(a.setPerson("p1", "display_name", "Ana Bell"));
    ASSERT_TRUE(a.setPerson("p1", "stage", "qualified"));
    clock().advance(0.25);
    a.mirror().settle();
    EXPECT_EQ(server().log("people").size(), 1u);
    clock().advance(0.1);
    a.mirror().settle();
    ASSERT_EQ(server().log("people").size(), 2u);
    EXPECT_EQ(gw().requests("/os/push").size(), pushesBefore + 1);

    const auto sent = server().log("people").back();
    EXPECT_EQ(sent.key, "p1");
    EXPECT_EQ(sent.op, "upsert");
    EXPECT_EQ(sent.actor, "native@" + a.mirror().deviceTag());
    EXPECT_EQ(sent.fields, json({"display_name", "stage"}));
    EXPECT_EQ(sent.row["display_name"], "Ana Bell");
    EXPECT_EQ(sent.row["stage"], "qualified");

    // B writes it as the server's change and never pushes it back.
    EXPECT_EQ(b.mirror().pullLive(), 1);
    EXPECT_EQ(b.person("p1"), "Ana Bell");
    EXPECT_EQ(b.person("p1", "stage"), "qualified");
    const auto last = b.changes().back();
    EXPECT_EQ(last.op, "remote");
    EXPECT_EQ(last.actor, "remote");
    const auto logBefore = server().log().size();
    const auto pushesNow = gw().requests("/os/push").size();
    b.mirror().tick();
    clock().advance(1);
    b.mirror().settle();
    EXPECT_EQ(server().log().size(), logBefore);
    EXPECT_EQ(gw().requests("/os/push").size(), pushesNow);
    EXPECT_EQ(b.meta("os.mirror.seq"), std::to_string(b.maxSeq()));

    // A meets its own rows on the server and leaves them.
    const auto aLogged = a.changes().size();
    EXPECT_EQ(a.mirror().pullLive(), 0);
    EXPECT_EQ(a.changes().size(), aLogged);
    EXPECT_EQ(a.mirror().pullCursor(), server().seq());
}

TEST_F(TwoMachinesTest, ARowWithAnUnpushedLocalChangeHoldsThePageUntilThePushDeliveredIt) {
    auto& a = pulledMachine({.deviceId = "device-A", .pushDelay = 1h});
    auto& b = pulledMachine({.deviceId = "device-B", .pushDelay = 1h});
    ASSERT_TRUE(a.addPerson("p1", "Ana"));
    ASSERT_TRUE(a.addPerson("p2", "Ben"));
    a.mirror().tick();
    ASSERT_EQ(b.mirror().pullLive(), 2);

    ASSERT_TRUE(b.setPerson("p1", "display_name", "from B"));
    ASSERT_TRUE(b.setPerson("p2", "display_name", "from B"));
    ASSERT_TRUE(a.setPerson("p1", "display_name", "from A"));
    a.mirror().tick();
    // The server's own grant change of p2 goes over B's unpushed change at once.
    server().append({.tbl = "people",
                     .key = "p2",
                     .actor = "access",
                     .row = {{"id", "p2"}, {"display_name", "granted"}, {"updated_at", 2}}});

    const auto cursor = b.mirror().pullCursor();
    EXPECT_EQ(b.mirror().pullLive(), 1);
    EXPECT_EQ(b.person("p1"), "from B");
    EXPECT_EQ(b.person("p2"), "granted");
    EXPECT_EQ(b.mirror().pullCursor(), cursor);
    EXPECT_EQ(b.mirror().pullLive(), 0);  // fetched again, still held
    EXPECT_EQ(b.mirror().pullCursor(), cursor);

    b.mirror().tick();
    EXPECT_EQ(b.mirror().pullLive(), 2);  // A's change, then B's own later one over it
    EXPECT_EQ(b.person("p1"), "from B");
    EXPECT_EQ(b.mirror().pullCursor(), server().seq());
    // Both machines end with the server's last change of the row.
    EXPECT_EQ(a.mirror().pullLive(), 2);
    EXPECT_EQ(a.person("p1"), "from B");
    EXPECT_EQ(a.person("p2"), "granted");
}

}  // namespace
}  // namespace tavik::test
