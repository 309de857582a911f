#pragma once
// Temporary stand-in with the final interface.
#include "core/messaging/inbox_filter.h"
#include "core/messaging/inbox_priority_queue.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace tavik {

class InboxPriorityTabs : public QWidget {
    Q_OBJECT
public:
    explicit InboxPriorityTabs(QWidget* parent = nullptr);
    void set(InboxPriorityQueue selected, const std::map<InboxPriorityQueue, std::int64_t>& counts);
    std::function<void(InboxPriorityQueue)> select;
};

class InboxPriorityQuickFilters : public QWidget {
    Q_OBJECT
public:
    explicit InboxPriorityQuickFilters(QWidget* parent = nullptr);
    void set(const InboxFilter& filter, const std::string& actorId);
    std::function<void(InboxFilter)> write;
};

class InboxPriorityEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit InboxPriorityEmptyState(InboxPriorityQueue queue, QWidget* parent = nullptr);
    void setQueue(InboxPriorityQueue queue);
};

}  // namespace tavik
