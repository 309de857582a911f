#pragma once
// The controls above the conversation list, top to bottom: the search bar,
// the segment row, the saved views and, while the rows on screen belong to
// "Needs attention", the priority tabs and quick filters. The priority
// block follows the built rows, not the click, so it comes and goes with
// the rebuilt list. Every control writes to the model; nothing is kept here.
#include <QWidget>

namespace tavik {

class DelayScheduler;
class InboxModel;
class InboxModelSignal;
class InboxPriorityQuickFilters;
class InboxPriorityTabs;
class InboxSavedViews;
class InboxSegments;
class OSSearchBar;

class InboxListToolbar : public QWidget {
    Q_OBJECT
public:
    InboxListToolbar(InboxModel& model, DelayScheduler& scheduler, QWidget* parent = nullptr);

    OSSearchBar* searchBar() const { return search_; }
    InboxSegments* segments() const { return segments_; }
    InboxSavedViews* savedViews() const { return saved_; }
    InboxPriorityTabs* priorityTabs() const { return tabs_; }
    InboxPriorityQuickFilters* quickFilters() const { return quick_; }

    void refresh();

private:
    InboxModel& model_;
    OSSearchBar* search_;
    InboxSegments* segments_;
    InboxSavedViews* saved_;
    InboxPriorityTabs* tabs_;
    InboxPriorityQuickFilters* quick_;
    InboxModelSignal* signal_;
};

}  // namespace tavik
