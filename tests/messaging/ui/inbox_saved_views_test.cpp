// The saved-views row and its panel on a live inbox over a real workspace
// store, with the views kept in a real preferences file: the button's
// title, applying, resetting, saving with the name rules, replacing by name,
// removing, the "Unassigned" toggle, and the list read again once the
// roster has named the member.
#include "ui/messaging/inbox_saved_views.h"
#include "core/messaging/inbox_presets.h"
#include "core/messaging/inbox_saved_views_model.h"
#include "core/platform/preferences.h"
#include "core/util/utf8.h"
#include "support/inbox_fixture.h"
#include "support/inbox_model_fixture.h"
#include "support/qt/shots.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/os_popover.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tavik::test {
namespace {

// Posted work, layout and the deletion of closed popovers.
void pumpAndCollect() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(), MainThread::drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

std::vector<std::string> names(const std::vector<InboxPreset>& views) {
    std::vector<std::string> out;
    for (const InboxPreset& v : views) out.push_back(v.name);
    return out;
}

const InboxPreset& builtIn(const std::string& id) {
    static std::vector<InboxPreset> views;
    views = InboxPresets::builtIn();
    for (const InboxPreset& v : views)
        if (v.id == id) return v;
    throw std::runtime_error("no built-in view " + id);
}

class InboxSavedViewsTest : public InboxModelTest {
protected:
    void SetUp() override {
        InboxModelTest::SetUp();
        ASSERT_TRUE((InboxFixture{.conversations = 30, .now = kStart}.write(*db)));
        prefs = std::make_unique<Preferences>(home.path() / "prefs.json");
        presets = std::make_unique<InboxPresets>(*prefs);
        team->load();
        open();
    }
    void TearDown() override {
        row.reset();
        pumpAndCollect();
        InboxModelTest::TearDown();
    }

