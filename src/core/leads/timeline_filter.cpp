#include "core/leads/timeline_filter.h"

#include "core/leads/timeline_facts.h"

namespace tavik {
namespace {

struct FilterText {
    const char* label;
    const char* glyph;
};

constexpr FilterText kFilterTexts[] = {
    {"All activity", "line.3.horizontal.decrease"},
    {"Messages", "bubble.left"},
    {"Links", "link"},
    {"Calls", "phone"},
    {"Payments", "creditcard"},
    {"Stages & tags", "tag"},
    {"Team", "person.2"},
    {"Automations", "bolt"},
};

}  // namespace

std::optional<TimelineFilter> TimelineFilter::fromLabel(std::string_view label) {
    for (TimelineFilter f : allCases()) {
        if (label == f.label()) return f;
    }
    return std::nullopt;
}

const char* TimelineFilter::label() const { return kFilterTexts[case_].label; }

const char* TimelineFilter::glyph() const { return kFilterTexts[case_].glyph; }

bool TimelineFilter::admits(const TimelineEvent& event) const {
    const std::string& k = event.kind;
    switch (case_) {
        case all:
            return true;
        case messages:
            return k == "message" || k == "comment";
        case links:
            return k == "link_sent" || k == "video_sent" || k == "link_click" || k == "attribution";
        case calls:
            return TimelineFacts::isCall(event);
        case payments:
            return TimelineFacts::isPayment(event);
        case changes: {
            const std::string shown = TimelineFacts::kind(event);
            return shown == "stage" || shown == "tag" || shown == "ai" || shown == "entered";
        }
        case team:
            return k == "assign" || k == "handoff" || k == "routing";
        case automations:
            return k == "automation" || event.refTable == "automation_runs";
    }
    return false;
}

}  // namespace tavik
