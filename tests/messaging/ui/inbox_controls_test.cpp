// The inbox controls: filter rows, group chips and headers, view chips, the
// filter panel on a live model over a real workspace store, and the bulk bar
// with its tag picker.
#include "core/messaging/inbox_alerts.h"
#include "core/messaging/inbox_filter_panel_model.h"
#include "core/messaging/inbox_presets.h"
#include "core/platform/preferences.h"
#include "core/platform/user_notifications_fake.h"
#include "support/inbox_fixture.h"
#include "support/inbox_model_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/account/toggle_switch.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/messaging/flow_chips.h"
#include "ui/messaging/group_chip.h"
#include "ui/messaging/inbox_bulk_bar.h"
#include "ui/messaging/inbox_filter_panel.h"
#include "ui/messaging/inbox_group_header.h"
#include "ui/messaging/preset_chip.h"
#include "ui/messaging/search_filter_button.h"
#include "ui/messaging/stage_color.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tavik::test {
namespace {

void settleEvents() {
    for (int i = 0; i < 3; ++i) {
        MainThread::drain();
        QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void closePopups() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowFlags().testFlag(Qt::Popup)) w->close();
    settleEvents();
}

InboxPreset savedView(const std::string& name) {
    InboxPreset view;
    view.id = "pre_" + name;
    view.name = name;
    view.glyph = "bookmark";
    return view;
}

TEST(InboxControlsLook, FilterRowsMarkTintAndCount) {
    const QColor booked = StageColor::of(StageTone::booked, Appearance::aqua);
    struct Case {
        FilterRowSpec spec;
        FilterRow::Shape shape;
        bool hovered;
        QString mark;
        bool labelFaint;
        bool tinted;
        bool hoverFill;
    };
    const std::vector<Case> cases = {
        {{"", "Going cold", 0, std::nullopt, false}, FilterRow::Shape::check, false, "square", true, false, false},
        {{"", "Going cold", 0, std::nullopt, true},
         FilterRow::Shape::check,
         false,
         "checkmark.square.fill",
         false,
         true,
         false},
        {{"", "Unread only", 4, std::nullopt, false}, FilterRow::Shape::check, true, "square", false, false, true},
        // Being on wins over the pointer.
        {{"", "Unread only", 4, std::nullopt, true},
         FilterRow::Shape::check,
         true,
         "checkmark.square.fill",
         false,
         true,
         false},
        {{"m", "Nobody", 2, std::nullopt, false}, FilterRow::Shape::radio, false, "circle", false, false, false},
        {{"m", "Nobody", 2, std::nullopt, true},
         FilterRow::Shape::radio,
         false,
         "largecircle.fill.circle",
         false,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec.label + (c.spec.on ? " on" : " off"));
        const FilterRow::Look look = FilterRow::look(c.spec, c.shape, c.hovered, Appearance::aqua);
        EXPECT_EQ(look.mark, c.mark);
        EXPECT_EQ(look.markColor, c.spec.on ? booked : OS::faint().light);
        EXPECT_EQ(look.labelColor, c.labelFaint ? OS::faint().light : OS::text().light);
        EXPECT_EQ(look.fill.rgb() == booked.rgb() && look.fill.alpha() > 0, c.tinted);
        EXPECT_EQ(look.fill == OS::hover(), c.hoverFill);
    }

    // Off, on, hovered, a radio and a staged row, as the panel stacks them.
    QWidget column;
    column.setFixedWidth(InboxFilterPanel::kWidth);
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new FilterRow({"", "Going cold", 0, std::nullopt, false}, FilterRow::Shape::check, {}));
    layout->addWidget(new FilterRow({"", "Unread only", 12, std::nullopt, true}, FilterRow::Shape::check, {}));
    auto* hovered = new FilterRow({"", "Reply window still open", 7, std::nullopt, false}, FilterRow::Shape::check, {});
    layout->addWidget(hovered);
    layout->addWidget(new FilterRow({"m1", "Mia Lindqvist", 3, std::nullopt, true}, FilterRow::Shape::radio, {}));
    layout->addWidget(
        new FilterRow({"call_booked", "Call booked", 9, StageTone::booked, false}, FilterRow::Shape::check, {}));
    layout->addWidget(
        new FilterRow({"t", "A label far too long to stand on one line of the panel", 1234, std::nullopt, false},
                      FilterRow::Shape::check, {}));
    column.show();
    QTest::mouseMove(hovered, hovered->rect().center());
    settleEvents();
    saveShot(&column, "inbox-filter-rows");
    const QImage shot = saveShot(&column, "inbox-filter-rows", 2.0);
    EXPECT_FALSE(shot.isNull());
}

