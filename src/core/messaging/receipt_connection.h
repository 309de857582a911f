#pragma once
// What delivery receipts know of the workspace's Instagram connection: whether
// an account is connected, whether messaging is set up at all, and the granted
// permissions. The connection itself lives elsewhere; it installs a reader
// here and says when its status moved, so receipts redraw. Until a reader is
// installed the status is the one a connection has before its first load:
// not connected, configured, no scopes. Main thread only.
#include "core/util/subscription.h"

#include <functional>
#include <string>

namespace tavik {

class ReceiptConnection {
public:
    struct Status {
        bool connected = false;
        bool configured = true;
        std::string scopes;  // every granted permission, as one text
        bool operator==(const Status&) const = default;
    };
    using Reader = std::function<Status()>;

    // nullptr: the status before the first load.
    static void install(Reader reader);
    static Status current();

    // The connection's status moved: every observer is told.
    static void changed();
    [[nodiscard]] static Subscription observe(std::function<void()> changed);
};

}  // namespace tavik
