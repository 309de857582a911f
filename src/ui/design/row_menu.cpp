#include "ui/design/row_menu.h"

#include "ui/design/os.h"
#include "ui/design/symbols.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <memory>

namespace tavik {

QMenu* RowMenu::build(const std::vector<Item>& items, const std::function<void(int)>& choose) {
    auto* menu = new QMenu();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.title.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.title);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        if (!item.symbol.isEmpty()) {
            const QPixmap image = Symbols::pixmap(item.symbol, 14, OS::text().light, menu->devicePixelRatioF());
            if (!image.isNull()) action->setIcon(QIcon(image));
        }
        const int index = int(i);
        QObject::connect(action, &QAction::triggered, menu, [choose, index] { choose(index); });
    }
    return menu;
}

void RowMenu::pop(const std::vector<Item>& items, const std::function<void(int)>& choose) {
    if (items.empty()) return;
    std::unique_ptr<QMenu> menu(build(items, choose));
    menu->exec(QCursor::pos());
}

void RowMenu::pop(const std::vector<Entry>& entries) {
    std::vector<Item> items;
    items.reserve(entries.size());
    for (const auto& e : entries) items.push_back({e.title, e.symbol, e.checked});
    pop(items, [&entries](int index) {
        const auto& action = entries[std::size_t(index)].action;
        if (action) action();
    });
}

}  // namespace tavik
