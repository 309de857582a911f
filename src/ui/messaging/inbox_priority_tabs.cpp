#include "ui/messaging/inbox_priority_tabs.h"

namespace tavik {

InboxPriorityTabs::InboxPriorityTabs(QWidget* parent) : QWidget(parent) {}
void InboxPriorityTabs::set(InboxPriorityQueue, const std::map<InboxPriorityQueue, std::int64_t>&) {}
InboxPriorityQuickFilters::InboxPriorityQuickFilters(QWidget* parent) : QWidget(parent) {}
void InboxPriorityQuickFilters::set(const InboxFilter&, const std::string&) {}
InboxPriorityEmptyState::InboxPriorityEmptyState(InboxPriorityQueue, QWidget* parent) : QWidget(parent) {}
void InboxPriorityEmptyState::setQueue(InboxPriorityQueue) {}

}  // namespace tavik
