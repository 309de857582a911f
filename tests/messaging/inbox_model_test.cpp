// The live inbox model: coalesced rebuilds, the build pass by role, publish
// and selection, read marking, marks and bulk actions, and the epochs store
// changes advance.
#include "inbox_model_fixture.h"

namespace tavik::test {
namespace {

TEST_F(InboxModelTest, LoadsAndFollowsANewMessage) {
    lead("p1", "Anne");
    lead("p2", "Bob");
    message("p1", "m1", "in", kStart - 100);
    message("p2", "m2", "in", kStart - 50);
    auto& m = open();
    EXPECT_EQ(ids(m.rows()), (std::vector<std::string>{"p2", "p1"}));
    const auto builds = m.buildsStarted();
    message("p1", "m3", "in", kStart - 10, "new words");
    settle();
    EXPECT_EQ(ids(m.rows()), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(m.rows().front()->preview, "new words");
    EXPECT_GT(m.buildsStarted(), builds);
}

}  // namespace
}  // namespace tavik::test
