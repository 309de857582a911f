// The inbox filter: which rows it keeps, how many conditions it counts, the
// option counts of the filter panel, and its stored form.
#include "core/messaging/inbox_filter.h"
#include "messaging/row_handles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavik::test {
namespace {

constexpr double kFilterNow = 1'800'000'000.0;

// A row that passes every condition but the ones a case changes.
ThreadRowModel filterBaseRow() {
    ThreadRowModel row;
    row.id = "p_1";
    row.stage = "qualified";
    row.tagIds = {"tag_a", "tag_b", "tag_c"};
    row.unread = 2;
    row.windowExpiresAt = kFilterNow + 3600;
    row.lastInboundAt = kFilterNow - 5 * 86400.0;
    row.needsALook = true;
    row.setterId = "m_ann";
    row.closerId = "m_bob";
    return row;
}

ThreadRowModel filterRow(const std::function<void(ThreadRowModel&)>& change) {
    auto row = filterBaseRow();
    change(row);
    return row;
}

InboxFilter filterOf(const std::function<void(InboxFilter&)>& change) {
    InboxFilter f;
    change(f);
    return f;
}

InboxOwnership filterOwnership(bool unassigned) {
    InboxOwnership o;
    o.unassigned = unassigned;
    return o;
}

TEST(InboxFilter, KeepsOnlyRowsThatMeetEveryCondition) {
    struct Case {
        const char* name;
        InboxFilter filter;
        ThreadRowModel row;
        bool kept;
    };
    const auto cold = [](ThreadRowModel& r) {
        r.tagIds.push_back("tag_temp_cold");
        r.automaticFollowUp = AutomaticFollowUp{1, true, "no reply", "", "m_9", kFilterNow - 10};
    };
    // Every condition but cooling, all met by the base row when it has been
    // quiet for `quiet` days or fewer.
    const auto everyCondition = [](std::int64_t quiet) {
        return filterOf([quiet](auto& f) {
            f.stages = {"qualified"};
            f.tagIds = {"tag_c"};
            f.unreadOnly = f.openWindowOnly = f.needsALookOnly = true;
            f.quietDays = quiet;
            f.assignee = "m_ann";
        });
    };
    const std::vector<Case> cases = {
        {"empty filter, bare row", InboxFilter{}, ThreadRowModel{}, true},
        {"stage listed", filterOf([](auto& f) {
             f.stages = {"won", "qualified"};
         }),
         filterBaseRow(), true},
        {"stage not listed", filterOf([](auto& f) {
             f.stages = {"won", "lost"};
         }),
         filterBaseRow(), false},
        {"stage matches exactly", filterOf([](auto& f) { f.stages = {"Qualified"}; }), filterBaseRow(), false},
        {"tags a and b, row has only a", filterOf([](auto& f) {
             f.tagIds = {"tag_a", "tag_b"};
         }),
         filterRow([](auto& r) { r.tagIds = {"tag_a"}; }), false},
        {"tags a and b, row has a, b and c", filterOf([](auto& f) {
             f.tagIds = {"tag_a", "tag_b"};
         }),
         filterBaseRow(), true},
        {"tags a and b, row has a twice", filterOf([](auto& f) {
             f.tagIds = {"tag_a", "tag_b"};
         }),
         filterRow([](auto& r) {
             r.tagIds = {"tag_a", "tag_a"};
         }),
         false},
        {"unread, none", filterOf([](auto& f) { f.unreadOnly = true; }), filterRow([](auto& r) { r.unread = 0; }),
         false},
        {"unread, some", filterOf([](auto& f) { f.unreadOnly = true; }), filterBaseRow(), true},
        {"window ends exactly now", filterOf([](auto& f) { f.openWindowOnly = true; }),
         filterRow([](auto& r) { r.windowExpiresAt = kFilterNow; }), false},
        {"window ends a second from now", filterOf([](auto& f) { f.openWindowOnly = true; }),
         filterRow([](auto& r) { r.windowExpiresAt = kFilterNow + 1; }), true},
        {"no window", filterOf([](auto& f) { f.openWindowOnly = true; }),
         filterRow([](auto& r) { r.windowExpiresAt.reset(); }), false},
        {"needs a look, not flagged", filterOf([](auto& f) { f.needsALookOnly = true; }),
         filterRow([](auto& r) { r.needsALook = false; }), false},
        {"cooling lead", filterOf([](auto& f) { f.coolingOnly = true; }), filterRow(cold), true},
        {"cold tag without a follow-up", filterOf([](auto& f) { f.coolingOnly = true; }),
         filterRow([](auto& r) { r.tagIds.push_back("tag_temp_cold"); }), false},
        {"quiet 3 days, exactly 3 days", filterOf([](auto& f) { f.quietDays = 3; }),
         filterRow([](auto& r) { r.lastInboundAt = kFilterNow - 259200.0; }), true},
        {"quiet 3 days, a second short", filterOf([](auto& f) { f.quietDays = 3; }),
         filterRow([](auto& r) { r.lastInboundAt = kFilterNow - 259199.0; }), false},
        {"quiet, never heard from", filterOf([](auto& f) { f.quietDays = 3; }),
         filterRow([](auto& r) { r.lastInboundAt.reset(); }), false},
        {"quiet 0 days, message just now", filterOf([](auto& f) { f.quietDays = 0; }),
         filterRow([](auto& r) { r.lastInboundAt = kFilterNow; }), true},
        {"unassigned: record says so despite a setter",
         filterOf([](auto& f) { f.assignee = InboxFilter::kUnassigned; }),
         filterRow([](auto& r) { r.ownership = filterOwnership(true); }), true},
        {"unassigned: record says assigned though ids are empty",
         filterOf([](auto& f) { f.assignee = InboxFilter::kUnassigned; }), filterRow([](auto& r) {
             r.setterId.clear();
             r.closerId.clear();
             r.ownership = filterOwnership(false);
         }),
         false},
        {"unassigned: no record, closer only", filterOf([](auto& f) { f.assignee = InboxFilter::kUnassigned; }),
         filterRow([](auto& r) { r.setterId.clear(); }), false},
        {"unassigned: no record, nobody", filterOf([](auto& f) { f.assignee = InboxFilter::kUnassigned; }),
         filterRow([](auto& r) {
             r.setterId.clear();
             r.closerId.clear();
         }),
         true},
        {"member is the closer", filterOf([](auto& f) { f.assignee = "m_bob"; }), filterBaseRow(), true},
        {"member is the setter", filterOf([](auto& f) { f.assignee = "m_ann"; }), filterBaseRow(), true},
        {"member is neither", filterOf([](auto& f) { f.assignee = "m_cy"; }), filterBaseRow(), false},
        {"every condition at once", everyCondition(5), filterBaseRow(), true},
        {"every condition, quiet one day too long", everyCondition(6), filterBaseRow(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.filter.matches(c.row, kFilterNow), c.kept) << c.name;
}

TEST(InboxFilter, CountsEachKindOfConditionOnce) {
    InboxFilter f;
    EXPECT_EQ(f.activeCount(), 0);
    EXPECT_FALSE(f.isOn());

    f.stages = {"won", "lost"};
    f.tagIds = {"tag_a", "tag_b"};
    EXPECT_EQ(f.activeCount(), 2);
    EXPECT_TRUE(f.isOn());

    f.assignee = "";  // set, even when empty
    f.openWindowOnly = f.unreadOnly = f.coolingOnly = f.needsALookOnly = true;
    f.quietDays = 0;
    EXPECT_EQ(f.activeCount(), 8);

    f.clear();
    EXPECT_EQ(f, InboxFilter{});
    EXPECT_FALSE(f.isOn());
}

TEST(InboxFilter, StageOrderIsBuiltOnceForEveryThread) {
    std::vector<const void*> seen(4, nullptr);
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = &InboxFilter::stageOrd(); });
    }
    for (const auto* at : seen) EXPECT_EQ(at, &InboxFilter::stageOrd());
    const auto& ord = InboxFilter::stageOrd();
    EXPECT_EQ(ord.size(), 13u);
    EXPECT_EQ(ord.at("new_conversation"), -1);
    EXPECT_EQ(ord.at("new_lead"), 0);
    EXPECT_EQ(ord.at("ghosted"), 9);
    EXPECT_EQ(ord.at("automation"), 11);
}

