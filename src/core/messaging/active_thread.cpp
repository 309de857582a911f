#include "core/messaging/active_thread.h"

#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<ActiveThreadProvider>& installedProvider() {
    static Locked<ActiveThreadProvider> provider;
    return provider;
}

}  // namespace

ActiveThreadProvider activeThreadProvider() { return installedProvider().get(); }

void installActiveThreadProvider(ActiveThreadProvider provider) { installedProvider().set(std::move(provider)); }

}  // namespace tavik
