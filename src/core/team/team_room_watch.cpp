#include "core/team/team_room_watch.h"

#include "core/util/locked.h"

#include <atomic>

namespace tavik {
namespace {

Locked<TeamRoomWatch::Watch>& teamRoomWatch() {
    static Locked<TeamRoomWatch::Watch> watch;
    return watch;
}

std::atomic<std::uint64_t>& teamRoomBatches() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

}  // namespace

void TeamRoomWatch::noticed(const std::vector<TavikDB::Change>& batch) {
    ++teamRoomBatches();
    if (auto watch = teamRoomWatch().get()) watch(batch);
}

void TeamRoomWatch::install(Watch watch) { teamRoomWatch().set(std::move(watch)); }

std::uint64_t TeamRoomWatch::batchesSeen() { return teamRoomBatches().load(); }

}  // namespace tavik
