#pragma once
// The inbox's segments, in tab order. Saved inbox views store the raw value,
// so the texts are a stored format; any other text is no segment.
#include <array>
#include <optional>
#include <string_view>

namespace tavik {

enum class OSSegment { priority, sales, automations, all, unread, archive };

struct OSSegments {
    static constexpr std::array<OSSegment, 6> kAll{OSSegment::priority, OSSegment::sales,  OSSegment::automations,
                                                   OSSegment::all,      OSSegment::unread, OSSegment::archive};

    static constexpr std::string_view raw(OSSegment s) {
        switch (s) {
            case OSSegment::priority:
                return "Priority";
            case OSSegment::sales:
                return "Sales conversations";
            case OSSegment::automations:
                return "Automation activity";
            case OSSegment::all:
                return "All";
            case OSSegment::unread:
                return "Unread";
            case OSSegment::archive:
                return "Archive";
        }
        return "All";
    }

    // What the segment row shows.
    static constexpr std::string_view title(OSSegment s) {
        switch (s) {
            case OSSegment::priority:
                return "Needs attention";
            case OSSegment::all:
                return "All conversations";
            default:
                return raw(s);
        }
    }

    // Exact, case-sensitive.
    static constexpr std::optional<OSSegment> parse(std::string_view raw) {
        for (auto s : kAll)
            if (OSSegments::raw(s) == raw) return s;
        return std::nullopt;
    }
};

}  // namespace tavik
