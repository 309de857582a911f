#include "core/messaging/inbox_reload.h"

#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<InboxReload::Handler>& inboxReloadHandler() {
    static Locked<InboxReload::Handler> handler;
    return handler;
}

}  // namespace

void InboxReload::install(Handler handler) { inboxReloadHandler().set(std::move(handler)); }

bool InboxReload::installed() { return static_cast<bool>(inboxReloadHandler().get()); }

bool InboxReload::request(bool reuseSnapshot) {
    auto handler = inboxReloadHandler().get();
    if (!handler) return false;
    handler(reuseSnapshot);
    return true;
}

}  // namespace tavik
