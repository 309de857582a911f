#include "ui/messaging/os_search_bar.h"

#include "core/messaging/inbox_model.h"
#include "ui/design/os_popover.h"
#include "ui/messaging/inbox_filter_panel.h"
#include "ui/messaging/inbox_model_signal.h"
#include "ui/messaging/os_search_field.h"

#include <QVBoxLayout>

namespace tavik {

OSSearchBar::OSSearchBar(InboxModel& model, DelayScheduler& scheduler, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tavik.inbox.searchBar"));
    OSSearchField::Options o;
    o.placeholder = QStringLiteral("Search conversations\u2026");
    o.shortcut = QString::fromLatin1(OSSearchField::kInboxShortcut);
    o.showsShortcut = false;
    o.filterAction = [this] { model_.filterPanelOpen.set(true); };
    o.filterCount = model.filter().activeCount();
    o.height = 40;
    o.refined = true;
    field_ = new OSSearchField(std::move(o), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 16, 14, 14);
    column->addWidget(field_);

    // The delivery keeps only the model: a text typed just before the bar
    // goes away still reaches the inbox.
    delivery_ = std::make_unique<InboxSearchDelivery>(
        scheduler, [model = &model](const std::string& text) { model->setQuery(text); });
    connect(field_, &OSSearchField::textEdited, this,
            [this](const QString& text) { delivery_->changed(text.toStdString()); });

    watches_.push_back(model_.search.text.observe([this](const std::string& text) {
        const QString shown = QString::fromStdString(text);
        if (field_->text() == shown) return;
        field_->setText(shown);
        delivery_->changed(text);
    }));
    watches_.push_back(model_.filterPanelOpen.observe([this](bool open) {
        if (open && !popover_) openPanel();
        if (!open && popover_) popover_->close();
    }));
    signal_ = new InboxModelSignal(model_, this);
    connect(signal_, &InboxModelSignal::changed, this,
            [this] { field_->setFilterCount(model_.filter().activeCount()); });
}

OSSearchBar::~OSSearchBar() = default;

void OSSearchBar::showEvent(QShowEvent* e) {
    // Each time the bar comes on screen it starts from the model's text.
    field_->setText(QString::fromStdString(model_.query()));
    QWidget::showEvent(e);
}

void OSSearchBar::openPanel() { popover_ = InboxFilterPanel::popUp(model_, field_); }

}  // namespace tavik
