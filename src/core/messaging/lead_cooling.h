#pragma once
// Whether a lead is going cold: tagged cold (hidden tags count) while the
// service still asks for an automatic follow-up. The inbox filter and its
// facet counts ask it; the time and stage order callers pass decide nothing.
#include "core/messaging/thread_row_model.h"

#include <algorithm>
#include <map>
#include <string>

namespace tavik {

struct LeadCooling {
    static bool isCooling(const ThreadRowModel& row, double /*now*/, const std::map<std::string, int>& /*stageOrd*/) {
        return row.automaticFollowUp &&
               std::find(row.tagIds.begin(), row.tagIds.end(), "tag_temp_cold") != row.tagIds.end();
    }
};

}  // namespace tavik
