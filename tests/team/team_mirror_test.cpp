// A team row written on one machine reaches another through the change-log
// mirror, and the second machine's roster reloads on its own.
#include "team_fixture.h"

#include "core/sync/os_mirror.h"
#include "core/util/notification_center.h"
#include "support/mirror_server.h"

namespace tavik::test {
namespace {

class TeamMirrorTest : public TeamTest {};

TEST_F(TeamMirrorTest, ATeamRowFromAnotherMachineReloadsTheRoster) {
    MirrorServer server;
    Preferences::standard().set(GatewayAddress::kPreferenceKey, server.baseUrl());
    signInOwner();

    TempDir otherFolder;
    TavikDB other(otherFolder.path());
    other.setWriteEnabled([] { return true; });
    ASSERT_TRUE(other.open());
    // Keep the daily whole-table upload out of this test.
    for (auto* store : {&other, &db()}) {
        store->setMetaValue("os.mirror.swept", std::to_string(Clock::system().now()));
        store->setMetaValue("os.mirror.sweptAt", std::to_string(Clock::system().now()));
    }
    auto options = [](const std::string& device) {
        OSMirror::Options o;
        o.deviceId = device;
        o.pushDelay = std::chrono::milliseconds(10);
        return o;
    };
    OSMirror otherMirror(other, options("B"));
    ManualClock otherClock;
    TeamStore otherStore(other, otherClock);

    OSMirror mirror(db(), options("A"));
    store().followMirror(mirror);
    mirror.pullLive();  // takes the server's position
    store().load();
    ASSERT_TRUE(store().members().empty());

    otherStore.seedOwnerIfEmpty();
    ASSERT_EQ(otherStore.members().size(), 1u);
    otherMirror.tick();
    ASSERT_FALSE(server.log("team").empty());

    int announced = 0;
    auto note = NotificationCenter::defaultCenter().addObserver(TeamStore::kChanged, [&](auto&) { ++announced; });
    EXPECT_GE(mirror.pullLive(), 1);
    EXPECT_TRUE(store().members().empty()) << "the reload waits for the main thread";
    MainThread::drain();
    ASSERT_EQ(store().members().size(), 1u);
    EXPECT_EQ(store().members()[0].name, "Boss");
    EXPECT_EQ(announced, 1);
}

}  // namespace
}  // namespace tavik::test
