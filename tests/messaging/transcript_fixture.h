#pragma once
// A workspace database with one lead and its conversation for the transcript
// query and model tests: UTC, English, a manual clock, message seeding and a
// count of the statements the conversation runs.
#include "core/messaging/transcript_query.h"
#include "tools_fixture.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tavik::test {

// 2023-11-14 22:13:20 UTC, a Tuesday.
constexpr double kTranscriptNow = 1'700'000'000.0;

// Counts the statements run on the database whose SQL begins with one of the
// prefixes, while it lives (a connection has one trace: one count at a time).
class StatementCount {
public:
    StatementCount(TavikDB& db, std::vector<std::string> prefixes)
        : db_(db), prefixes_(std::move(prefixes)), counts_(prefixes_.size()) {
        db_.read([this](sqlite3* h) {
            sqlite3_trace_v2(
                h, SQLITE_TRACE_STMT,
                [](unsigned, void* ctx, void*, void* x) {
                    auto* self = static_cast<StatementCount*>(ctx);
                    const std::string sql = x ? static_cast<const char*>(x) : "";
                    for (std::size_t i = 0; i < self->prefixes_.size(); ++i)
                        if (sql.rfind(self->prefixes_[i], 0) == 0) ++self->counts_[i];
                    return 0;
                },
                this);
        });
    }
    ~StatementCount() {
        db_.read([](sqlite3* h) { sqlite3_trace_v2(h, 0, nullptr, nullptr); });
    }
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;
    // Statements of the prefix at `index`.
    int count(std::size_t index = 0) const { return counts_[index].load(); }

private:
    TavikDB& db_;
    std::vector<std::string> prefixes_;
    std::vector<std::atomic<int>> counts_;
};

class TranscriptTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        clock_.set(kTranscriptNow);
        exec(
            "INSERT INTO people(id, display_name, source, source_detail, first_seen_at, updated_at) "
            "VALUES('p1','Ana','dm','',1690000000,1);"
            "INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t1','p1','instagram',1),"
            "('t2','p1','instagram',1);");
    }
    void TearDown() override {
        LeadSource::install({});
        TranscriptLinks::install({});
        ToolsTest::TearDown();
    }

    // `count` inbound text messages "m<i>" one minute apart, the last one
    // `endingAt`.
    void seedMessages(const std::string& thread, int count, double endingAt, const std::string& prefix = "m") {
        std::string sql;
        for (int i = 0; i < count; ++i) {
            char row[256];
            std::snprintf(row, sizeof row,
                          "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
                          "VALUES('%s%d','%s','%s','text','line %d',%.1f,1);",
                          prefix.c_str(), i, thread.c_str(), i % 3 == 0 ? "out" : "in", i,
                          endingAt - (count - 1 - i) * 60.0);
            sql += row;
        }
        exec(sql);
    }
    void stageEvent(const std::string& id, const std::string& title, double at) {
        exec("INSERT INTO events(id, person_id, kind, title, occurred_at, updated_at) VALUES('" + id +
             "','p1','stage','" + title + "'," + std::to_string(at) + ",1)");
    }

    static std::vector<std::string> ids(const std::vector<TranscriptItem>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item.id);
        return out;
    }
    static int messageCount(const std::vector<TranscriptItem>& items) {
        int n = 0;
        for (const auto& item : items) n += item.message() != nullptr;
        return n;
    }

    TranscriptTimes times_{"UTC", "en_US", clock_};
};

}  // namespace tavik::test
