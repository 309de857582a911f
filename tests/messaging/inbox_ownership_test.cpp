// The owner line of an inbox row: who is shown, how they are named, and
// whose avatar appears.
#include "core/messaging/inbox_ownership.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

TEST(InboxOwnership, NamesThePrimaryOwnerAndBothRoles) {
    const std::map<std::string, std::string> names = {
        {"m_ann", "  Ann Lee\n"},      {"m_bob", "Bob Stone"},  {"m_blank", " \t\n"}, {"m_one", "Cher"},
        {"m_gap", "Dee   Marie  Fox"}, {"m_tab", "Eve\tAdams"}, {"", "Nobody"},
    };
    const std::map<std::string, std::string> avatars = {
        {"m_ann", "/avatars/ann.png"}, {"m_bob", "/avatars/bob.png"}, {"m_gone", "/avatars/gone.png"}};
    struct Case {
        const char* name;
        std::string setter, closer;
        InboxOwnership expected;
    };
    const std::vector<Case> cases = {
        {"both missing from the roster",
         "m_gone",
         "m_left",
         {"Unassigned", "Setter: Unassigned. Closer: Unassigned.", true, "", ""}},
        {"only a closer, two-word name",
         "",
         "m_bob",
         {"Bob", "Setter: Unassigned. Closer: Bob Stone.", false, "Bob Stone", "/avatars/bob.png"}},
        {"two teammates",
         "m_ann",
         "m_bob",
         {"Ann +1", "Setter: Ann Lee. Closer: Bob Stone.", false, "Ann Lee", "/avatars/ann.png"}},
        {"one teammate in both roles",
         "m_ann",
         "m_ann",
         {"Ann", "Setter: Ann Lee. Closer: Ann Lee.", false, "Ann Lee", "/avatars/ann.png"}},
        {"blank roster name",
         "m_blank",
         "",
         {"Team", "Setter: Team member. Closer: Unassigned.", false, "Team member", ""}},
        {"setter gone, closer known",
         "m_gone",
         "m_bob",
         {"Bob", "Setter: Unassigned. Closer: Bob Stone.", false, "Bob Stone", "/avatars/bob.png"}},
        {"setter without avatar, closer with one",
         "m_one",
         "m_bob",
         {"Cher +1", "Setter: Cher. Closer: Bob Stone.", false, "Cher", ""}},
        {"runs of spaces inside a name",
         "m_gap",
         "",
         {"Dee", "Setter: Dee   Marie  Fox. Closer: Unassigned.", false, "Dee   Marie  Fox", ""}},
        {"only spaces split words",
         "",
         "m_tab",
         {"Eve\tAdams", "Setter: Unassigned. Closer: Eve\tAdams.", false, "Eve\tAdams", ""}},
        {"empty ids are nobody, whatever the roster holds",
         "",
         "",
         {"Unassigned", "Setter: Unassigned. Closer: Unassigned.", true, "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InboxOwnership::make(c.setter, c.closer, names, avatars), c.expected) << c.name;

    EXPECT_EQ(InboxOwnership::make("", "", {}, {}),
              (InboxOwnership{"Unassigned", "Setter: Unassigned. Closer: Unassigned.", true, "", ""}));
}

}  // namespace
}  // namespace tavik::test
