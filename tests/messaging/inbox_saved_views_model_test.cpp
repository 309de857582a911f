// The saved-views row's rules without a screen: the Save pill's rule on the
// name as typed (user-perceived characters, the roster loaded), the title,
// the notice and who gets the "Unassigned" toggle.
#include "core/messaging/inbox_saved_views_model.h"

#include "core/team/actor.h"

#include <gtest/gtest.h>

#include <set>

namespace tavik::test {
namespace {

class InboxSavedViewsModelTest : public ::testing::Test {
protected:
    void SetUp() override { Actor::resetForTesting(); }
    void TearDown() override { Actor::resetForTesting(); }
};

TEST_F(InboxSavedViewsModelTest, PillCountsTheNameAsTypedInPerceivedCharacters) {
    const std::string a48(48, 'a');
    const std::string thumb = "\U0001F44D\U0001F3FD";  // one character on screen
    std::string accents;
    for (int i = 0; i < 48; ++i) accents += "e\u0301";
    struct Case {
        std::string name;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"", false},
        {" \t\n", false},
        {"a", true},
        {a48, true},
        {a48 + "a", false},
        {a48 + " ", false},  // the store would trim it, the pill does not
        {" " + std::string(47, 'a'), true},
        {std::string(47, 'a') + thumb, true},
        {a48 + thumb, false},
        {accents, true},
    };
    EXPECT_FALSE(InboxSavedViewsModel::saveEnabled("Before the roster"));
    Actor::markRosterLoaded();
    for (const Case& c : cases)
        EXPECT_EQ(InboxSavedViewsModel::saveEnabled(c.name), c.enabled) << "\"" << c.name << "\"";
}

TEST_F(InboxSavedViewsModelTest, TitleNoticeAndTheUnassignedToggle) {
    std::vector<InboxPreset> views(3);
    views[0].name = "One";
    views[1].name = "Two";
    views[2].name = "Three";
    const auto matching = [](std::set<std::string> names) {
        return [names](const InboxPreset& v) { return names.count(v.name) > 0; };
    };
    EXPECT_EQ(InboxSavedViewsModel::title(views, matching({"Two", "Three"})), "Two");
    EXPECT_EQ(InboxSavedViewsModel::title(views, matching({})), "Saved views");
    EXPECT_EQ(InboxSavedViewsModel::title({}, matching({"One"})), "Saved views");

    using R = InboxSavedViewsModel::SaveResult;
    EXPECT_EQ(InboxSavedViewsModel::notice(R::badName), "Choose a name of 1\u201348 characters.");
    for (R quiet : {R::saved, R::waiting, R::failed}) EXPECT_FALSE(InboxSavedViewsModel::notice(quiet));

    for (const char* role : {"owner", "manager"}) EXPECT_TRUE(InboxSavedViewsModel::offersUnassigned(role));
    for (const char* role : {"setter", "closer", "both", "Owner", ""})
        EXPECT_FALSE(InboxSavedViewsModel::offersUnassigned(role)) << role;
}

}  // namespace
}  // namespace tavik::test
