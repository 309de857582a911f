#include "core/leads/timeline_facts.h"
#include "core/leads/timeline_filter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

TimelineEvent event(const std::string& id, const std::string& kind, const std::string& title) {
    TimelineEvent e;
    e.id = id;
    e.kind = kind;
    e.title = title;
    return e;
}

TimelineEvent withRef(TimelineEvent e, const std::string& table, std::optional<std::string> id = std::nullopt) {
    e.refTable = table;
    e.refId = std::move(id);
    return e;
}

TimelineEvent byActor(TimelineEvent e, std::optional<std::string> kind, const std::string& name = "") {
    e.actorKind = std::move(kind);
    e.authorName = name;
    e.actorName = name;
    return e;
}

// The labels of the filters other than "All activity" that admit the event.
std::set<std::string> admittedBy(const TimelineEvent& e) {
    std::set<std::string> out;
    for (TimelineFilter f : TimelineFilter::allCases()) {
        if (f != TimelineFilter::all && f.admits(e)) out.insert(f.label());
    }
    return out;
}

struct FactCase {
    const char* what;
    TimelineEvent event;
    std::string kind;
    std::string title;
    std::string attribution;
    std::set<std::string> filters;
};

TEST(TimelineFactsTest, KindTitleAttributionAndFiltersOfEachEvent) {
    const std::vector<FactCase> cases = {
        {"a confirmed booking is a booked call",
         withRef(event("c1", "call", "Booking confirmed"), "calls", "k1"),
         "call_booked",
         "Call booked",
         "Recorded activity",
         {"Calls"}},
        {"a moved booking is a rescheduled call",
         withRef(event("c2", "call", "Booking moved"), "calls"),
         "call_rescheduled",
         "Call rescheduled",
         "Recorded activity",
         {"Calls"}},
        {"any other booking-system call is call activity",
         withRef(event("c3", "call", "Picked up"), "calls"),
         "call_activity",
         "Picked up",
         "Recorded activity",
         {"Calls"}},
        {"a raw call on another table is no call",
         withRef(event("c4", "call", ""), "threads"),
         "call",
         "Activity recorded",
         "Recorded activity",
         {}},
        {"a stage on the calls table is no call",
         byActor(withRef(event("s1", "stage", "won"), "calls"), "human", "Mia"),
         "stage",
         "Status: won",
         "Updated by Mia",
         {"Stages & tags"}},
        {"the system's first stage is the conversation's start",
         byActor(event("e_p1_first", "stage", "new_lead"), "system"),
         "entered",
         "Conversation first recorded",
         "Recorded automatically",
         {"Stages & tags"}},
        {"the same stage by a person is a stage",
         byActor(event("e_p1_first", "stage", "new_lead"), "human"),
         "stage",
         "Status: new_lead",
         "Updated by a teammate",
         {"Stages & tags"}},
        {"a tag removed by someone named",
         byActor(event("t1", "tag", "No longer current: VIP"), "human", "Mia"),
         "tag",
         "Tag removed: VIP",
         "Removed by Mia",
         {"Stages & tags"}},
        {"a tag removed by nobody known",
         event("t2", "tag", "No longer current: VIP"),
         "tag",
         "Tag removed: VIP",
         "Tag removed \u00B7 author unavailable",
         {"Stages & tags"}},
        {"an attendance mark by someone unnamed stays as stored",
         withRef(event("c5", "call", "coach: late"), "calls"),
         "call_activity",
         "coach: late",
         "Recorded activity",
         {"Calls"}},
        {"an attendance mark by someone named",
         byActor(withRef(event("c6", "call", "coach: late"), "calls"), "human", "Cal"),
         "call_activity",
         "Cal marked late",
         "By Cal",
         {"Calls"}},
        {"the lead's no-show",
         withRef(event("c7", "call", "lead: no_show"), "calls"),
         "call_activity",
         "Lead marked no-show",
         "Recorded activity",
         {"Calls"}},
        {"an attribution is a link but no resource",
         event("a1", "attribution", "From a reel"),
         "attribution",
         "From a reel",
         "Recorded activity",
         {"Links"}},
        {"a payment event",
         withRef(event("p1", "payment", "Paid"), "payments"),
         "payment",
         "Paid",
         "Recorded activity",
         {"Payments"}},
    };
    for (const FactCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TimelineFacts::kind(c.event), c.kind);
        EXPECT_EQ(TimelineFacts::title(c.event), c.title);
        EXPECT_EQ(TimelineFacts::attribution(c.event), c.attribution);
        EXPECT_EQ(admittedBy(c.event), c.filters);
        EXPECT_TRUE(TimelineFilter(TimelineFilter::all).admits(c.event));
    }
    EXPECT_FALSE(TimelineFacts::isResource(event("a1", "attribution", "")));
}

