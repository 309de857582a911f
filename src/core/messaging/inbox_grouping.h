#pragma once
// How the inbox list is divided into titled groups: one group of everything
// (recent), by reply urgency (priority) or by pipeline stage.
#include "core/messaging/stage_tone.h"
#include "core/messaging/thread_row_model.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

enum class InboxGrouping { recent, priority, stage };

struct InboxGroupings {
    static constexpr std::array<InboxGrouping, 3> kAll{InboxGrouping::recent, InboxGrouping::priority,
                                                       InboxGrouping::stage};
    // "Recent", "Priority", "Stage": the id, raw value and stored form.
    static constexpr std::string_view id(InboxGrouping g) {
        switch (g) {
            case InboxGrouping::recent:
                return "Recent";
            case InboxGrouping::priority:
                return "Priority";
            case InboxGrouping::stage:
                return "Stage";
        }
        return "Recent";
    }
    // The symbol a grouping chip shows.
    static constexpr std::string_view glyph(InboxGrouping g) {
        switch (g) {
            case InboxGrouping::recent:
                return "clock";
            case InboxGrouping::priority:
                return "exclamationmark.triangle";
            case InboxGrouping::stage:
                return "square.stack";
        }
        return "clock";
    }
    static constexpr std::optional<InboxGrouping> parse(std::string_view raw) {
        for (auto g : kAll)
            if (id(g) == raw) return g;
        return std::nullopt;
    }
};

struct InboxGroup {
    std::string id;
    std::string title;
    std::vector<ThreadRowRef> rows;
    std::optional<StageTone> tone;

    // Rows compare by what they hold, not by which handle holds it.
    bool operator==(const InboxGroup& other) const;
};

struct InboxGrouper {
    // `rows` already filtered and in the caller's order; `now` decides nothing.
    static std::vector<InboxGroup> build(const std::vector<ThreadRowRef>& rows, InboxGrouping by, double now);

    // For groups that `build` made of rows in list order: take one row out
    // or put one in, leaving the groups equal to `build` of the changed
    // list. `remove` answers whether the row was there.
    static bool remove(std::vector<InboxGroup>& groups, const ThreadRowModel& row, InboxGrouping by);
    static void insert(std::vector<InboxGroup>& groups, const ThreadRowRef& row, InboxGrouping by);
};

}  // namespace tavik
