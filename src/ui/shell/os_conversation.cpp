#include "ui/shell/os_conversation.h"

namespace tavik {

OSConversation::OSConversation(ThreadRowRef thread, InboxModel& model, Env env, QWidget* parent)
    : QWidget(parent), thread_(std::move(thread)), model_(model), env_(env) {}

OSConversation::~OSConversation() = default;

void OSConversation::setThread(ThreadRowRef thread) {
    if (thread == thread_ || (thread && thread_ && *thread == *thread_)) return;
    thread_ = std::move(thread);
}

void OSConversation::setConversationActive(bool active) { active_ = active; }

bool OSConversation::conversationActive() const { return active_; }

}  // namespace tavik
