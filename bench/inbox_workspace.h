#pragma once
// What the inbox view benchmarks share: a workspace store in a temporary
// home, seeded by the inbox fixture, with the roster and a live inbox model
// over it on a clock that stands still; and running the Qt loop until
// something has happened.
#include "core/messaging/inbox_model.h"
#include "core/store/tavik_db.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "support/inbox_fixture.h"
#include "support/temp_home.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace tavik::bench {

// Runs the main thread until `done`, giving the workers the cores meanwhile.
template <typename Done>
void runUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

struct InboxWorkspace {
    InboxWorkspace(int conversations, int messagesPerThread, double now) : clock(now) {
        db.setWriteEnabled([] { return true; });
        db.open();
        test::InboxFixture fixture;
        fixture.conversations = conversations;
        fixture.messagesPerThread = messagesPerThread;
        fixture.now = now;
        written = fixture.write(db);
        if (!written) std::fprintf(stderr, "the fixture could not be written\n");
        team.load();
        model = std::make_unique<InboxModel>(InboxModel::Env{db, clock, team, nullptr, nullptr});
    }

    test::TempHome home;
    TavikDB db{home.path() / "db"};
    ManualClock clock;
    TeamStore team{db, clock};
    bool written = false;
    std::unique_ptr<InboxModel> model;
};

}  // namespace tavik::bench
