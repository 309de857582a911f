// Whole-point share arithmetic: balancing and moving one share, within the
// members' bounds, locks and pauses.
#include "core/leads/assignment_shares.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

AssignmentMember m(const std::string& id, int share, bool locked = false, bool paused = false, int min = 0,
                   int max = 100) {
    AssignmentMember out = AssignmentMember::forTeammate(id);
    out.share = share;
    out.locked = locked;
    out.paused = paused;
    out.min = min;
    out.max = max;
    return out;
}

std::vector<int> shares(const std::vector<AssignmentMember>& members) {
    std::vector<int> out;
    for (const auto& x : members) out.push_back(x.share);
    return out;
}

struct Example {
    const char* what;
    std::vector<AssignmentMember> in;
    std::optional<std::string> move;  // none: even
    int to = 0;
    std::vector<int> out;
};

TEST(AssignmentSharesTest, TheWorkedExamples) {
    const std::vector<Example> examples = {
        {"three from zero", {m("A", 0), m("B", 0), m("C", 0)}, {}, 0, {34, 33, 33}},
        {"around a lock", {m("A", 40, true), m("B", 10), m("C", 10), m("D", 10)}, {}, 0, {40, 20, 20, 20}},
        {"a pause keeps its share", {m("A", 30, false, true), m("B", 50), m("C", 20)}, {}, 0, {30, 35, 35}},
        {"under a max", {m("A", 50, true), m("B", 0, false, false, 0, 30), m("C", 0)}, {}, 0, {50, 25, 25}},
        {"no room in the maxima",
         {m("A", 50, true), m("B", 0, false, false, 0, 20), m("C", 0, false, false, 0, 20)},
         {},
         0,
         {50, 0, 0}},
        {"above a min", {m("A", 0, false, false, 30), m("B", 0)}, {}, 0, {50, 50}},
        {"no free member", {m("A", 100, true), m("B", 0, false, true)}, {}, 0, {100, 0}},
        {"A to 50", {m("A", 34), m("B", 33), m("C", 33)}, "A", 50, {50, 25, 25}},
        {"A to 51", {m("A", 34), m("B", 33), m("C", 33)}, "A", 51, {51, 24, 25}},
        {"A to 20", {m("A", 34), m("B", 33), m("C", 33)}, "A", 20, {20, 40, 40}},
        {"B beside a lock", {m("A", 40, true), m("B", 30), m("C", 30)}, "B", 50, {40, 50, 10}},
        {"B beside a lock and a min",
         {m("A", 40, true), m("B", 30), m("C", 30, false, false, 20)},
         "B",
         50,
         {40, 40, 20}},
        {"a paused member moves", {m("A", 30), m("B", 40, false, true), m("C", 30)}, "B", 50, {25, 50, 25}},
        {"a locked target", {m("A", 40, true), m("B", 60)}, "A", 60, {40, 60}},
        {"room below the min", {m("A", 90, true), m("B", 10, false, false, 20)}, "B", 30, {90, 10}},
        {"the only feasible value", {m("A", 95, true), m("B", 5)}, "B", 50, {95, 5}},
    };
    for (const auto& e : examples) {
        const auto out = e.move ? AssignmentShares::moving(e.in, *e.move, e.to) : AssignmentShares::even(e.in);
        EXPECT_EQ(shares(out), e.out) << e.what;
        ASSERT_EQ(out.size(), e.in.size()) << e.what;
        for (std::size_t i = 0; i < out.size(); ++i) {
            auto same = out[i];
            same.share = e.in[i].share;
            EXPECT_EQ(same, e.in[i]) << e.what << ": only shares change";
        }
    }
}

TEST(AssignmentSharesTest, EdgesOfTheRequest) {
    EXPECT_TRUE(AssignmentShares::even({}).empty());
    EXPECT_TRUE(AssignmentShares::moving({}, "A", 10).empty());

    const std::vector<AssignmentMember> three = {m("A", 34), m("B", 33), m("C", 33)};
    EXPECT_EQ(shares(AssignmentShares::moving(three, "Z", 10)), (std::vector<int>{34, 33, 33}));
    // Requests outside 0...100 clamp to what the others' bounds leave.
    EXPECT_EQ(shares(AssignmentShares::moving({m("A", 50), m("B", 50, false, false, 10)}, "A", 150)),
              (std::vector<int>{90, 10}));
    EXPECT_EQ(shares(AssignmentShares::moving(three, "A", -5)), (std::vector<int>{0, 50, 50}));
    // The first of two members with one id is the one moved.
    EXPECT_EQ(shares(AssignmentShares::moving({m("A", 50), m("A", 50)}, "A", 70)), (std::vector<int>{70, 30}));
    // Shares that do not total 100 are brought to 100 by both.
    EXPECT_EQ(shares(AssignmentShares::moving({m("A", 10), m("B", 10), m("C", 10)}, "A", 20)),
              (std::vector<int>{20, 40, 40}));
    EXPECT_EQ(shares(AssignmentShares::even({m("A", 70), m("B", 70)})), (std::vector<int>{50, 50}));
    // Ties go to the earliest member.
    EXPECT_EQ(shares(AssignmentShares::even({m("A", 99, true), m("B", 0), m("C", 0)})), (std::vector<int>{99, 1, 0}));
    // A member above its maximum is only brought down towards it, which
    // leaves the mover its lowest feasible share.
    EXPECT_EQ(shares(AssignmentShares::moving({m("A", 20), m("B", 90, false, false, 0, 50)}, "A", 20)),
              (std::vector<int>{50, 50}));
}

}  // namespace
}  // namespace tavik