TEST(InboxFacets, CountsEveryOptionInOnePass) {
    const std::vector<ThreadRowModel> rows = {
        // Setter and closer are the same member: counted once.
        filterRow([](auto& r) {
            r.stage = "won";
            r.tagIds = {"tag_a", "tag_a", "tag_temp_cold"};
            r.setterId = r.closerId = "m_ann";
            r.automaticFollowUp = AutomaticFollowUp{1, true, "", "", "", 0};
        }),
        // The record says unassigned: nobody's count grows.
        filterRow([](auto& r) {
            r.stage = "";
            r.tagIds = {};
            r.unread = 0;
            r.needsALook = false;
            r.windowExpiresAt = kFilterNow;
            r.lastInboundAt = kFilterNow - 259199.0;
            r.ownership = filterOwnership(true);
        }),
        // No record, nobody on it.
        filterRow([](auto& r) {
            r.stage = "won";
            r.tagIds = {"tag_b"};
            r.setterId.clear();
            r.closerId.clear();
            r.windowExpiresAt.reset();
            r.lastInboundAt.reset();
        }),
        // The record says assigned, only a closer on it.
        filterRow([](auto& r) {
            r.setterId.clear();
            r.lastInboundAt = kFilterNow - 259200.0;
            r.ownership = filterOwnership(false);
        }),
    };
    InboxFacets expected;
    expected.stage = {{"won", 2}, {"", 1}, {"qualified", 1}};
    expected.tag = {{"tag_a", 3}, {"tag_temp_cold", 1}, {"tag_b", 2}, {"tag_c", 1}};
    expected.assignee = {{"m_ann", 1}, {"m_bob", 1}};
    expected.unassigned = 2;
    expected.openWindow = 2;
    expected.unread = 3;
    expected.quiet3 = 2;
    expected.cooling = 1;
    expected.needsALook = 3;
    expected.total = 4;
    EXPECT_EQ(InboxFacets::compute(rowHandles(rows), kFilterNow), expected);

    EXPECT_EQ(InboxFacets::compute({}, kFilterNow), InboxFacets{});
}

