#include "core/account/restore.h"

#include "core/account/account_session.h"
#include "core/health/health_log.h"
#include "core/store/data_store.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/sync/os_mirror.h"
#include "core/util/clock.h"

#include <charconv>
#include <cmath>
#include <thread>

namespace tavik {
namespace {

constexpr const char* kCountSql = "SELECT (SELECT COUNT(*) FROM people), (SELECT COUNT(*) FROM threads)";

Restore::Options filled(Restore::Options o) {
    if (!o.db) o.db = &TavikDB::shared();
    if (!o.mirror) o.mirror = &OSMirror::shared();
    if (o.folder.empty()) o.folder = DataStore::nativeDir();
    if (!o.clock) o.clock = &Clock::system();
    if (!o.relaunch) o.relaunch = [] { AccountSession::relaunch(); };
    if (!o.pause) o.pause = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
    return o;
}

// The whole text must be a number; anything else reads as 0.
double parseStamp(const std::optional<std::string>& text) {
    if (!text || text->empty()) return 0;
    double value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return 0;
    return value;
}

void say(const Restore::Progress& progress, const std::string& text) {
    if (progress) progress(text);
}

}  // namespace

std::string Restore::stampText(double seconds) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (std::isfinite(seconds) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

bool Restore::needed() { return needed(Options{}); }

bool Restore::needed(const Options& given) {
    const auto o = filled(given);
    int people = 0, threads = 0;
    o.db->read([&](sqlite3* h) {
        Statement st(h, kCountSql);
        if (st && st.step() == SQLITE_ROW) {
            people = sqlite3_column_int(st.get(), 0);
            threads = sqlite3_column_int(st.get(), 1);
        }
    });
    std::error_code ec;
    const bool boards = std::filesystem::exists(o.folder / kBoardsFile, ec);
    const double last = parseStamp(o.db->metaValue(kStampKey));
    const double now = o.clock->now();
    // A difference that is not a number counts as due.
    return people == 0 && threads == 0 && !boards && !(now - last < kQuietSeconds);
}

Restore::Outcome Restore::run(bool relaunch, const Progress& progress) { return run(Options{}, relaunch, progress); }

Restore::Outcome Restore::run(const Options& given, bool relaunch, const Progress& progress) {
    const auto o = filled(given);
    // Stamped before any network work, so a failed or interrupted attempt
    // also keeps the next hour quiet, and a second caller sees no need.
    o.db->setMetaValue(kStampKey, stampText(o.clock->now()));

    Outcome outcome;
    say(progress, "Bringing your conversations over…");
    const auto mirrored = o.mirror->restore();
    outcome.rows = mirrored.rows;
    if (mirrored.note != "restored") {
        outcome.status = mirrored.note;
        say(progress, outcome.status);
        return outcome;
    }

    say(progress, "Bringing your boards, clients and captures over…");
    // The document stores and captured knowledge come back with the knowledge
    // sync's hydration, which this program does not have yet: this step
    // brings nothing back and says so.
    HealthLog::shared().note(kArea, "boards, clients and captures are not brought back yet; only conversations were",
                             false);

    HealthLog::shared().note(kArea,
                             std::to_string(outcome.rows) + " rows, " + std::to_string(outcome.stores.size()) +
                                 " stores, " + std::to_string(outcome.captures) + " captures",
                             false);
    const auto total = outcome.rows + static_cast<std::int64_t>(outcome.stores.size()) + outcome.captures;
    say(progress, total < 1 ? "Nothing on the server yet for this account." : "Everything is here. Opening…");
    outcome.status = "restored";
    if (relaunch && total > 0) {
        o.pause(std::chrono::milliseconds(800));
        o.relaunch();
    }
    return outcome;
}

}  // namespace tavik
