#pragma once
// The conditions a conversation row must meet to stay in the inbox list, and
// the counts shown beside each option of the filter panel. Saved inbox views
// store a filter in its JSON form, so that form is a stored format.
#include "core/messaging/thread_row_model.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

struct InboxFilter {
    // The assignee of conversations nobody owns.
    static constexpr const char* kUnassigned = "__unassigned";

    std::set<std::string> stages;
    std::optional<std::string> assignee;
    std::set<std::string> tagIds;  // all must be on the row
    bool openWindowOnly = false;
    bool unreadOnly = false;
    std::optional<std::int64_t> quietDays;
    bool coolingOnly = false;
    bool needsALookOnly = false;

    bool operator==(const InboxFilter&) const = default;

    bool matches(const ThreadRowModel& row, double now) const;
    bool isOn() const { return activeCount() > 0; }
    // 0 to 8: several stages or tags still count as one condition.
    int activeCount() const;
    void clear() { *this = InboxFilter{}; }

    // Stage key → its place in the pipeline, built once, any thread.
    static const std::map<std::string, int>& stageOrd();

    // Keys in a fixed order; "assignee" and "quietDays" only when set.
    nlohmann::ordered_json toJson() const;
    // Nothing when a required key is missing or of the wrong type; other
    // keys are ignored.
    static std::optional<InboxFilter> fromJson(const nlohmann::ordered_json& json);
};

struct InboxFacets {
    std::map<std::string, std::int64_t> stage;
    std::map<std::string, std::int64_t> tag;
    std::map<std::string, std::int64_t> assignee;
    std::int64_t unassigned = 0;
    std::int64_t openWindow = 0;
    std::int64_t unread = 0;
    std::int64_t quiet3 = 0;
    std::int64_t cooling = 0;
    std::int64_t needsALook = 0;
    std::int64_t total = 0;

    bool operator==(const InboxFacets&) const = default;

    static InboxFacets compute(const std::vector<ThreadRowRef>& rows, double now);
    // Adds (sign 1) or takes away (sign -1) what one row counts, so the
    // counts follow a changed row without counting every row again.
    void adjust(const ThreadRowModel& row, double now, int sign);
};

}  // namespace tavik
