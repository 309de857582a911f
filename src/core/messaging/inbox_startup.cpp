#include "core/messaging/inbox_startup.h"

#include "core/messaging/ig_hooks.h"
#include "core/messaging/inbox_model.h"
#include "core/messaging/inbox_reload.h"
#include "core/sync/os_mirror.h"
#include "core/team/team_room_watch.h"
#include "core/util/main_thread.h"

namespace tavik {

void InboxStartup::wire() {
    // Logged writes: the live model reads only the changes since its rows.
    InboxReload::install([](bool reuseSnapshot) {
        MainThread::post([reuseSnapshot] {
            if (auto* model = InboxModel::live()) model->reload(reuseSnapshot);
        });
    });
    IGHooks hooks = IGHooks::installed();
    hooks.reloadLive = [] { InboxReload::request(false); };
    IGHooks::install(std::move(hooks));
    // The access filter and a restore rewrite the store outside the change
    // log: only a full load sees what they did.
    OSMirror::shared().setInboxReload([](bool reuseSnapshot) {
        auto* model = InboxModel::live();
        if (!model) return;
        if (reuseSnapshot)
            model->reload(true);
        else
            model->reloadAll();
    });
}

Subscription InboxStartup::feedMentions(TavikDB& db) {
    return db.observe([](const std::vector<TavikDB::Change>& batch) { TeamRoomWatch::noticed(batch); });
}

}  // namespace tavik