TEST(TimelineFactsTest, OverviewCountsSendsClicksAndDistinctBookedCalls) {
    const std::vector<TimelineEvent> events = {
        withRef(event("b1", "call", "Booking confirmed"), "calls", "k1"),
        withRef(event("b2", "call", "Website call booked"), "calls", "k1"),
        withRef(event("b3", "call_booked", "Call booked"), "calls", "k1"),
        withRef(event("b4", "call", "Booking confirmed"), "calls"),
        event("l1", "link_sent", ""),
        event("v1", "video_sent", ""),
        event("k1", "link_click", ""),
        event("a1", "attribution", ""),
    };
    EXPECT_EQ(TimelineFacts::counts(events), (std::array<int, 3>{2, 1, 2}));
    EXPECT_EQ(TimelineFacts::counts({}), (std::array<int, 3>{0, 0, 0}));
}

TEST(TimelineFactsTest, CallRecordSplitsAtTheLastSeparatorAndNeedsAnInternetTime) {
    auto call = [](const std::string& detail) {
        TimelineEvent e = withRef(event("c1", "call", "Booking confirmed"), "calls");
        e.detail = detail;
        return e;
    };
    EXPECT_EQ(TimelineFacts::callRecord(call("Intro \u00B7 Zoom \u00B7 2024-03-05T14:07:09Z"), "UTC", "en_US"),
              (TimelineFacts::CallRecord{"Intro \u00B7 Zoom", "Scheduled for Mar 5, 2024, 2:07\u202FPM UTC"}));
    // Fractional seconds and an offset.
    EXPECT_EQ(TimelineFacts::callRecord(call("Intro \u00B7 2024-03-05T14:07:09.500+01:00"), "UTC", "en_US"),
              (TimelineFacts::CallRecord{"Intro", "Scheduled for Mar 5, 2024, 1:07\u202FPM UTC"}));
    for (const char* notInternetTime : {"Intro \u00B7 2024-03-05 14:07", "Intro \u00B7 2024-03-05T14:07:09",
                                        "Intro \u00B7 March 5", "Intro 2024-03-05T14:07:09Z"}) {
        EXPECT_FALSE(TimelineFacts::callRecord(call(notInternetTime), "UTC", "en_US")) << notInternetTime;
    }
    TimelineEvent note = event("n1", "note", "");
    note.detail = "Intro \u00B7 2024-03-05T14:07:09Z";
    EXPECT_FALSE(TimelineFacts::callRecord(note, "UTC", "en_US"));
}

TEST(TimelineFilterTest, ALabelNamesExactlyOneFilter) {
    for (TimelineFilter f : TimelineFilter::allCases()) EXPECT_EQ(TimelineFilter::fromLabel(f.label()), f);
    EXPECT_EQ(TimelineFilter::fromLabel("Stages & tags"), TimelineFilter::changes);
    EXPECT_FALSE(TimelineFilter::fromLabel("stages & tags"));
    EXPECT_FALSE(TimelineFilter::fromLabel(""));
}

}  // namespace
}  // namespace tavik::test
