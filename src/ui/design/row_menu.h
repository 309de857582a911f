#pragma once
// The pop-up menu of a list row: shown at the pointer, it blocks until it
// closes and reports the chosen entry. An entry with an empty title is a
// separator, so a caller's list and the reported index stay in step.
#include <QString>

#include <functional>
#include <vector>

class QMenu;

namespace tavik {

class RowMenu {
public:
    struct Item {
        QString title;
        QString symbol;  // a symbol name; empty for none
        bool checked = false;
    };

    struct Entry {
        QString title;  // empty: a separator
        QString symbol;
        bool checked = false;
        std::function<void()> action;

        static Entry separator() { return {}; }
    };

    // Shows `items` at the pointer; `choose` gets the chosen item's index in
    // `items` (separators count). Dismissing the menu chooses nothing; an
    // empty list shows nothing.
    static void pop(const std::vector<Item>& items, const std::function<void(int)>& choose);
    // Shows the entries and runs the chosen one's action once.
    static void pop(const std::vector<Entry>& entries);

    // The menu as it would be shown (tests look at it without showing it).
    static QMenu* build(const std::vector<Item>& items, const std::function<void(int)>& choose);
};

}  // namespace tavik
