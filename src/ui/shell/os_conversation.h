#pragma once
// The middle card of the inbox world: the selected conversation's pane with
// the lead's header laid over its top edge, or an empty state when nothing
// is selected.
#include "core/messaging/thread_row_model.h"

#include <QWidget>

namespace tavik {

class Clock;
class InboxModel;
class ScrollActivity;
class TavikDB;

class OSConversation : public QWidget {
    Q_OBJECT
public:
    struct Env {
        TavikDB* db = nullptr;               // null: the shared store
        const Clock* clock = nullptr;        // null: the system clock
        ScrollActivity* activity = nullptr;  // null: the process's
    };

    OSConversation(ThreadRowRef thread, InboxModel& model, Env env, QWidget* parent = nullptr);
    ~OSConversation() override;

    // A row equal, field by field, to the shown one changes nothing.
    void setThread(ThreadRowRef thread);
    const ThreadRowRef& thread() const { return thread_; }
    InboxModel& model() const { return model_; }

    // Whether this is the selected conversation of a world on screen.
    void setConversationActive(bool active);
    bool conversationActive() const;

private:
    ThreadRowRef thread_;
    InboxModel& model_;
    Env env_;
    bool active_ = false;
};

}  // namespace tavik