TEST(InboxControlsLook, GroupChipsAndHeaders) {
    int taps = 0;
    GroupChip on(InboxGrouping::recent, true, [&] { ++taps; });
    GroupChip off(InboxGrouping::stage, false, [&] { ++taps; });
    EXPECT_EQ(on.look().fill, OS::text().light);
    EXPECT_EQ(on.look().ink, OS::floor().light);
    EXPECT_EQ(off.look().fill, OS::field().light);
    off.click();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(off.isOn());  // the owner decides

    InboxGroup group{"call_booked", "Call booked", {}, StageTone::booked};
    group.rows.resize(4);
    InboxGroupHeader header(group, true, [&] { ++taps; });
    header.resize(300, int(InboxGroupHeader::height()));
    EXPECT_EQ(header.count(), 4);  // also while collapsed
    EXPECT_DOUBLE_EQ(header.turn(), 0.0);
    saveShot(&header, "inbox-group-header-collapsed");
    saveShot(&header, "inbox-group-header-collapsed", 2.0);
    header.click();
    EXPECT_EQ(taps, 2);
    EXPECT_TRUE(header.collapsed());
    header.set(group, false);
    advanceAnimations(70);
    EXPECT_NEAR(header.turn(), 0.5, 0.15);
    advanceAnimations(100);
    EXPECT_DOUBLE_EQ(header.turn(), 1.0);
    saveShot(&header, "inbox-group-header-open");
    saveShot(&header, "inbox-group-header-open", 2.0);

    // The single group of the recent grouping has no title.
    InboxGroupHeader untitled(InboxGroup{"all", "", {}, std::nullopt}, false, {});
    EXPECT_TRUE(untitled.title().isEmpty());
    EXPECT_EQ(untitled.count(), 0);
}

TEST(InboxControlsLook, FlowChipsAndSavedViewChips) {
    EXPECT_EQ(FlowChips::rows(std::vector<int>{1, 2, 3, 4, 5}), (std::vector<std::vector<int>>{{1, 2}, {3, 4}, {5}}));
    EXPECT_EQ(FlowChips::rows(std::vector<int>{1}), (std::vector<std::vector<int>>{{1}}));
    EXPECT_TRUE(FlowChips::rows(std::vector<int>{}).empty());

    QWidget panel;
    panel.setFixedWidth(InboxFilterPanel::kWidth);
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 8, 0, 8);
    auto* flow = new FlowChips(&panel);
    flow->setContentsMargins(12, 0, 12, 0);
    QList<QWidget*> chips;
    int applied = 0;
    int removed = 0;
    for (const InboxPreset& view : InboxPresets::builtIn()) {
        if (chips.size() == 4) break;
        chips.append(new PresetChip(view, chips.empty(), [&] { ++applied; }, {}));
    }
    auto* saved = new PresetChip(
        savedView("Qualified, no reply"), false, [&] { ++applied; }, [&] { ++removed; });
    chips.append(saved);
    flow->setChips(chips);
    layout->addWidget(flow);
    // The panel keeps the focus it opens with, as the filter panel does.
    panel.setFocusPolicy(Qt::ClickFocus);
    panel.show();
    panel.setFocus();
    settleEvents();
    EXPECT_EQ(flow->rowSizes(), (QList<int>{2, 2, 1}));
    // Two long names share their row.
    EXPECT_EQ(chips[0]->y(), chips[1]->y());
    EXPECT_LE(chips[1]->geometry().right(), panel.width() - 12);

    ASSERT_NE(saved->removeButton(), nullptr);
    EXPECT_EQ(static_cast<PresetChip*>(chips[0])->removeButton(), nullptr);
    EXPECT_FALSE(saved->removeVisible());
    const int widthHidden = saved->width();
    EXPECT_EQ(saved->sizeHint().width(),
              int(std::ceil(PresetChip::kLead + PresetChip::kGlyph + PresetChip::kSpacing +
                            QFontMetricsF(OS::tavikText(PresetChip::kName)).horizontalAdvance("Qualified, no reply") +
                            PresetChip::kTrailRemovable + PresetChip::kRemoveWidth + PresetChip::kRemoveTrail)));
    saveShot(&panel, "inbox-view-chips");
    saveShot(&panel, "inbox-view-chips", 2.0);
    // Focus alone reveals the remove button; the chip keeps its width.
    saved->removeButton()->setFocus();
    settleEvents();
    EXPECT_TRUE(saved->removeVisible());
    EXPECT_EQ(saved->width(), widthHidden);
    saved->removeButton()->click();
    saved->chipButton()->click();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(applied, 1);
}

