#include "core/messaging/follow_up.h"

#include "core/health/product_telemetry.h"
#include "core/messaging/automatic_follow_up.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tavik {
namespace {

constexpr const char* kFollowUpSetSql =
    "UPDATE threads SET follow_up_at = ?, follow_up_why = ?, follow_up_by = ?, updated_at = ? WHERE id = ?";
constexpr const char* kFollowUpPendingSql =
    "SELECT person_id, id, IFNULL(follow_up_why,''), follow_up_at FROM threads\n"
    "WHERE id = ? AND follow_up_at IS NOT NULL";
constexpr const char* kFollowUpDismissSql =
    "INSERT INTO summaries(id, workspace_id, person_id, kind, body, source_count, generated_at, updated_at)\n"
    "VALUES(?, 'ws_local', ?, 'followup_control', ?, 0, ?, ?)\n"
    "ON CONFLICT(id) DO UPDATE SET body = excluded.body, updated_at = excluded.updated_at";

// 09:00 of the calendar day `days` after `from`: calendar arithmetic keeps
// the wall-clock time across a daylight-saving change; a 09:00 that does not
// exist that day gives the next existing moment, one that occurs twice the
// first.
double followUpMorning(const icu::Calendar& base, double from, int days) {
    std::unique_ptr<icu::Calendar> cal(base.clone());
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(from * 1000.0, status);
    cal->add(UCAL_DATE, days, status);
    if (U_FAILURE(status)) return from;
    const UDate moved = cal->getTime(status);
    cal->set(UCAL_HOUR_OF_DAY, 9);
    cal->set(UCAL_MINUTE, 0);
    cal->set(UCAL_SECOND, 0);
    cal->set(UCAL_MILLISECOND, 0);
    const UDate morning = cal->getTime(status);
    if (U_FAILURE(status)) return moved / 1000.0;
    return morning / 1000.0;
}

}  // namespace

bool FollowUp::set(TavikDB& db, const std::string& thread, std::optional<double> at, const std::string& why,
                   const std::string& by, const Clock& clock) {
    if (thread.empty()) return false;
    const double now = clock.now();
    DemoSeed::B reason = std::monostate{};
    if (!utf8::trimmed(why).empty()) reason = why;
    DemoSeed::B when = std::monostate{};
    DemoSeed::B setter = std::monostate{};
    if (at) {
        when = *at;
        setter = by;
    }
    const bool committed = db.apply("threads", thread, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kFollowUpSetSql, {when, reason, setter, now, thread});
    });
    if (!committed) return false;
    if (at) ProductTelemetry::event(ProductEvent::followUpSet, nlohmann::json::object());
    return true;
}

std::optional<FollowUp::Due> FollowUp::pending(TavikDB& db, const std::string& thread) {
    std::optional<Due> due;
    db.read([&](sqlite3* h) {
        Statement st(h, kFollowUpPendingSql);
        if (!st) return;
        st.bind(1, thread);
        if (st.step() == SQLITE_ROW) due = Due{st.text(0), st.text(1), st.text(2), st.real(3)};
    });
    return due;
}

std::vector<FollowUp::Preset> FollowUp::presets(double from, const std::string& zone) {
    std::unique_ptr<icu::TimeZone> tz(zone.empty() ? icu::TimeZone::createDefault()
                                                   : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(tz.release(), status));
    std::vector<Preset> out{{"In 3 hours", from + 10'800.0}};
    if (U_FAILURE(status) || !cal) {
        out.push_back({"Tomorrow morning", from});
        out.push_back({"In 3 days", from});
        out.push_back({"Next week", from});
        return out;
    }
    cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    cal->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    out.push_back({"Tomorrow morning", followUpMorning(*cal, from, 1)});
    out.push_back({"In 3 days", followUpMorning(*cal, from, 3)});
    out.push_back({"Next week", followUpMorning(*cal, from, 7)});
    return out;
}

void FollowUp::dismiss(TavikDB& db, const std::string& person, const AutomaticFollowUp& assessment,
                       const Clock& clock) {
    const std::string id = controlRowId(person);
    const double now = clock.now();
    std::string body;
    try {
        body = nlohmann::json{{"messageId", assessment.messageId}}.dump();
    } catch (const nlohmann::json::exception&) {
        return;  // not UTF-8: nothing is written
    }
    db.apply("summaries", id, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kFollowUpDismissSql, {id, person, body, now, now});
    });
}

}  // namespace tavik
