#pragma once
// Feeds the workspace's navigation its inbox badge and team mention count
// from the one inbox model. The conversation count follows the "All"
// segment's count. The mention count is read again whenever the team
// surface changes or the team's read stamp moves, off the main thread; a
// count that comes back after a newer request, or after another account
// signed in, is dropped, so one account's count never lands in another's
// badge. Main thread only, apart from the count itself.
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"
#include "core/util/subscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class DelayScheduler;
class InboxModel;

class InboxWatch {
public:
    struct Env {
        InboxModel& model;
        // Model notices arrive before the change: reading waits a turn.
        DelayScheduler& scheduler;
        std::function<void(std::optional<int> count)> setCount;
        std::function<void(int mentions)> setMentions;
        // Run on the watch's own queue; none: the team channels' count.
        std::function<std::int64_t(const std::string& member)> countMentions;
        // The signed-in access identity and the member id; none: the actor's.
        std::function<std::string()> identity;
        std::function<std::string()> me;
    };

    explicit InboxWatch(Env env);
    ~InboxWatch();
    InboxWatch(const InboxWatch&) = delete;
    InboxWatch& operator=(const InboxWatch&) = delete;

    // Reads the model now (the program calls it on its own only through the
    // model's notices).
    void refresh();
    // What a new mention count is asked for: the team surface's epoch, "#"
    // and the read stamp.
    std::string mentionKey() const;
    std::optional<int> count() const { return count_; }
    int mentions() const { return mentions_; }

private:
    void countMentions();

    Env env_;
    std::optional<int> count_;
    bool counted_ = false;
    int mentions_ = 0;
    std::string mentionKey_;
    std::uint64_t generation_ = 0;
    bool refreshQueued_ = false;
    Subscription modelWatch_;
    PostGuard guard_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    SerialQueue queue_{"tavik.inbox.mentions"};
};

}  // namespace tavik