TEST(InboxControlsLook, SearchFilterButtonCountAndTooltip) {
    SearchFilterButton button(0, {});
    EXPECT_FALSE(button.active());
    EXPECT_EQ(button.toolTip(), "Filter the list");
    const int idleWidth = button.sizeHint().width();
    button.setCount(1);
    EXPECT_EQ(button.toolTip(), "1 filter on");
    EXPECT_GT(button.sizeHint().width(), idleWidth);
    button.setCount(2);
    EXPECT_EQ(button.toolTip(), "2 filters on");
    saveShot(&button, "inbox-filter-button-on", 2.0);
}

// The panel and the bar on a live model over a real workspace.
class InboxControlsTest : public InboxModelTest {
protected:
    void SetUp() override {
        InboxModelTest::SetUp();
        InboxFixture fixture;
        fixture.conversations = 30;
        fixture.now = kStart;
        ASSERT_TRUE(fixture.write(*db));
        prefs = std::make_unique<Preferences>(home.path() / "prefs.json");
        presets = std::make_unique<InboxPresets>(*prefs);
        LeadServices services;
        services.tags = [this] { return catalogue; };
        services.loadTags = [] {};
        services.addTag = [this](const std::string& tag, const std::string& person) {
            applied.emplace_back(tag, person);
            return true;
        };
        LeadServices::install(services);
        db->read([this](sqlite3* h) {
            Statement st(h, "SELECT id, label FROM tags WHERE hidden = 0 ORDER BY label COLLATE NOCASE");
            while (st.step() == SQLITE_ROW) catalogue.push_back({st.text(0), st.text(1)});
        });
        team->load();
        open();
    }
    void TearDown() override {
        closePopups();
        InboxModelTest::TearDown();
    }

    std::unique_ptr<InboxFilterPanel> panel() {
        auto p = std::make_unique<InboxFilterPanel>(
            *model, InboxFilterPanel::Env{*team, *presets, [this](std::function<void()> reload) {
                                              hiddenReload = std::move(reload);
                                              return new QLabel("hidden");
                                          }});
        p->show();
        settleEvents();
        return p;
    }
    void settleAll() {
        settle();
        settleEvents();
    }

    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<InboxPresets> presets;
    std::vector<TagRecord> catalogue;
    std::vector<std::pair<std::string, std::string>> applied;
    std::function<void()> hiddenReload;
};

