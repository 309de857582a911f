#include "core/account/manager_access_editor.h"

#include "core/util/error.h"
#include "core/util/main_thread.h"
#include "support/eventually.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using nlohmann::json;
using tavik::Error;
using tavik::MainThread;
using tavik::ManagerAccessEditor;

namespace {

json teamList(const json& member) {
    return {{"members", json::array({{{"email", "someone@x.com"}, {"role", "setter"}}, member})}};
}

json manager(const json& permissions = nullptr) {
    json m = {{"email", "Ann@X.com"}, {"role", "manager"}};
    if (!permissions.is_null()) m["permissions"] = permissions;
    return m;
}

// An editor whose blocking calls wait in a list until the test lets them run,
// so that every state in between can be looked at.
struct Harness {
    explicit Harness(json answer, std::string email = "ann@x.com") : answer(std::move(answer)) {
        MainThread::drain();
        editor = std::make_unique<ManagerAccessEditor>(
            std::move(email),
            [this]() -> json {
                if (loadError) throw *loadError;
                return this->answer;
            },
            [this](const json& map) {
                sent.push_back(map);
                if (saveError) throw *saveError;
            },
            [this](std::function<void()> work) { waiting.push_back(std::move(work)); });
        subscription = editor->observe([this] { ++changes; });
        editor->setDismiss([this] { ++dismissed; });
        editor->start();
    }
    // Runs the blocking calls started so far and hands their outcomes back.
    void answerCalls() {
        auto work = std::move(waiting);
        waiting.clear();
        for (auto& w : work) w();
        MainThread::drain();
    }

    json answer;
    std::optional<Error> loadError;
    std::optional<Error> saveError;
    std::vector<std::function<void()>> waiting;
    std::vector<json> sent;
    int changes = 0;
    int dismissed = 0;
    std::unique_ptr<ManagerAccessEditor> editor;
    tavik::Subscription subscription;
};

}  // namespace

TEST(ManagerAccessEditor, OffersTheFivePermissionsInOrderWithTheirDefaults) {
    std::vector<std::tuple<std::string, std::string, bool>> seen;
    for (const auto& o : ManagerAccessEditor::options()) seen.emplace_back(o.key, o.label, o.defaultOn);
    EXPECT_EQ(seen, (std::vector<std::tuple<std::string, std::string, bool>>{
                        {"automations", "Automations", false},
                        {"teamManagement", "Team management", true},
                        {"leadAssignment", "Lead assignments", true},
                        {"calendarManagement", "Calendar management", true},
                        {"resources", "Resources", true}}));
}

TEST(ManagerAccessEditor, FindsTheManagerOrStaysBlocked) {
    struct Case {
        const char* what;
        json answer;
        bool found;
    };
    const std::vector<Case> cases = {
        {"e-mail differing only in case", teamList(manager()), true},
        {"role with a capital", teamList({{"email", "ann@x.com"}, {"role", "Manager"}}), false},
        {"role owner", teamList({{"email", "ann@x.com"}, {"role", "owner"}}), false},
        {"role missing", teamList({{"email", "ann@x.com"}}), false},
        {"nobody with the e-mail", teamList({{"email", "bob@x.com"}, {"role", "manager"}}), false},
        {"no member list", json::object(), false},
        {"member list of another type", {{"members", {{"email", "ann@x.com"}}}}, false},
        {"answer not an object", json::array({manager()}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(c.answer);
        h.answerCalls();
        auto& e = *h.editor;
        EXPECT_EQ(e.loading(), !c.found);
        EXPECT_EQ(e.switchesEnabled(), c.found);
        EXPECT_EQ(e.saveEnabled(), c.found);
        EXPECT_TRUE(e.doneEnabled());
        EXPECT_EQ(e.busy(), !c.found);  // the progress stays on a blocked editor
        EXPECT_EQ(e.error().value_or(""), c.found ? "" : ManagerAccessEditor::kNotManager);
        EXPECT_EQ(h.changes, 1);
    }
}

TEST(ManagerAccessEditor, SwitchesShowTheServerValuesOverTheDefaults) {
    // Before the answer every switch shows its default and is off limits.
    Harness h(teamList(manager({{"teamManagement", false}, {"resources", true}, {"reports", true}})));
    for (const auto& o : ManagerAccessEditor::options()) EXPECT_EQ(h.editor->isOn(o.key), o.defaultOn) << o.key;
    EXPECT_FALSE(h.editor->switchesEnabled());
    h.editor->setPermission("automations", true);  // ignored while loading
    h.editor->save();
    EXPECT_TRUE(h.sent.empty());
    EXPECT_EQ(h.waiting.size(), 1u);

    h.answerCalls();
    // "automations" omitted: off; the other omitted ones: on.
    EXPECT_FALSE(h.editor->isOn("automations"));
    EXPECT_FALSE(h.editor->isOn("teamManagement"));
    EXPECT_TRUE(h.editor->isOn("leadAssignment"));
    EXPECT_TRUE(h.editor->isOn("calendarManagement"));
    EXPECT_TRUE(h.editor->isOn("resources"));
}

TEST(ManagerAccessEditor, ASaveSendsEveryKeyWithTheDefaultsAndTheUnknownOnes) {
    Harness h(teamList(manager({{"leadAssignment", false}, {"reports", true}, {"exports", false}})));
    h.answerCalls();
    h.editor->save();
    h.answerCalls();
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0], (json{{"automations", false},
                               {"teamManagement", true},
                               {"leadAssignment", false},
                               {"calendarManagement", true},
                               {"resources", true},
                               {"reports", true},
                               {"exports", false}}));
    EXPECT_EQ(h.dismissed, 1);
    EXPECT_FALSE(h.editor->saving());
}

