#include "core/messaging/workspace_refresh_impact.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavik {
namespace {

using ImpactSurface = WorkspaceSurface;

void surfacesAdd(std::set<WorkspaceSurface>& into, std::initializer_list<WorkspaceSurface> surfaces) {
    into.insert(surfaces);
}

void surfacesAddAll(std::set<WorkspaceSurface>& into) {
    into.insert(WorkspaceSurfaces::kAll.begin(), WorkspaceSurfaces::kAll.end());
}

// A summaries row: the conversation summary shows in no other world; the
// triage and follow-up rows feed the team desk only; any other summary may
// show anywhere.
void surfacesOfSummary(std::set<WorkspaceSurface>& into, std::string_view key) {
    if (key.starts_with("sum_chat_")) return;
    if (key.starts_with("sum_inbox_state_") || key.starts_with("sum_followup_state_") ||
        key.starts_with("sum_followup_control_")) {
        surfacesAdd(into, {ImpactSurface::team});
        return;
    }
    surfacesAddAll(into);
}

}  // namespace

std::set<WorkspaceSurface> WorkspaceRefreshImpact::classify(const std::vector<TavikDB::Change>& batch) {
    std::set<WorkspaceSurface> surfaces;
    for (const auto& change : batch) {
        const std::string& t = change.table;
        if (t == "summaries") {
            surfacesOfSummary(surfaces, change.key);
        } else if (t == "presence" || t == "team_reads" || t == "notion_pages") {
            continue;
        } else if (t == "messages") {
            surfacesAdd(surfaces, {ImpactSurface::leads, ImpactSurface::automations, ImpactSurface::team});
        } else if (t == "threads") {
            surfacesAdd(surfaces, {ImpactSurface::leads, ImpactSurface::links, ImpactSurface::payments,
                                   ImpactSurface::automations, ImpactSurface::team});
        } else if (t == "people" || t == "team" || t == "stages" || t == "tags" || t == "person_tags" ||
                   t == "tag_reviews") {
            surfacesAddAll(surfaces);
        } else if (t == "tasks") {
            surfacesAdd(surfaces, {ImpactSurface::leads, ImpactSurface::team});
        } else if (t == "calls") {
            surfacesAdd(surfaces, {ImpactSurface::leads, ImpactSurface::calendar, ImpactSurface::links,
                                   ImpactSurface::payments, ImpactSurface::automations, ImpactSurface::team});
        } else if (t == "meetings" || t == "meeting_attendees") {
            surfacesAdd(surfaces, {ImpactSurface::calendar});
        } else if (t.starts_with("automation")) {
            surfacesAdd(surfaces, {ImpactSurface::automations});
        } else if (t == "links" || t.starts_with("link_") || t.starts_with("yt_")) {
            surfacesAdd(surfaces, {ImpactSurface::links, ImpactSurface::automations, ImpactSurface::payments});
        } else {
            surfacesAddAll(surfaces);
        }
    }
    return surfaces;
}

}  // namespace tavik