// Every key, in the stored order.
constexpr const char* kFilterStoredFull =
    R"({"stages":["lost","won"],"assignee":"m_ann","tagIds":["tag_a","tag_b"],"openWindowOnly":true,)"
    R"("unreadOnly":false,"quietDays":3,"coolingOnly":true,"needsALookOnly":false})";

TEST(InboxFilter, StoredFormKeepsItsKeysAndOrder) {
    InboxFilter f;
    f.stages = {"won", "lost"};
    f.assignee = "m_ann";
    f.tagIds = {"tag_b", "tag_a"};
    f.openWindowOnly = true;
    f.quietDays = 3;
    f.coolingOnly = true;
    EXPECT_EQ(f.toJson().dump(), kFilterStoredFull);
    EXPECT_EQ(InboxFilter::fromJson(nlohmann::ordered_json::parse(kFilterStoredFull)), f);

    // The two optional keys are left out when absent.
    EXPECT_EQ(InboxFilter{}.toJson().dump(),
              R"({"stages":[],"tagIds":[],"openWindowOnly":false,"unreadOnly":false,"coolingOnly":false,)"
              R"("needsALookOnly":false})");
}

TEST(InboxFilter, ReadsOnlyWholeStoredFilters) {
    const auto without = [](const char* key) {
        auto json = nlohmann::ordered_json::parse(kFilterStoredFull);
        json.erase(key);
        return InboxFilter::fromJson(json);
    };
    const auto with = [](const char* key, nlohmann::ordered_json value) {
        auto json = nlohmann::ordered_json::parse(kFilterStoredFull);
        json[key] = std::move(value);
        return InboxFilter::fromJson(json);
    };
    for (const char* key : {"stages", "tagIds", "openWindowOnly", "unreadOnly", "coolingOnly", "needsALookOnly"})
        EXPECT_FALSE(without(key)) << key;

    const auto noAssignee = without("assignee");
    ASSERT_TRUE(noAssignee);
    EXPECT_FALSE(noAssignee->assignee);
    EXPECT_EQ(noAssignee->stages, (std::set<std::string>{"lost", "won"}));
    const auto noQuiet = without("quietDays");
    ASSERT_TRUE(noQuiet);
    EXPECT_FALSE(noQuiet->quietDays);

    EXPECT_FALSE(with("stages", "won"));
    EXPECT_FALSE(with("tagIds", nlohmann::ordered_json::array({"tag_a", 7})));
    EXPECT_FALSE(with("unreadOnly", 1));
    EXPECT_FALSE(with("assignee", 12));
    EXPECT_FALSE(with("quietDays", 2.5));
    EXPECT_FALSE(with("quietDays", "3"));
    EXPECT_FALSE(InboxFilter::fromJson(nlohmann::ordered_json::array()));

    const auto extra = with("sortBy", "newest");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->toJson().dump(), kFilterStoredFull);
}

}  // namespace
}  // namespace tavik::test