TEST_F(InboxControlsTest, PanelCountsComeFromTheFacetsAndControlsWriteTheModel) {
    auto p = panel();
    const InboxFacets& facets = model->facets();
    EXPECT_EQ(p->countLine()->text().toStdString(),
              std::to_string(model->rows().size()) + " of " + std::to_string(facets.total));
    ASSERT_EQ(p->stageRows().size(), 13u);
    EXPECT_EQ(p->stageRows().front()->spec().label, "New convo");
    EXPECT_EQ(p->stageRows().back()->spec().label, "Automation");
    for (FilterRow* row : p->stageRows()) {
        const auto it = facets.stage.find(row->spec().key);
        EXPECT_EQ(row->spec().count, it == facets.stage.end() ? 0 : it->second) << row->spec().key;
    }
    ASSERT_EQ(p->quickRows().size(), 5u);
    EXPECT_EQ(p->quickRows()[0]->spec().count, facets.unread);
    EXPECT_FALSE(p->assigneeSection()->isHidden());
    EXPECT_EQ(p->assigneeRows().size(), team->members().size() + 1);
    EXPECT_EQ(p->tagRows().size(), catalogue.size());

    // Nothing on: no Clear and no "Save this view".
    EXPECT_TRUE(p->clearButton()->isHidden());
    EXPECT_TRUE(p->saveViewButton()->isHidden());
    saveShot(p.get(), "inbox-filter-panel-owner");
    saveShot(p.get(), "inbox-filter-panel-owner", 2.0);

    // "No reply in 3+ days" sets exactly 3, and clears whatever was set.
    p->quickRows()[4]->click();
    settleAll();
    EXPECT_EQ(model->filter().quietDays, 3);
    EXPECT_FALSE(p->clearButton()->isHidden());
    InboxFilter seven = model->filter();
    seven.quietDays = 7;
    model->setFilter(seven);
    settleAll();
    p->quickRows()[4]->click();
    settleAll();
    EXPECT_FALSE(model->filter().quietDays.has_value());

    // Stages add up; the same stage twice leaves them as they were.
    p->stageRows()[1]->click();
    p->stageRows()[2]->click();
    p->stageRows()[2]->click();
    settleAll();
    EXPECT_EQ(model->filter().stages, (std::set<std::string>{p->stageRows()[1]->spec().key}));
    EXPECT_TRUE(p->stageRows()[1]->spec().on);
    // A condition on and no view matching: the view can be saved.
    EXPECT_FALSE(p->saveViewButton()->isHidden());

    // One assignee at a time; the chosen one again clears it.
    FilterRow* nobody = p->assigneeRows()[0];
    FilterRow* member = p->assigneeRows()[1];
    member->click();
    settleAll();
    EXPECT_EQ(model->filter().assignee, member->spec().key);
    p->assigneeRows()[0]->click();
    settleAll();
    EXPECT_EQ(model->filter().assignee, InboxFilter::kUnassigned);
    EXPECT_TRUE(nobody->spec().on);
    p->assigneeRows()[0]->click();
    settleAll();
    EXPECT_FALSE(model->filter().assignee.has_value());

    // Clear empties the filter and leaves the grouping and search alone.
    p->groupChips()[1]->click();
    model->setQuery("a");
    settleAll();
    p->clearButton()->click();
    settleAll();
    EXPECT_FALSE(model->filter().isOn());
    EXPECT_EQ(model->grouping(), InboxGrouping::stage);
    EXPECT_EQ(model->query(), "a");
    EXPECT_TRUE(p->groupChips()[1]->isOn());
    // Only a grouping or a search differs: nothing to clear or save.
    EXPECT_TRUE(p->clearButton()->isHidden());
    EXPECT_TRUE(p->saveViewButton()->isHidden());
}

