#pragma once
// The conversation column of the inbox: the toolbar, then an empty state or
// the list of conversations grouped under headings, then the bulk bar while
// conversations are marked.
//
// The list does not observe the inbox model: it redraws when the change
// notice it is handed fires (the inbox world's gate, which stays quiet while
// the world is parked and then sends one notice), when the selection moves,
// and when the look flips, reading the model's published values each time.
// It writes back only the selection, the marks, the collapsed groups, the
// search text (to clear it) and the filter (to reset it).
//
// Two renderers: a progressively revealed list of row widgets with one
// plate behind the open row, and, for inboxes with 200 or more
// conversations in a segment (or when "tavik.appkit.inboxList" is on), the
// recycling table. Placeholder rows fill an empty list. While "Needs
// attention" is chosen the inbox reloads once a minute, only while it is on
// screen and the program active.
#include "core/messaging/inbox_list_timers.h"
#include "core/messaging/thread_list_lines.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tavik {

class DelayScheduler;
class InboxBulkBar;
class InboxListToolbar;
class InboxModel;
class InboxPriorityEmptyState;
class InboxTable;
class LazyRows;
class OSButton;
class Placeholder;

class ThreadList : public QWidget {
    Q_OBJECT
public:
    struct Env {
        DelayScheduler* scheduler = nullptr;  // view timers; null: Qt's own
        // Whether the inbox is on screen and the program active; null: the
        // list is visible and the application active.
        std::function<bool()> shownAndActive;
        std::optional<bool> tableForced;  // none: the preference
    };

    ThreadList(InboxModel& model, Subscribers<>& changes, Env env, QWidget* parent = nullptr);
    ~ThreadList() override;

    // Reads the model again and redraws.
    void refresh();

    InboxModel& model() const { return model_; }
    InboxListToolbar* toolbar() const { return toolbar_; }
    ThreadListRules::Content content() const { return content_; }
    bool showsTable() const { return showsTable_; }
    InboxTable* table() const { return table_; }
    LazyRows* lazyRows() const { return lazy_; }
    QWidget* plate() const { return plate_; }
    QWidget* searchEmpty() const { return searchEmpty_; }
    QWidget* filterEmpty() const { return filterEmpty_; }
    InboxPriorityEmptyState* priorityEmpty() const { return priorityEmpty_; }
    InboxBulkBar* bulkBar() const { return bulk_; }
    int ghostRows() const { return ghosts_; }
    int shownLines() const { return shownLines_; }
    double headerHeight() const { return headerH_; }
    const InboxPriorityRefresh& priorityRefresh() const { return *refreshTimer_; }
    const std::vector<InboxLine>& lines();

    // The click on a row: Ctrl marks, Shift marks a range, else it opens.
    void pick(const ThreadRowRef& row, Qt::KeyboardModifiers modifiers);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Plate;
    ThreadListView view() const;
    QWidget* emptyState(const QString& glyph, OSButton* button, Placeholder** placeholder);
    QWidget* buildLine(int index);
    void refreshLazy(const std::vector<InboxLine>& lines);
    void refreshGhosts(int count);
    void placePlate();
    void toggle(const std::string& groupId);
    double listHeight() const;

    InboxModel& model_;
    Env env_;
    std::unique_ptr<DelayScheduler> ownScheduler_;
    DelayScheduler* scheduler_;
    ThreadListLines cache_;
    InboxListToolbar* toolbar_;
    QWidget* searchEmpty_;
    Placeholder* searchPlaceholder_ = nullptr;
    QWidget* filterEmpty_;
    Placeholder* filterPlaceholder_ = nullptr;
    InboxPriorityEmptyState* priorityEmpty_;
    QStackedWidget* area_;
    QScrollArea* scroll_;
    QWidget* rowsBox_;
    QVBoxLayout* ghostsLayout_;
    LazyRows* lazy_;
    QWidget* plate_;
    InboxTable* table_ = nullptr;
    InboxBulkBar* bulk_;
    ThreadListRules::Content content_ = ThreadListRules::Content::list;
    bool showsTable_ = false;
    std::string listKey_;
    int shownLines_ = 0;
    double headerH_ = ThreadListGeometry::kHeadingGuess;
    int ghosts_ = 0;
    bool refreshQueued_ = false;
    std::unique_ptr<InboxPriorityRefresh> refreshTimer_;
    std::vector<Subscription> watches_;
};

}  // namespace tavik
