#pragma once
// The inbox model as Qt sees it: a burst of changes in one turn of the event
// loop becomes one `changed` signal, sent once the model has settled, so
// views repaint from the new state once.
#include "core/messaging/inbox_model.h"

#include <QObject>

namespace tavik {

class InboxModelSignal : public QObject {
    Q_OBJECT

public:
    explicit InboxModelSignal(InboxModel& model, QObject* parent = nullptr);
    InboxModel& model() const { return model_; }

signals:
    void changed();

private:
    InboxModel& model_;
    Subscription watch_;
    bool queued_ = false;
};

}  // namespace tavik
