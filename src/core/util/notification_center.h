#pragma once
// In-process notifications by name ("tavik.*"): any thread may post; each
// observer's callback runs on the posting thread, in registration order.
#include "core/util/subscription.h"

#include <map>
#include <string>

namespace tavik {

class NotificationCenter {
public:
    // What a post may carry besides its name.
    using UserInfo = std::map<std::string, std::string>;
    using Callback = std::function<void(const UserInfo& info)>;

    static NotificationCenter& defaultCenter() {
        static NotificationCenter center;
        return center;
    }

    // Hears the posts of that name while the returned subscription lasts.
    [[nodiscard]] Subscription addObserver(std::string name, Callback callback) {
        return observers_.add(
            [name = std::move(name), callback = std::move(callback)](const std::string& posted, const UserInfo& info) {
                if (posted == name) callback(info);
            });
    }

    void post(const std::string& name, const UserInfo& info = {}) { observers_.notify(name, info); }

private:
    Subscribers<const std::string&, const UserInfo&> observers_;
};

}  // namespace tavik
