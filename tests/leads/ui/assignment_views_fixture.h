#pragma once
// The lead assignment screens over a real editor that asks the loopback
// gateway: a signed-in machine, a manual clock, and "/team/assignments"
// answering with a three-person team (an owner, a setter and a closer). A
// save answers with the policy it was sent, stamped anew. The editor's calls
// wait in a queue until the test lets them land.
#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#include "leads/leads_fixture.h"
#include "leads/queued_tasks.h"

#include <QApplication>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tavik::test {

class AssignmentViewsTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        AssignmentEditor::forgetRemembered();
        gw().on("/team/assignments", [this](const GatewayRequest& r) {
            if (failLoads_ > 0 && r.json.value("action", "") == "load") {
                --failLoads_;
                return Reply::json({{"error", "policy store offline"}}, 503);
            }
            if (r.json.value("action", "") == "preview")
                return Reply::json({{"preview", {{"memberName", "Ann"}, {"why", "Keyword rule"}}}});
            json reply = snapshot_;
            if (r.json.value("action", "") == "save") {
                reply["policy"] = r.json["policy"];
                reply["policy"]["updatedAt"] = r.json["policy"].value("updatedAt", 0.0) + 1;
                reply["configured"] = true;
                snapshot_ = reply;
            }
            return Reply::json(reply);
        });
        editor_ = std::make_unique<AssignmentEditor>(AssignmentEditor::Env{tasks_.runner(), &clock_});
    }
    void TearDown() override {
        editor_.reset();
        AssignmentEditor::forgetRemembered();
        QApplication::processEvents();
        LeadsTest::TearDown();
    }

    static json member(const std::string& id, int share, bool paused = false, bool locked = false) {
        return {{"id", id},       {"share", share}, {"paused", paused}, {"locked", locked},
                {"capacity", 20}, {"min", 0},       {"max", 100}};
    }
    static json plan(json members, const std::string& growth = "off", const std::string& mode = "percent") {
        return {{"mode", mode},
                {"fallback", "owner"},
                {"members", std::move(members)},
                {"rules", json::array()},
                {"growth", {{"mode", growth}, {"minSample", 20}, {"maxStep", 5}}}};
    }
    // The server's answer: the owner and Ann share new leads, the owner and Cal take booked calls.
    json snapshot_ = {
        {"configured", true},
        {"policy",
         {{"version", 3},
          {"updatedAt", 1700000000.5},
          {"setter", plan({member("o1", 50), member("a1", 50)}, "recommend")},
          {"closer", plan({member("o1", 40), member("c1", 60)})}}},
        {"team",
         {{{"id", "o1"}, {"name", "Olive"}, {"role", "owner"}},
          {{"id", "a1"}, {"name", "Ann"}, {"role", "setter"}},
          {{"id", "c1"}, {"name", "Cal"}, {"role", "closer"}}}},
        {"loads", {{"setter", {{"o1", 4}, {"a1", 7}}}, {"closer", json::object()}}},
        {"evidence",
         {{"setter", {{{"id", "o1"}, {"sample", 20}, {"wins", 6}}, {{"id", "a1"}, {"sample", 12}, {"wins", 3}}}},
          {"closer", json::array()}}},
        {"recommendations",
         {{"setter",
           {{"from", "o1"},
            {"to", "a1"},
            {"points", 5},
            {"reason", "Ann books more calls."},
            {"shares", {{"o1", 45}, {"a1", 55}}}}},
          {"closer", nullptr}}}};

    // What the gateway was asked, action by action.
    std::vector<std::string> actions() {
        std::vector<std::string> out;
        for (const auto& r : gw().requests())
            if (r.path == "/team/assignments") out.push_back(r.json.value("action", ""));
        return out;
    }
    json lastBody() {
        json out;
        for (const auto& r : gw().requests())
            if (r.path == "/team/assignments") out = r.json;
        return out;
    }
    // Lets every waiting call land and the views redraw.
    void settle() {
        tasks_.settle();
        QApplication::processEvents();
    }
    void loaded() {
        editor_->load();
        settle();
        ASSERT_TRUE(editor_->snapshot());
    }

    QueuedTasks tasks_;
    std::unique_ptr<AssignmentEditor> editor_;
    std::atomic<int> failLoads_{0};
};

}  // namespace tavik::test
