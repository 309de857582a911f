#include "core/team/team_room_watch.h"

#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<TeamRoomWatch::Watch>& teamRoomWatch() {
    static Locked<TeamRoomWatch::Watch> watch;
    return watch;
}

}  // namespace

void TeamRoomWatch::noticed(const std::vector<TavikDB::Change>& batch) {
    if (auto watch = teamRoomWatch().get()) watch(batch);
}

void TeamRoomWatch::install(Watch watch) { teamRoomWatch().set(std::move(watch)); }

}  // namespace tavik
