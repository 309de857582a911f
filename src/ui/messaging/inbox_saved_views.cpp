#include "ui/messaging/inbox_saved_views.h"

namespace tavik {

InboxSavedViews::InboxSavedViews(InboxModel&, QWidget* parent) : QWidget(parent) {}

}  // namespace tavik
