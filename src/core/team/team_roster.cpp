#include "core/team/team_roster.h"

#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<std::vector<TeamRoster::Face>>& cell() {
    static Locked<std::vector<TeamRoster::Face>> faces;
    return faces;
}

}  // namespace

std::vector<TeamRoster::Face> TeamRoster::faces() { return cell().get(); }

void TeamRoster::replace(std::vector<Face> faces) { cell().set(std::move(faces)); }

}  // namespace tavik