TEST(ManagerAccessEditor, APermissionsMapWithOtherValuesAddsNothing) {
    Harness h(teamList(manager({{"automations", true}, {"resources", "no"}})));
    h.answerCalls();
    ASSERT_FALSE(h.editor->loading());
    EXPECT_EQ(h.editor->permissions().size(), 5u);
    EXPECT_FALSE(h.editor->isOn("automations"));
    EXPECT_TRUE(h.editor->isOn("resources"));
}

TEST(ManagerAccessEditor, AFailedLoadShowsTheGatewayMessageAndBlocks) {
    Harness h(teamList(manager()));
    h.loadError = Error("TavikSync", 500, "500 team list unavailable");
    h.answerCalls();
    EXPECT_EQ(h.editor->error().value_or(""), "500 team list unavailable");
    EXPECT_TRUE(h.editor->loading());
    EXPECT_FALSE(h.editor->saveEnabled());
    h.editor->start();  // one load per opening
    EXPECT_TRUE(h.waiting.empty());
}

TEST(ManagerAccessEditor, SavingLocksTheSheetAndAFailedSaveKeepsTheEdits) {
    Harness h(teamList(manager()));
    h.answerCalls();
    h.editor->setPermission("automations", true);
    h.editor->setPermission("resources", false);
    h.saveError = Error("TavikSync", 403, "403 not the owner");
    h.editor->save();

    EXPECT_TRUE(h.editor->saving());
    EXPECT_STREQ(h.editor->saveLabel(), "Saving\u2026");
    EXPECT_FALSE(h.editor->doneEnabled());
    EXPECT_FALSE(h.editor->switchesEnabled());
    EXPECT_TRUE(h.editor->busy());
    h.editor->save();  // a second press while the first runs
    EXPECT_EQ(h.waiting.size(), 1u);

    h.answerCalls();
    EXPECT_EQ(h.dismissed, 0);
    EXPECT_FALSE(h.editor->saving());
    EXPECT_STREQ(h.editor->saveLabel(), "Save permissions");
    EXPECT_EQ(h.editor->error().value_or(""), "403 not the owner");
    EXPECT_TRUE(h.editor->isOn("automations"));
    EXPECT_FALSE(h.editor->isOn("resources"));

    // Trying again clears the error and sends the same edits.
    h.saveError.reset();
    h.editor->save();
    EXPECT_FALSE(h.editor->error());
    h.answerCalls();
    ASSERT_EQ(h.sent.size(), 2u);
    EXPECT_EQ(h.sent[1], h.sent[0]);
    EXPECT_EQ(h.sent[1]["automations"], true);
    EXPECT_EQ(h.dismissed, 1);
}

TEST(ManagerAccessEditor, AnAnswerForAClosedEditorIsDropped) {
    Harness h(teamList(manager()));
    auto work = std::move(h.waiting);
    h.editor.reset();
    for (auto& w : work) w();
    EXPECT_EQ(MainThread::drain(), 1);
    EXPECT_EQ(h.changes, 0);

    // The host may let the editor go from inside its dismiss action.
    Harness g(teamList(manager()));
    g.answerCalls();
    g.editor->setDismiss([&g] { g.editor.reset(); });
    g.editor->save();
    g.answerCalls();
    EXPECT_FALSE(g.editor);
}

TEST(ManagerAccessEditor, TheGatewayCallsRunOffTheCallingThread) {
    MainThread::drain();
    std::atomic<std::thread::id> loadThread{};
    ManagerAccessEditor editor(
        "ann@x.com",
        [&] {
            loadThread = std::this_thread::get_id();
            return teamList(manager());
        },
        [](const json&) {});
    editor.start();
    ASSERT_TRUE(tavik::test::eventually([&] { return MainThread::drain() > 0; }, 5s));
    EXPECT_NE(loadThread.load(), std::this_thread::get_id());
    EXPECT_FALSE(editor.loading());
}
