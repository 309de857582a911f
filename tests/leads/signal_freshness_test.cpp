#include "core/leads/signal_freshness.h"

#include "leads_fixture.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

class SignalFreshnessTest : public LeadsTest {};

TEST_F(SignalFreshnessTest, TheLatestTimesOverThePersonsThreads) {
    lead("p1", "Ann", "ann");
    exec(
        "UPDATE threads SET last_message_at = 500, last_inbound_at = 300 WHERE person_id = 'p1';"
        "INSERT INTO threads(id, person_id, channel, last_message_at, last_inbound_at, updated_at) "
        "VALUES('t_p1b','p1','instagram',400,350,1);"
        "INSERT INTO threads(id, person_id, channel, last_message_at, last_inbound_at, updated_at) "
        "VALUES('t_other','p2','instagram',900,900,1)");
    EXPECT_EQ(SignalFreshness::read("p1", env()), (SignalFreshness{500, 350}));
}

TEST_F(SignalFreshnessTest, APersonWithoutThreadsOrTimesReadsZero) {
    lead("p_quiet", "Bo", "bo");  // a thread with no message times yet
    EXPECT_EQ(SignalFreshness::read("p_quiet", env()), (SignalFreshness{0, 0}));
    EXPECT_EQ(SignalFreshness::read("p_nobody", env()), (SignalFreshness{0, 0}));
}

TEST_F(SignalFreshnessTest, AClosedStoreReadsNothing) {
    TavikDB closed(home().path() / "never-opened");
    EXPECT_FALSE(SignalFreshness::read("p1", {closed, clock_}));
}

}  // namespace
}  // namespace tavik::test
