#include "ui/shell/os_context_panel.h"

#include "core/shell/room_gate.h"

namespace tavik {

OSContextPanel::OSContextPanel(ThreadRowRef thread, InboxModel& model, std::shared_ptr<RoomGate> gate, Env env,
                               QWidget* parent)
    : QWidget(parent), thread_(std::move(thread)), model_(model), gate_(std::move(gate)), env_(env) {}

OSContextPanel::~OSContextPanel() = default;

void OSContextPanel::setThread(ThreadRowRef thread) {
    if (thread == thread_ || (thread && thread_ && *thread == *thread_)) return;
    thread_ = std::move(thread);
}

}  // namespace tavik
