#pragma once
// Which other worlds of the workspace a batch of store changes touches, so
// each reloads only when its own data may have changed.
#include "core/store/tavik_db.h"

#include <array>
#include <set>
#include <vector>

namespace tavik {

enum class WorkspaceSurface { leads, links, payments, calendar, automations, team };

struct WorkspaceSurfaces {
    static constexpr std::array<WorkspaceSurface, 6> kAll = {WorkspaceSurface::leads,       WorkspaceSurface::links,
                                                             WorkspaceSurface::payments,    WorkspaceSurface::calendar,
                                                             WorkspaceSurface::automations, WorkspaceSurface::team};
};

struct WorkspaceRefreshImpact {
    // Pure: the surfaces any change of the batch touches.
    static std::set<WorkspaceSurface> classify(const std::vector<TavikDB::Change>& batch);
};

}  // namespace tavik
