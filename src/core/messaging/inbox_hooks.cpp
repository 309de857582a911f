#include "core/messaging/inbox_hooks.h"

#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<InboxHooks>& installedInboxHooks() {
    static Locked<InboxHooks> hooks;
    return hooks;
}

}  // namespace

InboxHooks InboxHooks::installed() { return installedInboxHooks().get(); }

void InboxHooks::install(InboxHooks hooks) { installedInboxHooks().set(std::move(hooks)); }

}  // namespace tavik
