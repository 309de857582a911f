#include "core/messaging/corrections.h"

#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/stable_hash.h"
#include "core/util/utf8.h"

#include <cmath>
#include <cstdint>

namespace tavik {
namespace {

constexpr const char* kCorrectionInsertSql =
    "INSERT OR IGNORE INTO corrections(id, person_id, subject, ref_id, verdict,\n"
    "said, corrected, why, by, at, updated_at)\n"
    "VALUES(?,?,?,?,?,?,?,?,?,?,?)";
constexpr const char* kDraftCorrectionInsertSql =
    "INSERT OR IGNORE INTO draft_corrections(id, person_id, thread_id, draft, sent, edited, at)\n"
    "VALUES(?,?,?,?,?,?,?)";

std::string correctionSeconds(double at) { return std::to_string(static_cast<std::int64_t>(std::trunc(at))); }

}  // namespace

const char* Corrections::text(Subject subject) {
    switch (subject) {
        case Subject::stage:
            return "stage";
        case Subject::tag:
            return "tag";
        case Subject::summary:
            return "summary";
        case Subject::quote:
            return "quote";
        case Subject::draft:
            return "draft";
        case Subject::reading:
            return "reading";
    }
    return "";
}

const char* Corrections::text(Verdict verdict) { return verdict == Verdict::right ? "right" : "wrong"; }

bool Corrections::record(TavikDB& db, Subject subject, const std::string& person, const std::string& said,
                         const std::string& corrected, const std::string& why, const std::string& refId,
                         Verdict verdict, const std::string& by, const Clock& clock) {
    const std::string saidText = utf8::trimmed(said);
    const std::string correctedText = utf8::trimmed(corrected);
    if (saidText.empty() && correctedText.empty()) return false;
    const double now = clock.now();
    const std::string id = "cor_" + stableHash36(std::string(text(subject)) + "|" + person + "|" + refId + "|" +
                                                 saidText + "|" + correctedText + "|" + correctionSeconds(now));
    return db.apply("corrections", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kCorrectionInsertSql,
                              {id, person, std::string(text(subject)), refId, std::string(text(verdict)), saidText,
                               correctedText, utf8::trimmed(why), by, now, now});
    });
}

void DraftCorrections::record(TavikDB& db, const std::string& person, const std::string& thread,
                              const std::string& draft, const std::string& sent, const Clock& clock) {
    const std::string draftText = utf8::trimmed(draft);
    const std::string sentText = utf8::trimmed(sent);
    if (draftText.empty() || sentText.empty()) return;
    const bool edited = draftText != sentText;
    if (edited)
        Corrections::record(db, Corrections::Subject::draft, person, draftText, sentText, "", thread,
                            Corrections::Verdict::wrong, Actor::me(), clock);
    const double now = clock.now();
    const std::string id = "dc_" + stableHash36(thread + "|" + draftText + "|" + correctionSeconds(now));
    db.apply("draft_corrections", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kDraftCorrectionInsertSql,
                              {id, person, thread, draftText, sentText, std::int64_t{edited ? 1 : 0}, now});
    });
}

}  // namespace tavik
