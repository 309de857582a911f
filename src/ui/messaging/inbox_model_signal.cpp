#include "ui/messaging/inbox_model_signal.h"

namespace tavik {

InboxModelSignal::InboxModelSignal(InboxModel& model, QObject* parent) : QObject(parent), model_(model) {
    watch_ = model_.observe([this] {
        // Told before the change: signal after it, once per burst.
        if (queued_) return;
        queued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                queued_ = false;
                emit changed();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace tavik
