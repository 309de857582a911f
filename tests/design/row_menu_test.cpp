#include "ui/design/row_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace tavik;

namespace {

// Acts on the menu once it is up: the pop blocks until the menu closes.
void whenMenuIsUp(std::function<void(QMenu*)> act) {
    QTimer::singleShot(0, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        act(menu);
    });
}

}  // namespace

TEST(RowMenuTest, EmptyTitlesAreSeparatorsAndIndicesCountThem) {
    const std::vector<RowMenu::Item> items{{"Pin", "pin", true}, {"", "", false}, {"Archive", "", false}};
    std::unique_ptr<QMenu> built(RowMenu::build(items, [](int) {}));
    const auto actions = built->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isChecked());

    std::vector<int> chosen;
    whenMenuIsUp([](QMenu* menu) {
        menu->actions()[2]->trigger();
        menu->close();
    });
    RowMenu::pop(items, [&](int index) { chosen.push_back(index); });
    EXPECT_EQ(chosen, std::vector<int>{2});

    // Escape closes the menu and chooses nothing; an empty list shows nothing.
    whenMenuIsUp([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    RowMenu::pop(items, [&](int index) { chosen.push_back(index); });
    RowMenu::pop({}, [&](int index) { chosen.push_back(index); });
    EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST(RowMenuTest, EntriesRunTheChosenActionOnce) {
    int pinned = 0, archived = 0;
    whenMenuIsUp([](QMenu* menu) {
        menu->actions()[2]->trigger();
        menu->close();
    });
    RowMenu::pop({{"Pin", "", false, [&] { ++pinned; }}, RowMenu::Entry::separator(), {"Archive", "", false, [&] {
                                                                                           ++archived;
                                                                                       }}});
    EXPECT_EQ(pinned, 0);
    EXPECT_EQ(archived, 1);
}
