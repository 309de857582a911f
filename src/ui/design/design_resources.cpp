#include "ui/design/design_resources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDesignResources() { Q_INIT_RESOURCE(design); }

namespace tavik {

void ensureDesignResources() {
    static std::once_flag once;
    std::call_once(once, [] { initDesignResources(); });
}

}  // namespace tavik
