#include "shell/ui/program_fixture.h"

#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/team/os_world.h"
#include "ui/messaging/composer_view.h"
#include "ui/messaging/thread_list.h"
#include "ui/shell/inbox_world.h"
#include "ui/shell/os_context_panel.h"
#include "ui/shell/os_conversation.h"
#include "ui/shell/os_resident_layout.h"
#include "ui/shell/os_room.h"
#include "ui/shell/os_tabs.h"

#include <chrono>

namespace tavik::test {
void pumpUntil(Launch& launch, const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        MainThread::waitForWork(std::chrono::milliseconds(5));
        launch.pass(0.05);
    }
}

InboxWorld* inboxWorldOf(Launch& launch) {
    const OSResidentLayout* slot = launch.delegate.roomHost()->slot(OSWorld::inbox);
    return slot ? slot->content()->findChild<InboxWorld*>() : nullptr;
}

InboxWorld* showInboxWorld(Launch& launch) {
    launch.delegate.window()->resize(1200, 800);
    launch.pass(0.5);
    return inboxWorldOf(launch);
}

InboxModel* seedInboxRoom(Launch& launch, int n) {
    const bool written = TavikDB::shared().writeLocal([n](sqlite3* h) {
        for (int i = 0; i < n; ++i) {
            const std::string id = "inbox-room-" + std::to_string(i);
            if (!DemoSeed::exec(h,
                                "INSERT OR REPLACE INTO people (id, display_name, handle, stage, updated_at) "
                                "VALUES (?,?,?,?,?)",
                                {id, "Room Lead " + std::to_string(i), id, "new_lead", 1'800'000'000.0}) ||
                !DemoSeed::exec(h,
                                "INSERT OR REPLACE INTO threads (id, person_id, channel, updated_at, last_message_at) "
                                "VALUES (?, ?, 'instagram', ?, ?)",
                                {"t_" + id, id, 1'800'000'000.0, 1'800'000'000.0 - i}))
                return false;
        }
        return true;
    });
    InboxModel* inbox = InboxModel::live();
    if (!written || !inbox) return nullptr;
    inbox->reloadAll();
    pumpUntil(launch, [&] { return !inbox->busy() && inbox->rows().size() >= std::size_t(n); });
    return inbox;
}

ThreadRowRef pickInboxRow(Launch& launch, InboxModel& inbox, InboxWorld& world, const std::string& id) {
    for (const auto& r : inbox.rows()) {
        if (r->id != id) continue;
        world.list()->pick(r, {});
        launch.pass(0.3);
        return r;
    }
    return nullptr;
}

ComposerView* openFirstComposer(Launch& launch, OSConversation** conversation) {
    InboxModel* inbox = seedInboxRoom(launch, 3);
    auto* world = inbox ? showInboxWorld(launch) : nullptr;
    if (!world) return nullptr;
    ThreadRowRef row = pickInboxRow(launch, *inbox, *world, "inbox-room-1");
    *conversation = row ? world->conversation(row->id) : nullptr;
    return *conversation ? (*conversation)->findChild<ComposerView*>() : nullptr;
}

OSContextPanel* openLeadTab(Launch& launch, PanelTab tab) {
    InboxModel* inbox = seedInboxRoom(launch, 4);
    auto* world = inbox ? showInboxWorld(launch) : nullptr;
    ThreadRowRef row = world ? pickInboxRow(launch, *inbox, *world, "inbox-room-1") : nullptr;
    OSContextPanel* panel = row ? world->panel(row->id) : nullptr;
    if (!panel || !panel->tabStrip()) return nullptr;
    panel->tabStrip()->button(tab)->click();
    launch.pass(0.3);
    return panel;
}

}  // namespace tavik::test
