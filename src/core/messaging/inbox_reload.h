#pragma once
// Asks the live inbox model for a rebuild of its rows. The inbox model lives
// above this layer, so it installs the answer at start-up; until then a
// request does nothing and says so (`installed()` is false).
#include <functional>

namespace tavik {

class InboxReload {
public:
    InboxReload() = delete;

    // `reuseSnapshot` false drops the cached rows so the rebuild reads the
    // database again.
    using Handler = std::function<void(bool reuseSnapshot)>;

    static void install(Handler handler);
    static bool installed();
    // True when an installed handler took the request.
    static bool request(bool reuseSnapshot);
};

}  // namespace tavik
