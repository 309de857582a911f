#pragma once
// A payload-free notice shared by every process of this user: any process may
// post it, and every listener (in this or another process) hears it soon after.
// Posts may collapse: one wake-up can stand for several posts.
#include "core/util/subscription.h"

#include <functional>
#include <memory>
#include <string>

namespace tavik {

class ChangeNotice {
public:
    virtual ~ChangeNotice() = default;
    virtual void post() = 0;
    // The callback runs on the notice's own thread while the returned
    // subscription lasts; it must return quickly.
    [[nodiscard]] virtual Subscription listen(std::function<void()> callback) {
        return listeners_.add(std::move(callback));
    }

    // The notice of that name for this user (a marker file in a 0700 folder
    // of the runtime directory, watched with inotify).
    static std::shared_ptr<ChangeNotice> named(const std::string& name);

protected:
    Subscribers<> listeners_;
};

// The name posted after every change-logged commit of the workspace database.
inline constexpr const char* kDatabaseChangedNotice = "com.quendalmorr.tavik.db.changed";

}  // namespace tavik
