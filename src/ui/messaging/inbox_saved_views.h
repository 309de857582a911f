#pragma once
// Temporary stand-in with the final interface.
#include <QWidget>

namespace tavik {

class InboxModel;

class InboxSavedViews : public QWidget {
    Q_OBJECT
public:
    InboxSavedViews(InboxModel& model, QWidget* parent = nullptr);
};

}  // namespace tavik