TEST_F(InboxControlsTest, ViewsApplySaveAndTheEarliestMatchWins) {
    auto p = panel();
    // A saved view equal to the built-in "Going cold".
    InboxFilter cooling;
    cooling.coolingOnly = true;
    ASSERT_TRUE(presets->save("Cold ones", cooling, InboxGrouping::stage, OSSegment::all, InboxPriorityQueue::all, ""));
    settleAll();
    std::vector<PresetChip*> chips = p->presetChips();
    ASSERT_EQ(chips.size(), InboxPresets::builtIn().size() + 1);
    for (PresetChip* chip : chips)
        if (chip->preset().id == "cooling") chip->chipButton()->click();
    settleAll();
    chips = p->presetChips();
    int on = 0;
    for (PresetChip* chip : chips) on += chip->isOn();
    EXPECT_EQ(on, 1);
    for (PresetChip* chip : chips) {
        if (chip->preset().id == "cooling") EXPECT_TRUE(chip->isOn());
        if (!chip->preset().builtIn) EXPECT_NE(chip->removeButton(), nullptr);
        if (chip->preset().builtIn) EXPECT_EQ(chip->removeButton(), nullptr);
    }
    EXPECT_TRUE(p->saveViewButton()->isHidden());

    // Saving the inbox as it is: a blank name closes the popover and adds nothing.
    p->stageRows()[0]->click();
    settleAll();
    ASSERT_FALSE(p->saveViewButton()->isHidden());
    p->saveViewButton()->click();
    ASSERT_NE(p->namingPopover(), nullptr);
    QTest::keyClicks(p->namingField(), "   ");
    QTest::keyClick(p->namingField(), Qt::Key_Return);
    settleEvents();
    EXPECT_EQ(p->namingPopover(), nullptr);
    EXPECT_EQ(presets->saved().size(), 1u);
    p->saveViewButton()->click();
    EXPECT_TRUE(p->namingField()->text().isEmpty());
    QTest::keyClicks(p->namingField(), "New and cold");
    QTest::keyClick(p->namingField(), Qt::Key_Return);
    settleAll();
    ASSERT_EQ(presets->saved().size(), 2u);
    EXPECT_EQ(p->presetChips().size(), InboxPresets::builtIn().size() + 2);
    // The new view is the inbox as it is, so its chip is on.
    EXPECT_TRUE(p->presetChips().back()->isOn());
    EXPECT_TRUE(p->saveViewButton()->isHidden());
    // Removing it goes through the store and the chips follow.
    p->presetChips().back()->removeButton()->click();
    settleAll();
    EXPECT_EQ(presets->saved().size(), 1u);
    EXPECT_EQ(p->presetChips().size(), InboxPresets::builtIn().size() + 1);
}

TEST_F(InboxControlsTest, HiddenDoorOpensTheListWhoseChangesReloadTheInboxFromTheStore) {
    auto p = panel();
    p->hiddenDoor()->click();
    settleEvents();
    ASSERT_NE(p->hiddenPopover(), nullptr);
    EXPECT_EQ(p->hiddenPopover()->content()->width(), InboxFilterPanel::kHiddenWidth);
    ASSERT_TRUE(hiddenReload);
    // A restore or an exclusion there asks the inbox to read the store again.
    const std::uint64_t builds = model->buildsStarted();
    hiddenReload();
    EXPECT_TRUE(model->busy());
    settle();
    EXPECT_EQ(model->buildsStarted(), builds + 1);
}

TEST_F(InboxControlsTest, PanelAsASetterHidesTheOwnersView) {
    signInAs("setter");
    model->reload(false);
    settle();
    auto p = panel();
    for (PresetChip* chip : p->presetChips()) EXPECT_NE(chip->preset().id, "unassigned");
    saveShot(p.get(), "inbox-filter-panel-setter");
    saveShot(p.get(), "inbox-filter-panel-setter", 2.0);
}

TEST_F(InboxControlsTest, AlertsSwitchWaitsForTheAnswerAndShowsTheNote) {
    FakeUserNotifications centre;
    UserNotifications::install(&centre);
    Preferences::standard().remove(InboxAlerts::kOnKey);
    // The answer comes back through the main thread's queue.
    const auto until = [](const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            settleEvents();
            MainThread::waitForWork(std::chrono::milliseconds(2));
        }
        return done();
    };
    {
        auto p = panel();
        EXPECT_FALSE(p->alertsSwitch()->isChecked());  // never written: off
        EXPECT_TRUE(p->alertNote()->isHidden());
        centre.answer({false, std::nullopt});
        p->alertsSwitch()->click();
        EXPECT_FALSE(p->alertsSwitch()->isChecked());  // nothing changes before the answer
        ASSERT_TRUE(until([&] { return !p->alertNote()->isHidden(); }));
        EXPECT_FALSE(p->alertsSwitch()->isChecked());
        EXPECT_FALSE(p->alertNote()->isHidden());
        EXPECT_EQ(p->alertNote()->text(), InboxAlerts::kRefused);
        saveShot(p.get(), "inbox-filter-panel-alerts-refused");
    }
    {
        // A new opening starts without the note; a granted attempt leaves
        // the switch on, and switching off needs no answer.
        auto p = panel();
        EXPECT_TRUE(p->alertNote()->isHidden());
        centre.answer({true, std::nullopt});
        p->alertsSwitch()->click();
        ASSERT_TRUE(until([&] { return p->alertsSwitch()->isChecked(); }));
        EXPECT_EQ(centre.requests(), 2);
        EXPECT_TRUE(InboxAlerts::enabled());
        EXPECT_TRUE(p->alertNote()->isHidden());
        p->alertsSwitch()->click();
        EXPECT_FALSE(p->alertsSwitch()->isChecked());
        EXPECT_FALSE(InboxAlerts::enabled());
    }
    UserNotifications::install(nullptr);
}

