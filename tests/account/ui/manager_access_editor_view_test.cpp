#include "ui/account/manager_access_editor_view.h"

#include "core/util/error.h"
#include "core/util/main_thread.h"
#include "support/qt/shots.h"
#include "ui/account/busy_indicator.h"
#include "ui/account/pill_button.h"
#include "ui/account/toggle_switch.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using tavik::Error;
using tavik::MainThread;
using tavik::ManagerAccessEditor;
using tavik::ManagerAccessEditorView;

namespace {

// The sheet over a host window; the gateway calls wait until the test answers them.
struct Sheet {
    explicit Sheet(json member) : answer({{"members", json::array({std::move(member)})}}) {
        MainThread::drain();
        host.resize(700, 700);
        host.show();
        auto editor = std::make_unique<ManagerAccessEditor>(
            "ann@x.com", [this] { return answer; },
            [this](const json& map) {
                sent.push_back(map);
                if (saveError) throw *saveError;
            },
            [this](std::function<void()> work) { waiting.push_back(std::move(work)); });
        view = new ManagerAccessEditorView(std::move(editor), &host);
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->open();
        QApplication::processEvents();
    }
    void answerCalls() {
        auto work = std::move(waiting);
        waiting.clear();
        for (auto& w : work) w();
        MainThread::drain();
        QApplication::processEvents();
    }
    std::vector<bool> switches() const {
        std::vector<bool> on;
        for (const auto& o : ManagerAccessEditor::options()) on.push_back(view->toggle(o.key)->isChecked());
        return on;
    }
    bool anySwitchEnabled() const {
        for (const auto& o : ManagerAccessEditor::options())
            if (view->toggle(o.key)->isEnabled()) return true;
        return false;
    }

    json answer;
    std::optional<Error> saveError;
    std::vector<std::function<void()>> waiting;
    std::vector<json> sent;
    QWidget host;
    QPointer<ManagerAccessEditorView> view;
};

json ann(const char* role = "manager") {
    return {{"email", "Ann@X.com"}, {"role", role}, {"permissions", {{"automations", true}, {"reports", false}}}};
}

}  // namespace

TEST(ManagerAccessEditorView, LoadsEditsAndFailsToSaveWithoutLosingTheEdits) {
    Sheet s(ann());
    EXPECT_EQ(s.view->size(), QSize(520, 610));
    EXPECT_EQ(s.view->windowModality(), Qt::WindowModal);
    // Loading: defaults, nothing to press but "Done", the progress turning.
    EXPECT_EQ(s.switches(), (std::vector<bool>{false, true, true, true, true}));
    EXPECT_FALSE(s.anySwitchEnabled());
    EXPECT_FALSE(s.view->saveButton()->isEnabled());
    EXPECT_TRUE(s.view->doneButton()->isEnabled());
    EXPECT_TRUE(s.view->progress()->busy());
    ASSERT_EQ(s.waiting.size(), 1u);  // showing the sheet started the load

    s.answerCalls();
    EXPECT_EQ(s.switches(), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_TRUE(s.anySwitchEnabled());
    EXPECT_FALSE(s.view->progress()->busy());
    tavik::test::saveShot(s.view, "manager-permissions");
    QTest::mouseClick(s.view->toggle("leadAssignment"), Qt::LeftButton);
    EXPECT_FALSE(s.view->editor().isOn("leadAssignment"));

    s.saveError = Error("TavikSync", 403, "403 only the owner can change permissions");
    QTest::mouseClick(s.view->saveButton(), Qt::LeftButton);
    EXPECT_EQ(s.view->saveButton()->label(), QString::fromUtf8("Saving\u2026"));
    EXPECT_FALSE(s.view->doneButton()->isEnabled());
    EXPECT_FALSE(s.anySwitchEnabled());
    s.view->reject();  // Escape waits for the save like "Done" does
    EXPECT_TRUE(s.view->isVisible());

    s.answerCalls();
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0], (json{{"automations", true},
                               {"teamManagement", true},
                               {"leadAssignment", false},
                               {"calendarManagement", true},
                               {"resources", true},
                               {"reports", false}}));
    ASSERT_TRUE(s.view);
    EXPECT_TRUE(s.view->isVisible());
    EXPECT_TRUE(s.view->errorLabel()->isVisible());
    EXPECT_EQ(s.view->errorLabel()->text(), "403 only the owner can change permissions");
    EXPECT_EQ(s.view->saveButton()->label(), "Save permissions");
    EXPECT_FALSE(s.view->toggle("leadAssignment")->isChecked());
    tavik::test::saveShot(s.view, "manager-permissions-save-failed");

    // "Done" closes it without sending anything more.
    QTest::mouseClick(s.view->doneButton(), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s.view);
    EXPECT_EQ(s.sent.size(), 1u);
}

TEST(ManagerAccessEditorView, ASavedMapClosesTheSheet) {
    Sheet s(ann());
    s.answerCalls();
    QTest::mouseClick(s.view->saveButton(), Qt::LeftButton);
    s.answerCalls();
    ASSERT_EQ(s.sent.size(), 1u);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s.view);
}

TEST(ManagerAccessEditorView, ARoleWithACapitalStaysBlocked) {
    Sheet s(ann("Manager"));
    s.answerCalls();
    EXPECT_EQ(s.view->errorLabel()->text(), "This teammate is no longer a manager.");
    EXPECT_FALSE(s.anySwitchEnabled());
    EXPECT_FALSE(s.view->saveButton()->isEnabled());
    EXPECT_TRUE(s.view->progress()->busy());
    QTest::mouseClick(s.view->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(s.waiting.empty());
    tavik::test::saveShot(s.view, "manager-permissions-blocked");
}
