#include "ui/messaging/inbox_list_toolbar.h"

#include "core/messaging/inbox_model.h"
#include "core/team/actor.h"
#include "ui/messaging/inbox_model_signal.h"
#include "ui/messaging/inbox_priority_tabs.h"
#include "ui/messaging/inbox_saved_views.h"
#include "ui/messaging/inbox_segments.h"
#include "ui/messaging/os_search_bar.h"

#include <QVBoxLayout>

namespace tavik {

InboxListToolbar::InboxListToolbar(InboxModel& model, DelayScheduler& scheduler, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tavik.inbox.toolbar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    search_ = new OSSearchBar(model, scheduler, this);
    segments_ = new InboxSegments(this);
    segments_->choose = [this](OSSegment s) { model_.setSegment(s); };
    saved_ = new InboxSavedViews(model, this);
    tabs_ = new InboxPriorityTabs(this);
    tabs_->select = [this](InboxPriorityQueue q) { model_.setPriorityQueue(q); };
    quick_ = new InboxPriorityQuickFilters(this);
    quick_->write = [this](InboxFilter f) { model_.setFilter(std::move(f)); };
    column->addWidget(search_);
    column->addWidget(segments_);
    column->addWidget(saved_);
    column->addWidget(tabs_);
    column->addWidget(quick_);
    signal_ = new InboxModelSignal(model_, this);
    connect(signal_, &InboxModelSignal::changed, this, &InboxListToolbar::refresh);
    refresh();
}

void InboxListToolbar::refresh() {
    segments_->set(model_.segment(), model_.counts());
    const bool priority = model_.rowsSegment() == OSSegment::priority;
    tabs_->setVisible(priority);
    quick_->setVisible(priority);
    if (!priority) return;
    tabs_->set(model_.rowsPriorityQueue(), model_.priorityCounts());
    quick_->set(model_.filter(), Actor::me());
}

}  // namespace tavik