TEST_F(InboxControlsTest, BulkBarActsOnTheMarkedConversations) {
    ASSERT_GE(model->rows().size(), 3u);
    const std::string a = model->rows()[0]->id;
    const std::string b = model->rows()[1]->id;
    model->toggleMark(a);
    InboxBulkBar bar(*model, *team);
    bar.resize(520, 44);
    bar.show();
    settleEvents();
    EXPECT_EQ(bar.countText()->text(), "1 selected");
    model->toggleMark(b);
    settleEvents();
    EXPECT_EQ(bar.countText()->text(), "2 selected");
    saveShot(&bar, "inbox-bulk-bar");
    saveShot(&bar, "inbox-bulk-bar", 2.0);

    // Thirteen stages in the fixed order.
    std::unique_ptr<QMenu> stages(bar.buildStageMenu());
    ASSERT_EQ(stages->actions().size(), 13);
    EXPECT_EQ(stages->actions().front()->text(), "New convo");
    EXPECT_EQ(stages->actions().back()->text(), "Automation");
    std::unique_ptr<QMenu> setters(bar.buildSetterMenu());
    EXPECT_EQ(setters->actions().size(), int(team->members().size()) + 2);
    EXPECT_TRUE(setters->actions()[int(team->members().size())]->isSeparator());
    EXPECT_EQ(setters->actions().back()->text(), "Unassign setter");

    // The tag picker: the catalogue in its order; Return applies the typed
    // text trimmed, never the first match; blanks apply nothing.
    bar.openTagPicker();
    settleEvents();
    BulkTagPicker* picker = bar.tagPicker();
    ASSERT_NE(picker, nullptr);
    QStringList labels;
    for (const TagRecord& tag : catalogue) labels.append(QString::fromStdString(tag.label));
    EXPECT_EQ(picker->listed(), labels);
    EXPECT_TRUE(picker->field()->hasFocus() || !QApplication::focusWidget());
    saveShot(picker, "inbox-bulk-tag-picker");
    QTest::keyClicks(picker->field(), "   ");
    QTest::keyClick(picker->field(), Qt::Key_Return);
    settleEvents();
    EXPECT_TRUE(applied.empty());
    ASSERT_NE(bar.tagPicker(), nullptr);  // still open
    picker->field()->setText(QString::fromStdString("  " + catalogue[0].label.substr(0, 2) + "  "));
    QTest::keyClick(picker->field(), Qt::Key_Return);
    settle();
    settleEvents();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].first, catalogue[0].label.substr(0, 2));
    EXPECT_EQ(bar.tagPicker(), nullptr);  // closed after applying
    // Clicking a row applies that row's label.
    applied.clear();
    bar.openTagPicker();
    settleEvents();
    ASSERT_TRUE(bar.tagPicker()->pick(QString::fromStdString(catalogue.back().label)));
    settle();
    EXPECT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].first, catalogue.back().label);
    // The marks stay after an action; Done ends them.
    EXPECT_EQ(model->marked().size(), 2u);
    bar.doneButton()->click();
    EXPECT_TRUE(model->marked().empty());
}

}  // namespace
}  // namespace tavik::test
