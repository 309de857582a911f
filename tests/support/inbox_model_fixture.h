#pragma once
// A live inbox model on a real workspace database in a temporary home, with a
// manual clock, the roster store and sign-in helpers. Writes go through the
// change log as the program's writers do, and `settle` waits until every
// batch of changes and every build they asked for has come back to the
// "main thread" (the test's own, drained by hand).
#include "core/gateway/account_credential.h"
#include "core/messaging/inbox_hooks.h"
#include "core/messaging/inbox_model.h"
#include "core/messaging/inbox_reload.h"
#include "core/messaging/lead_services.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/workspace_access.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {

class InboxModelTest : public ::testing::Test {
protected:
    static constexpr double kStart = 1'800'000'000.0;

    void SetUp() override {
        MainThread::drain();
        WorkspaceAccess::resetForTesting();
        Actor::resetForTesting();
        signOut();
        db = std::make_unique<TavikDB>(home.path() / "db");
        db->setWriteEnabled([this] { return gateOpen; });
        ASSERT_TRUE(db->open());
        team = std::make_unique<TeamStore>(*db, clock);
    }
    void TearDown() override {
        model.reset();
        MainThread::drain();
        team.reset();
        AccountCredential::installSource(nullptr);
        TeamStore::installReplyCheck(nullptr);
        LeadServices::install({});
        InboxHooks::install({});
        InboxReload::install(nullptr);
        WorkspaceAccess::resetForTesting();
        Actor::resetForTesting();
        db.reset();
    }

    InboxModel& open(DelayScheduler* scheduler = nullptr) {
        model = std::make_unique<InboxModel>(InboxModel::Env{*db, clock, *team, scheduler, nullptr});
        settle();
        return *model;
    }

    // Until the store's batches, their classification and the builds they
    // asked for have all come back (for `also` as well, a second model on
    // the same store).
    void settle(const InboxModel* also = nullptr) {
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int quiet = 0;
        while (quiet < 2) {
            db->read([](sqlite3*) {});
            const int ran = MainThread::drain();
            if (ran == 0 && !(model && model->busy()) && !(also && also->busy())) {
                ++quiet;
                continue;
            }
            quiet = 0;
            // The builds and the store's queue run on their own threads;
            // sleeping until they post back leaves them the cores.
            if (ran == 0) MainThread::waitForWork(std::chrono::milliseconds(2));
            ASSERT_LT(std::chrono::steady_clock::now(), give) << "the inbox never settled";
        }
    }

    // Sign-in as the owner (nobody signed in reads as the owner) or as a
    // teammate of team "t" with a role.
    void signOut() { AccountCredential::installSource(nullptr); }
    void signInAs(const std::string& role, const std::string& email = "mia@ex.com") {
        AccountCredential c;
        c.token = "tok";
        c.email = email;
        c.team = "t";
        c.role = role;
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }

    // `n` leads "p<from>"... with a thread each, in one local write, newest first.
    void seed(int n, int from = 0, const std::string& stage = "new_lead") {
        ASSERT_TRUE(db->writeLocal([&](sqlite3* h) {
            for (int i = from; i < from + n; ++i) {
                const std::string id = "p" + std::to_string(i);
                const double at = kStart - i;
                if (!DemoSeed::exec(h,
                                    "INSERT INTO people (id, display_name, handle, stage, updated_at) "
                                    "VALUES (?,?,?,?,?)",
                                    {id, "Lead " + std::to_string(i), id, stage, at}) ||
                    !DemoSeed::exec(h,
                                    "INSERT INTO threads (id, person_id, channel, updated_at, last_message_at) "
                                    "VALUES (?, ?, 'instagram', ?, ?)",
                                    {"t_" + id, id, at, at}))
                    return false;
            }
            return true;
        }));
    }
    // A logged write of the program's own actor.
    void logged(const std::string& table, const std::string& key, const std::string& statement,
                const std::vector<DemoSeed::B>& values) {
        ASSERT_TRUE(db->apply(table, key, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
            return DemoSeed::exec(h, statement, values);
        })) << statement;
    }
    // A write outside the change log, as a restore or the fixture makes.
    void local(const std::string& statement, const std::vector<DemoSeed::B>& values = {}) {
        ASSERT_TRUE(db->writeLocal([&](sqlite3* h) { return DemoSeed::exec(h, statement, values); })) << statement;
    }

    // A lead with one Instagram thread "t_<id>".
    void lead(const std::string& id, const std::string& name, const std::string& stage = "new_lead",
              const std::string& setter = "", const std::string& closer = "") {
        logged("people", "person/" + id,
               "INSERT INTO people (id, display_name, handle, stage, setter_id, closer_id, updated_at) "
               "VALUES (?,?,?,?,?,?,?)",
               {id, name, "@" + id, stage, setter.empty() ? DemoSeed::B() : DemoSeed::B(setter),
                closer.empty() ? DemoSeed::B() : DemoSeed::B(closer), clock.now()});
        logged("threads", "t_" + id,
               "INSERT INTO threads (id, person_id, channel, updated_at) VALUES (?, ?, 'instagram', ?)",
               {"t_" + id, id, clock.now()});
    }
    // A message on the lead's thread, which the thread's times and unread
    // count follow, in one logged write.
    void message(const std::string& person, const std::string& id, const std::string& direction, double at,
                 const std::string& body = "hello") {
        ASSERT_TRUE(db->apply("messages", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
            return DemoSeed::exec(h,
                                  "INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, updated_at) "
                                  "VALUES (?,?,?,'text',?,?,?)",
                                  {id, "t_" + person, direction, body, at, at}) &&
                   (direction == "in"
                        ? DemoSeed::exec(h,
                                         "UPDATE threads SET last_message_at = ?, last_inbound_at = ?, "
                                         "unread = unread + 1, updated_at = ? WHERE id = ?",
                                         {at, at, at, "t_" + person})
                        : DemoSeed::exec(h, "UPDATE threads SET last_message_at = ?, updated_at = ? WHERE id = ?",
                                         {at, at, "t_" + person}));
        }));
    }

    std::vector<std::string> ids(const std::vector<ThreadRowRef>& rows) const {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row->id);
        return out;
    }
    std::int64_t unread(const std::string& person) {
        std::int64_t n = -1;
        db->read([&](sqlite3* h) {
            Statement st(h, "SELECT unread FROM threads WHERE person_id = ?");
            st.bind(1, person);
            if (st.step() == SQLITE_ROW) n = st.int64(0);
        });
        return n;
    }
    int changeRows(const std::string& table) {
        int n = 0;
        db->read([&](sqlite3* h) {
            Statement st(h, "SELECT count(*) FROM changes WHERE tbl = ?");
            st.bind(1, table);
            if (st.step() == SQLITE_ROW) n = static_cast<int>(st.int64(0));
        });
        return n;
    }

    TempHome home;
    ManualClock clock{kStart};
    bool gateOpen = true;
    std::unique_ptr<TavikDB> db;
    std::unique_ptr<TeamStore> team;
    std::unique_ptr<InboxModel> model;
};

}  // namespace tavik::test
