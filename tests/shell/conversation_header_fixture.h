#pragma once
// A live inbox model on a real workspace store in a temporary home, with a
// manual clock and three leads: "p_ann" (a verified lead with a handle),
// "p_num" (a raw numeric id without a handle) and "p_bo". The reply right is
// a fake the test sets; nothing else is faked.
#include "core/messaging/lead_services.h"
#include "core/shell/lead_pane_services.h"
#include "core/store/statement.h"
#include "support/inbox_model_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavik::test {

class ConversationHeaderTest : public InboxModelTest {
protected:
    // 23:50:00 UTC.
    static constexpr double kStart = 1'800'057'000.0;

    void SetUp() override {
        InboxModelTest::SetUp();
        clock.advance(kStart - InboxModelTest::kStart);
        LeadServices services;
        services.canReply = [this](const std::string&) { return mayReply; };
        LeadServices::install(std::move(services));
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
        open();
    }
    void TearDown() override {
        LeadPaneServices::resetForTesting();
        InboxModelTest::TearDown();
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

    bool mayReply = true;
};

}  // namespace tavik::test