    InboxSavedViews& shown() {
        row = std::make_unique<InboxSavedViews>(*model, *presets);
        row->resize(360, row->sizeHint().height());
        row->show();
        pumpAndCollect();
        return *row;
    }
    InboxSavedViewsPanel& opened() {
        row->viewsButton()->click();
        pumpAndCollect();
        EXPECT_NE(row->popover(), nullptr);
        return *row->panel();
    }
    void settleAll() {
        settle();
        pumpAndCollect();
    }
    // Types `name` into the open panel and presses Return.
    void typeAndReturn(const QString& name) {
        QLineEdit* field = row->panel()->nameField();
        field->clear();
        field->insert(name);
        QTest::keyClick(field, Qt::Key_Return);
        settleAll();
    }

    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<InboxPresets> presets;
    std::unique_ptr<InboxSavedViews> row;
};

TEST_F(InboxSavedViewsTest, TitleNamesTheFirstMatchingViewOnceTheListIsRead) {
    model->apply(builtIn("cooling"));
    settleAll();
    ASSERT_TRUE(presets->save("Cold ones", model->filter(), model->grouping(), model->segment(), model->priorityQueue(),
                              model->query()));
    row = std::make_unique<InboxSavedViews>(*model, *presets);
    // Nothing read before the row is shown.
    EXPECT_EQ(row->title(), "Saved views");
    EXPECT_FALSE(row->loaded());
    row->show();
    pumpAndCollect();
    // A built-in view comes before the saved one with the same settings.
    EXPECT_EQ(row->title(), "Going cold");
    InboxSavedViewsPanel& panel = opened();
    int checked = 0;
    for (const auto& r : panel.rows()) checked += r.matches;
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(panel.rows().back().view.name, "Cold ones");
    EXPECT_TRUE(panel.rows().back().matches);
    // Only saved views can be removed.
    for (const auto& r : panel.rows()) EXPECT_EQ(r.remove != nullptr, !r.view.builtIn) << r.view.name;
    EXPECT_EQ(panel.rows().back().remove->toolTip(), "Remove \u201CCold ones\u201D from saved views");
    EXPECT_EQ(panel.rows().back().remove->accessibleName(), "Remove saved view");
    saveShot(row->popover(), "inbox-saved-views-panel");
    saveShot(row->popover(), "inbox-saved-views-panel", 2.0);

    // Applying a row sets the inbox and closes the panel.
    for (const auto& r : panel.rows())
        if (r.view.id == "needs-reply") r.apply->click();
    settleAll();
    EXPECT_EQ(row->popover(), nullptr);
    EXPECT_EQ(model->segment(), OSSegment::priority);
    EXPECT_EQ(model->priorityQueue(), InboxPriorityQueue::reply);
    EXPECT_EQ(row->title(), "Needs reply");

    // No view matches: the plain title; Reset brings the default and closes.
    InboxFilter odd;
    odd.stages = {"new_lead"};
    model->setFilter(odd);
    settleAll();
    EXPECT_EQ(row->title(), "Saved views");
    saveShot(row.get(), "inbox-saved-views-row");
    saveShot(row.get(), "inbox-saved-views-row", 2.0);
    opened().resetButton()->click();
    settleAll();
    EXPECT_EQ(row->popover(), nullptr);
    EXPECT_FALSE(model->filter().isOn());
    EXPECT_EQ(model->segment(), OSSegment::all);
    EXPECT_EQ(model->priorityQueue(), InboxPriorityQueue::all);
}

TEST_F(InboxSavedViewsTest, NamesAreMeasuredAsTypedForThePillAndTrimmedForTheStore) {
    InboxFilter filter;
    filter.unreadOnly = true;
    model->setFilter(filter);
    settleAll();
    shown();
    const QString a48(48, QLatin1Char('a'));
    const QString b48(48, QLatin1Char('b'));
    const QString notice = QString::fromUtf8(InboxSavedViewsModel::kNameNotice);

    // 49: the pill is off and Return refuses with the notice, storing nothing.
    InboxSavedViewsPanel* panel = &opened();
    panel->nameField()->insert(a48 + QLatin1Char('a'));
    EXPECT_FALSE(panel->savePill()->isEnabled());
    typeAndReturn(a48 + QLatin1Char('a'));
    ASSERT_NE(row->popover(), nullptr);
    EXPECT_EQ(panel->notice(), notice);
    EXPECT_TRUE(presets->saved().empty());
    // Typing does not take the notice away; spaces alone are refused too.
    panel->nameField()->setText("   ");
    EXPECT_FALSE(panel->savePill()->isEnabled());
    EXPECT_EQ(panel->notice(), notice);
    typeAndReturn("   ");
    EXPECT_TRUE(presets->saved().empty());

    // 48 is accepted through the pill, and the panel closes.
    panel->nameField()->setText(a48);
    ASSERT_TRUE(panel->savePill()->isEnabled());
    panel->savePill()->click();
    settleAll();
    EXPECT_EQ(row->popover(), nullptr);
    EXPECT_EQ(names(presets->saved()), (std::vector<std::string>{a48.toStdString()}));
    // The new view is the inbox as it is, so it names the button.
    EXPECT_EQ(row->title(), a48);

    // 48 and a trailing space: the pill is off, yet Return saves the trimmed name.
    panel = &opened();
    EXPECT_TRUE(panel->nameField()->text().isEmpty());
    EXPECT_TRUE(panel->notice().isEmpty());
    panel->nameField()->setText(b48 + QLatin1Char(' '));
    EXPECT_FALSE(panel->savePill()->isEnabled());
    typeAndReturn(b48 + QLatin1Char(' '));
    EXPECT_EQ(row->popover(), nullptr);
    EXPECT_EQ(names(presets->saved()), (std::vector<std::string>{a48.toStdString(), b48.toStdString()}));

    // An emoji with a skin tone is one character.
    panel = &opened();
    panel->nameField()->setText(QString(47, QLatin1Char('c')) + QString::fromUtf8("\U0001F44D\U0001F3FD"));
    EXPECT_TRUE(panel->savePill()->isEnabled());
}

TEST_F(InboxSavedViewsTest, ANameInAnotherCaseReplacesTheView) {
    ASSERT_TRUE(
        presets->save("Hot leads", InboxFilter{}, InboxGrouping::stage, OSSegment::all, InboxPriorityQueue::all, ""));
    ASSERT_TRUE(
        presets->save("Later", InboxFilter{}, InboxGrouping::priority, OSSegment::all, InboxPriorityQueue::all, ""));
    shown();
    opened();
    typeAndReturn("HOT LEADS");
    EXPECT_EQ(names(presets->saved()), (std::vector<std::string>{"Later", "HOT LEADS"}));
    InboxSavedViewsPanel& panel = opened();
    int listed = 0;
    for (const auto& r : panel.rows()) listed += utf8::lower(r.view.name) == "hot leads";
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(panel.rows().back().view.name, "HOT LEADS");
    EXPECT_EQ(row->title(), "HOT LEADS");
}

TEST_F(InboxSavedViewsTest, RemovingKeepsThePanelOpenWithItsName) {
    ASSERT_TRUE(
        presets->save("First", InboxFilter{}, InboxGrouping::stage, OSSegment::all, InboxPriorityQueue::all, ""));
    ASSERT_TRUE(
        presets->save("Second", InboxFilter{}, InboxGrouping::priority, OSSegment::all, InboxPriorityQueue::all, ""));
    shown();
    InboxSavedViewsPanel& panel = opened();
    const std::size_t before = panel.rows().size();
    panel.nameField()->setText("Half typed");
    ASSERT_NE(panel.rows()[before - 2].remove, nullptr);
    panel.rows()[before - 2].remove->click();
    settleAll();
    ASSERT_NE(row->popover(), nullptr);
    EXPECT_EQ(row->panel(), &panel);
    EXPECT_EQ(panel.nameField()->text(), "Half typed");
    EXPECT_EQ(panel.rows().size(), before - 1);
    EXPECT_EQ(panel.rows().back().view.name, "Second");
    EXPECT_EQ(names(presets->saved()), (std::vector<std::string>{"Second"}));
}

TEST_F(InboxSavedViewsTest, UnassignedTogglesForOwnersAndKeepsOrResetsTheRest) {
    shown();
    ASSERT_FALSE(row->unassignedButton()->isHidden());
    EXPECT_EQ(row->unassignedButton()->toolTip(), "Conversations with no active setter or closer assigned.");
    EXPECT_EQ(row->unassignedButton()->accessibleName(), "Unassigned, " + QString::number(model->facets().unassigned));
    auto selected = [&] {
        return bool(QAccessible::queryAccessibleInterface(row->unassignedButton())->state().selected);
    };
    EXPECT_FALSE(selected());

    // Someone else assigned: the whole view is reset first.
    InboxFilter teammate;
    teammate.assignee = "team_2";
    teammate.unreadOnly = true;
    model->setFilter(teammate);
    model->setSegment(OSSegment::sales);
    settleAll();
    row->unassignedButton()->click();
    settleAll();
    InboxFilter expected;
    expected.assignee = InboxFilter::kUnassigned;
    EXPECT_EQ(model->filter(), expected);
    EXPECT_EQ(model->segment(), OSSegment::all);
    EXPECT_TRUE(selected());
    EXPECT_EQ(row->title(), "Unassigned");
    saveShot(row.get(), "inbox-saved-views-row-unassigned");
    saveShot(row.get(), "inbox-saved-views-row-unassigned", 2.0);

    // Active with more set: only the assignee goes.
    InboxFilter more = model->filter();
    more.stages = {"new_lead"};
    model->setFilter(more);
    model->setSegment(OSSegment::unread);
    settleAll();
    row->unassignedButton()->click();
    settleAll();
    EXPECT_FALSE(model->filter().assignee.has_value());
    EXPECT_EQ(model->filter().stages, (std::set<std::string>{"new_lead"}));
    EXPECT_EQ(model->segment(), OSSegment::unread);
    EXPECT_FALSE(selected());

    // A setter gets no toggle.
    signInAs("setter");
    team->load();
    settleAll();
    EXPECT_TRUE(row->unassignedButton()->isHidden());
}

TEST_F(InboxSavedViewsTest, ListReadBeforeTheRosterLoadedIsReadAgainWhenItLoads) {
    // A teammate's saved view, kept under their member id.
    signInAs("manager");
    team->load();
    ASSERT_NE(Actor::me(), "team_owner");
    ASSERT_TRUE(
        presets->save("Mine", InboxFilter{}, InboxGrouping::stage, OSSegment::all, InboxPriorityQueue::all, ""));
    // The next start: until the roster loads, the member is the owner fallback.
    Actor::resetForTesting();
    shown();
    for (const InboxPreset& v : row->views()) EXPECT_NE(v.name, "Mine");
    InboxSavedViewsPanel& panel = opened();
    panel.nameField()->setText("Too early");
    EXPECT_FALSE(panel.savePill()->isEnabled());
    typeAndReturn("Too early");
    // Refused without a word: the name is not what is wrong.
    ASSERT_NE(row->popover(), nullptr);
    EXPECT_TRUE(panel.notice().isEmpty());

    team->load();
    settleAll();
    EXPECT_EQ(row->views().back().name, "Mine");
    EXPECT_EQ(panel.rows().back().view.name, "Mine");
    EXPECT_EQ(panel.nameField()->text(), "Too early");
    EXPECT_TRUE(panel.savePill()->isEnabled());
    QTest::keyClick(panel.nameField(), Qt::Key_Return);
    settleAll();
    EXPECT_EQ(names(presets->saved()), (std::vector<std::string>{"Mine", "Too early"}));
}

}  // namespace
}  // namespace tavik::test
