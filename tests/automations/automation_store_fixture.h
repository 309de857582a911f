#pragma once
// A workspace database in a fresh home with the write gate open (a test can
// close it), a manual clock, and the automation exchange bound to both with
// manual debounce timers that nothing moves on, so every push the store asks
// for stays a waiting timer a test can count.
#include "core/automations/automation_store.h"
#include "core/automations/automation_sync.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace tavik::test {

class AutomationStoreFixture : public ::testing::Test {
protected:
    using Rows = std::vector<std::vector<std::string>>;

    void SetUp() override {
        db.setWriteEnabled([this] { return gateOpen.load(); });
        db.setOnCommitted([this](const std::string&, const std::string&) { ++commits; });
        ASSERT_TRUE(db.open());
        AutomationSync::resetForTesting();
        AutomationSync::configure({&db, &clock, &timers});
    }
    void TearDown() override {
        MainThread::drain();
        AutomationSync::resetForTesting();
        AutomationSync::configure({});
    }

    // The pushes the store asked for so far: one debounce timer each (set
    // by main-thread work, which this runs first).
    struct PushRequests {
        const ManualDelayScheduler& timers;
        operator int() const {
            MainThread::drain();
            return static_cast<int>(timers.pending());
        }
        friend std::ostream& operator<<(std::ostream& out, const PushRequests& p) { return out << int(p); }
    };
    // Deleted automations waiting for the next push.
    std::vector<std::string> removedIds() const { return AutomationSync::pendingRemovals(); }

    // Runs SQL on the store's own connection, outside the change log.
    void sql(const std::string& text) {
        ASSERT_TRUE(db.writeLocal([&](sqlite3* h) {
            char* error = nullptr;
            const bool ok = sqlite3_exec(h, text.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
            if (!ok) ADD_FAILURE() << error << " in " << text;
            sqlite3_free(error);
            return ok;
        }));
    }
    // Every row of a query as text, NULL as "NULL".
    Rows rows(const std::string& query) {
        Rows out;
        db.read([&](sqlite3* h) {
            Statement st(h, query);
            while (st.step() == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(st.get()); ++i)
                    row.push_back(st.isNull(i) ? "NULL" : st.text(i));
                out.push_back(std::move(row));
            }
        });
        return out;
    }
    std::string one(const std::string& query) {
        auto r = rows(query);
        return r.empty() || r[0].empty() ? "<none>" : r[0][0];
    }
    std::int64_t lastSeq() { return std::stoll(one("SELECT IFNULL(MAX(seq),0) FROM changes")); }
    // (table, key, op) of the change rows after `seq`, in order.
    Rows changesAfter(std::int64_t seq) {
        return rows("SELECT tbl, key, op FROM changes WHERE seq > " + std::to_string(seq) + " ORDER BY seq");
    }
    // Every table the store and the engine write, row by row.
    Rows dump() {
        Rows all;
        for (const char* table : {"automations", "automation_nodes", "automation_runs", "automation_steps",
                                  "automation_misses", "automation_outcomes", "person_fields", "changes", "meta"}) {
            auto part = rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
            all.push_back({table});
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    TempHome home;
    TavikDB db{home.path()};
    ManualClock clock;
    AutomationStore store{db, clock};
    std::atomic<bool> gateOpen{true};
    std::atomic<int> commits{0};
    ManualDelayScheduler timers;
    PushRequests pushes{timers};
};

}  // namespace tavik::test
