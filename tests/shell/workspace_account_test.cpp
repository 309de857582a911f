#include "core/shell/workspace_account.h"

#include <gtest/gtest.h>

using namespace tavik;

TEST(WorkspaceAccountTest, RosterNameWithTheSessionEmailUnderIt) {
    SavedSession session;
    session.email = "ana@studio.co";
    TeamMember me;
    me.id = "m1";
    me.name = "Ana Ruiz";
    me.avatarPath = "/tmp/ana.png";
    TeamMember other;
    other.id = "m2";
    other.name = "Bo";

    EXPECT_FALSE(WorkspaceAccount::from(std::nullopt, {me}, "m1"));
    EXPECT_EQ(WorkspaceAccount::from(session, {other, me}, "m1"),
              (RoomAccount{"Ana Ruiz", "ana@studio.co", "/tmp/ana.png"}));
    // Not on the roster yet: the e-mail alone.
    EXPECT_EQ(WorkspaceAccount::from(session, {other}, "m1"), (RoomAccount{"ana@studio.co", "", ""}));
}
