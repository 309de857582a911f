#include "ui/automations/automation_trigger_picker.h"

#include "support/qt/shots.h"
#include "ui/design/symbols.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QMenu>

#include <memory>

namespace tavik {
namespace {

struct Written {
    std::string id;
    std::string kind;
    AutomationMap trigger;
};

TEST(AutomationTriggerPicker, ListsTheFifteenTriggersAndWritesThePick) {
    Automation rule;
    rule.id = "auto_1234abcd-5ef";
    rule.triggerKind = "dm_keyword";
    rule.trigger = {{"words", "price"}, {"once", "1"}, {"layout", "graph"}};

    const auto entries = AutomationTriggerMenu::entries();
    std::vector<Written> writes;
    int thens = 0;
    const auto choose = AutomationTriggerPicker::choice(
        rule, entries,
        [&](const std::string& id, const std::string& kind, const AutomationMap& trigger) {
            writes.push_back({id, kind, trigger});
        },
        [&] { ++thens; });
    std::unique_ptr<QMenu> menu(RowMenu::build(AutomationTriggerPicker::items(entries), choose));

    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 15);
    const char* const titles[] = {"Stage changes",
                                  "Tag is added",
                                  "A link is opened",
                                  "A call is booked",
                                  "A payment lands",
                                  "No reply for a while",
                                  "A DM contains a word",
                                  "Someone messages you for the first time",
                                  "Someone replies to your story",
                                  "A comment contains a word",
                                  "Nothing else matched \u2014 the default reply",
                                  "Sent by hand to an audience \u2014 a broadcast",
                                  "On a schedule \u2014 a time of day, to an audience",
                                  "Someone mentions you in a story",
                                  "Instagram conversation starter or menu"};
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->text().toStdString(), titles[i]);
        EXPECT_FALSE(actions[i]->isSeparator());
        EXPECT_FALSE(actions[i]->isChecked());
        EXPECT_TRUE(actions[i]->isEnabled());
        // Every symbol the menu names is drawn.
        EXPECT_TRUE(Symbols::has(QString::fromStdString(entries[std::size_t(i)].symbol)))
            << entries[std::size_t(i)].symbol;
        EXPECT_FALSE(actions[i]->icon().isNull());
    }

    // The schedule entry runs in the computer's zone, at nine.
    actions[12]->trigger();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].id, "auto_1234abcd-5ef");
    EXPECT_EQ(writes[0].kind, "schedule");
    EXPECT_EQ(writes[0].trigger, (AutomationMap{{"time", "09:00"},
                                                {"tz", AutomationTriggerMenu::hostTimeZone()},
                                                {"days", ""},
                                                {"tag", ""},
                                                {"stage", ""},
                                                {"hours", "24"}}));
    EXPECT_EQ(thens, 1);

    // A lead event replaces the whole map, keywords, once and layout included.
    actions[1]->trigger();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].kind, "lead_event");
    EXPECT_EQ(writes[1].trigger, (AutomationMap{{"event", "tag_added"}}));
    EXPECT_EQ(thens, 2);

    // Nothing chosen (the menu dismissed, or an index off the list) writes nothing.
    choose(-1);
    choose(15);
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_EQ(thens, 2);

    QDir(test::shotsDir()).mkpath("automation-shots");
    menu->resize(menu->sizeHint());
    const QImage shot = test::saveShot(menu.get(), "automation-shots/trigger_menu");
    EXPECT_FALSE(shot.isNull());
}

}  // namespace
}  // namespace tavik
