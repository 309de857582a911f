#pragma once
// The right card of the inbox world: one lead's story under a dark header
// (avatar, name, handle, reply window, stage and tags), a strip of four tabs
// and the selected tab's body. The panel observes its lead's room gate, not
// the inbox model, so a parked panel does no work.
#include "core/messaging/thread_row_model.h"

#include <QWidget>

#include <memory>

namespace tavik {

class DelayScheduler;
class InboxModel;
class RoomGate;
class ScrollActivity;

class OSContextPanel : public QWidget {
    Q_OBJECT
public:
    struct Env {
        DelayScheduler* scheduler = nullptr;  // null: Qt's own timers
        ScrollActivity* activity = nullptr;   // null: the process's
    };

    OSContextPanel(ThreadRowRef thread, InboxModel& model, std::shared_ptr<RoomGate> gate, Env env,
                   QWidget* parent = nullptr);
    ~OSContextPanel() override;

    // A row equal, field by field, to the shown one changes nothing.
    void setThread(ThreadRowRef thread);
    const ThreadRowRef& thread() const { return thread_; }
    InboxModel& model() const { return model_; }
    const std::shared_ptr<RoomGate>& gate() const { return gate_; }

private:
    ThreadRowRef thread_;
    InboxModel& model_;
    std::shared_ptr<RoomGate> gate_;
    Env env_;
};

}  // namespace tavik
