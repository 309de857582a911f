// The "Invite to help" panel on a real roster and the loopback gateway: the
// teammates offered, the buttons waiting for the first list, a press that
// flips Invite and Remove, a refused answer with "Try again", the empty
// roster; and the read-only notice that opens the lead's team chat.
#include "ui/leads/lead_help_panel.h"

#include "core/team/team_store.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "leads/leads_fixture.h"
#include "leads/queued_tasks.h"
#include "support/qt/shots.h"
#include "ui/design/os_button.h"
#include "ui/leads/lead_read_only_notice.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

using Row = LeadHelpPanel::RowState;

class LeadHelpPanelTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        MainThread::drain();
        signInAs("setter");
        exec(
            "INSERT INTO team(id, name, email, role, active, updated_at) VALUES"
            "('team_owner','Boss','','owner',1,1),('m1','Mia','coach@example.com','setter',1,1)");
    }
    void TearDown() override {
        panel_.reset();
        tasks_.settle();
        team_.reset();
        LeadsTest::TearDown();
    }
    void withTeammates() {
        exec(
            "INSERT INTO team(id, name, email, role, active, updated_at) VALUES"
            "('m2','Max Ortega','','closer',1,1),('m3','Noor Haddad','','both',1,1),('m4','Old','','setter',0,1)");
    }
    LeadHelpPanel& open() {
        team_ = std::make_unique<TeamStore>(*db_, clock_);
        team_->load();
        panel_ = std::make_unique<LeadHelpPanel>("p1", LeadHelpPanel::Env{{tasks_.runner(), nullptr}, team_.get()});
        panel_->resize(380, 420);
        panel_->show();
        QApplication::processEvents();
        return *panel_;
    }
    void settle() {
        tasks_.settle();
        QApplication::processEvents();
    }
    QueuedTasks tasks_;
    std::unique_ptr<TeamStore> team_;
    std::unique_ptr<LeadHelpPanel> panel_;
};

TEST_F(LeadHelpPanelTest, TeammatesAreInvitedAndRemovedOnceTheListCame) {
    withTeammates();
    gw().on("/team/lead-help", [](const GatewayRequest& r) {
        const std::string action = r.json.value("action", "");
        if (action == "invite") return Reply::json({{"ok", true}, {"members", {"m2", "m3"}}});
        if (action == "remove") return Reply::json({{"ok", "true"}});
        return Reply::json({{"ok", true}, {"members", {"m3"}}});
    });
    auto& panel = open();
    // Before the first list: a progress line, and no button takes a press.
    EXPECT_TRUE(panel.busyShown());
    EXPECT_EQ(panel.rows(), (std::vector<Row>{{"m2", "Closer", "Invite", false}, {"m3", "Both", "Invite", false}}));
    panel.press("m2");
    EXPECT_EQ(tasks_.size(), 1u);

    settle();
    EXPECT_FALSE(panel.busyShown());
    EXPECT_EQ(panel.rows(),
              (std::vector<Row>{{"m2", "Closer", "Invite", true}, {"m3", "Invited to help", "Remove", true}}));
    saveShot(&panel, "lead_help_panel");

    panel.press("m2");
    // While the invite runs, every button waits.
    for (const auto& row : panel.rows()) EXPECT_FALSE(row.enabled) << row.memberId;
    settle();
    EXPECT_EQ(panel.rows()[0], (Row{"m2", "Invited to help", "Remove", true}));
    EXPECT_EQ(gw().requests("/team/lead-help").back().json.value("seat", ""), "m2");

    // "ok" as the string "true" is refused: the list stays, "Try again" shows.
    panel.press("m3");
    settle();
    EXPECT_EQ(gw().requests("/team/lead-help").back().json.value("action", ""), "remove");
    EXPECT_EQ(panel.errorText(), LeadHelpModel::kRefused);
    EXPECT_TRUE(panel.tryAgainShown());
    EXPECT_EQ(panel.rows()[1], (Row{"m3", "Invited to help", "Remove", true}));
    saveShot(&panel, "lead_help_panel_refused");

    // "Try again" reloads the list; it does not repeat the removal.
    panel.pressTryAgain();
    settle();
    EXPECT_EQ(gw().requests("/team/lead-help").back().json.value("action", ""), "list");
    EXPECT_EQ(panel.errorText(), "");
    EXPECT_FALSE(panel.tryAgainShown());
    EXPECT_EQ(panel.rows()[0], (Row{"m2", "Closer", "Invite", true}));
}

TEST_F(LeadHelpPanelTest, AFailedFirstLoadKeepsTheButtonsOff) {
    withTeammates();
    pointAt("http://127.0.0.1:1");
    auto& panel = open();
    settle();
    EXPECT_EQ(panel.errorText(), LeadHelpModel::kUnreachable);
    EXPECT_TRUE(panel.tryAgainShown());
    EXPECT_FALSE(panel.busyShown());
    for (const auto& row : panel.rows()) EXPECT_FALSE(row.enabled) << row.memberId;
}

TEST_F(LeadHelpPanelTest, WithNobodyElseThePanelAsksForATeammateFirst) {
    gw().on("/team/lead-help", Reply::json({{"ok", true}, {"members", nlohmann::json::array()}}));
    auto& panel = open();
    settle();
    EXPECT_TRUE(panel.nobodyShown());
    EXPECT_TRUE(panel.rows().empty());
}

TEST_F(LeadHelpPanelTest, TheReadOnlyNoticeOpensTheLeadsTeamChat) {
    LeadReadOnlyNotice notice("p1");
    notice.resize(620, 110);
    notice.show();
    std::vector<NotificationCenter::UserInfo> posted;
    auto watch = NotificationCenter::defaultCenter().addObserver(
        workspace::inboxOpenThread, [&](const NotificationCenter::UserInfo& info) { posted.push_back(info); });
    notice.teamChatButton()->click();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (NotificationCenter::UserInfo{{workspace::kObjectKey, "p1"}, {"tab", "Team"}}));
    saveShot(&notice, "lead_read_only_notice");
}

}  // namespace
}  // namespace tavik::test
