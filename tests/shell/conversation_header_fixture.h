#pragma once
// A live inbox model on a real workspace store in a temporary home, with a
// manual clock and three leads: "p_ann" (a verified lead with a handle),
// "p_num" (a raw numeric id without a handle) and "p_bo". The reply right is
// a fake the test sets; nothing else is faked.
#include "core/messaging/inbox_model.h"
#include "core/messaging/lead_services.h"
#include "core/shell/lead_pane_services.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tavik::test {

class ConversationHeaderTest : public ::testing::Test {
protected:
    // 23:50:00 UTC.
    static constexpr double kStart = 1'800'057'000.0;

    void SetUp() override {
        MainThread::drain();
        Actor::resetForTesting();
        LeadServices services;
        services.canReply = [this](const std::string&) { return mayReply; };
        LeadServices::install(std::move(services));
        db = std::make_unique<TavikDB>(home.path() / "db");
        db->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->writeLocal([](sqlite3* h) {
            const struct {
                const char* id;
                const char* name;
                DemoSeed::B handle;
                std::int64_t verified;
            } leads[] = {{"p_ann", "Ann Lee", std::string("@ann"), 1},
                         {"p_num", "17841400000000", DemoSeed::B(), 0},
                         {"p_bo", "Bo Park", std::string("@bo"), 0}};
            double at = kStart - 60;
            for (const auto& l : leads) {
                at += 1;
                if (!DemoSeed::exec(h,
                                    "INSERT INTO people (id, display_name, handle, ig_verified, updated_at) "
                                    "VALUES (?,?,?,?,?)",
                                    {l.id, l.name, l.handle, l.verified, at}) ||
                    !DemoSeed::exec(h,
                                    "INSERT INTO threads (id, person_id, channel, updated_at, last_message_at) "
                                    "VALUES (?, ?, 'instagram', ?, ?)",
                                    {std::string("t_") + l.id, l.id, at, at}))
                    return false;
            }
            return true;
        }));
        team = std::make_unique<TeamStore>(*db, clock);
        model = std::make_unique<InboxModel>(InboxModel::Env{*db, clock, *team, nullptr, nullptr});
        settle();
    }
    void TearDown() override {
        model.reset();
        MainThread::drain();
        team.reset();
        LeadServices::install({});
        LeadPaneServices::resetForTesting();
        Actor::resetForTesting();
        db.reset();
    }

    // Until the store's batches and the builds they asked for are back.
    void settle() {
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int quiet = 0; quiet < 2;) {
            db->read([](sqlite3*) {});
            const int ran = MainThread::drain();
            if (ran == 0 && !model->busy()) {
                ++quiet;
                continue;
            }
            quiet = 0;
            if (ran == 0) MainThread::waitForWork(std::chrono::milliseconds(2));
            ASSERT_LT(std::chrono::steady_clock::now(), give) << "the inbox never settled";
        }
    }

    // The row the inbox built for a lead.
    ThreadRowModel row(const std::string& id) const {
        for (const auto& r : model->rows())
            if (r->id == id) return *r;
        ADD_FAILURE() << "no row for " << id;
        return {};
    }

    std::optional<std::string> text(const std::string& sql) const {
        std::optional<std::string> out;
        db->read([&](sqlite3* h) {
            Statement st(h, sql);
            if (st.step() == SQLITE_ROW && !st.isNull(0)) out = st.text(0);
        });
        return out;
    }

    TempHome home;
    ManualClock clock{kStart};
    bool mayReply = true;
    std::unique_ptr<TavikDB> db;
    std::unique_ptr<TeamStore> team;
    std::unique_ptr<InboxModel> model;
};

}  // namespace tavik::test
