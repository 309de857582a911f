#pragma once
// The inbox's search bar: one search field bound to the live inbox. Typing
// reaches the inbox's query after a pause (`InboxSearchDelivery`); a query
// changed elsewhere (a saved view) shows in the field; the filter button
// opens the filter panel below the field, and the panel's open state lives
// in the model so it outlives the bar.
#include "core/messaging/inbox_list_timers.h"
#include "core/util/subscription.h"
#include "ui/design/os_popover.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tavik {

class DelayScheduler;
class InboxModel;
class InboxModelSignal;
class OSSearchField;

class OSSearchBar : public QWidget {
    Q_OBJECT
public:
    OSSearchBar(InboxModel& model, DelayScheduler& scheduler, QWidget* parent = nullptr);
    ~OSSearchBar() override;

    OSSearchField* field() const { return field_; }
    OSPopover* filterPopover() const { return popover_; }
    const InboxSearchDelivery& delivery() const { return *delivery_; }

protected:
    void showEvent(QShowEvent*) override;

private:
    void openPanel();

    InboxModel& model_;
    OSSearchField* field_;
    InboxModelSignal* signal_;
    std::unique_ptr<InboxSearchDelivery> delivery_;
    QPointer<OSPopover> popover_;
    std::vector<Subscription> watches_;
};

}  // namespace tavik
