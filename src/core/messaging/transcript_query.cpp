#include "core/messaging/transcript_query.h"

#include "core/messaging/inbox_icon_catalog.h"
#include "core/platform/time_format.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/util/clock.h"

#include <curl/curl.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>

namespace tavik {
namespace {

std::mutex& hooksLock() {
    static std::mutex lock;
    return lock;
}

LeadSource& leadSourceSlot() {
    static LeadSource slot;
    return slot;
}

TranscriptLinks& linksSlot() {
    static TranscriptLinks slot;
    return slot;
}

const TranscriptTint kSystemTint{{104, 106, 112}, {160, 160, 166}};

std::string columnText(sqlite3_stmt* st, int col) {
    const auto* text = sqlite3_column_text(st, col);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
}

std::optional<std::string> columnOptText(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::nullopt;
    return columnText(st, col);
}

std::optional<double> columnOptDouble(sqlite3_stmt* st, int col) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(st, col);
}

void bindText(sqlite3_stmt* st, int index, const std::string& text) {
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

TranscriptMessage::Kind bubbleKind(const std::string& kind) {
    using K = TranscriptMessage::Kind;
    if (kind == "voice") return K::voice;
    if (kind == "share") return K::share;
    if (kind == "image" || kind == "video") return K::media;
    if (kind == "story_reply" || kind == "comment") return K::storyReply;
    if (kind == "button") return K::button;
    return K::text;
}

// Whole seconds of a stored length in milliseconds as "m:ss"; missing and
// negative lengths are 0:00.
std::string durationText(sqlite3_stmt* st, int col) {
    std::int64_t ms = sqlite3_column_type(st, col) == SQLITE_NULL ? 0 : sqlite3_column_int64(st, col);
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    char out[48];
    std::snprintf(out, sizeof out, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return out;
}

std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The last path component of a parsed address, as a file-style name: trailing
// slashes do not count, and a bare root is "/".
std::string lastPathComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty() || p == "/") return "/";
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::optional<std::string> parsedPath(const std::string& piece) {
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<std::string> out;
    if (curl_url_set(url, CURLUPART_URL, piece.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* path = nullptr;
        if (curl_url_get(url, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK && path) out = std::string(path);
        curl_free(path);
    }
    curl_url_cleanup(url);
    return out;
}

// The slug of the first piece of the text (split at spaces and line feeds)
// that parses as an address and is one of the workspace's short links.
std::string slugIn(std::string_view text, const std::function<bool(const std::string&)>& isOurs) {
    if (!isOurs) return {};
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of(" \n", i);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(i, end - i);
        i = end + 1;
        if (piece.find('.') == std::string_view::npos) continue;
        const std::string url(piece);
        const auto path = parsedPath(url);
        if (!path || !isOurs(url)) continue;
        std::string slug = lastPathComponent(*path);
        if (!slug.empty() && slug != "/") return slug;
    }
    return {};
}

std::string transcriptUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

const char* const kMessagesSql =
    "SELECT * FROM (\n"
    "SELECT id, direction, kind, body, media_path, duration_ms,\n"
    "reply_to_context, sent_at, delivered_at, read_at,\n"
    "send_state, send_error, IFNULL(media_shape,''),\n"
    "IFNULL(media_link,''), IFNULL(media_title,''),\n"
    "IFNULL(reaction,''), IFNULL(edited_at,0)\n"
    "FROM messages\n"
    "WHERE thread_id = ?\n"
    "ORDER BY sent_at DESC\n"
    "LIMIT ?)\n"
    "ORDER BY sent_at ASC";

const char* const kStagesSql =
    "SELECT id, title, detail, occurred_at\n"
    "FROM events\n"
    "WHERE person_id = ? AND kind = 'stage' AND occurred_at >= ?\n"
    "ORDER BY occurred_at ASC";

// A statement the connection keeps prepared across pages: reset when done,
// or finalized when it could not be kept.
struct KeptStatement {
    sqlite3_stmt* st = nullptr;
    bool kept = false;
    bool ok = false;
    KeptStatement(sqlite3* h, const char* sql) { ok = TavikDB::prepareKept(h, sql, &st, &kept); }
    ~KeptStatement() {
        if (kept) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        } else {
            sqlite3_finalize(st);
        }
    }
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;
};

TranscriptItem messageItem(sqlite3_stmt* st, const TranscriptTimes& times,
                           const std::function<bool(const std::string&)>& isOurs) {
    TranscriptMessage m;
    m.id = columnText(st, 0);
    m.outbound = columnText(st, 1) == "out";
    const std::string kind = columnText(st, 2);
    m.kind = bubbleKind(kind);
    const std::string body = columnText(st, 3);
    m.mediaPath = columnText(st, 4);
    if (kind == "voice") {
        m.text = body;
        m.duration = durationText(st, 5);
    } else {
        m.text = !body.empty() ? body : m.mediaPath;
    }
    m.replyContext = columnOptText(st, 6);
    if (m.replyContext && m.replyContext->empty()) m.replyContext.reset();
    const double at = sqlite3_column_double(st, 7);
    m.deliveredAt = columnOptDouble(st, 8);
    m.readAt = columnOptDouble(st, 9);
    m.sendState = columnOptText(st, 10);
    m.sendError = columnOptText(st, 11);
    m.shape = columnText(st, 12);
    m.mediaLink = columnText(st, 13);
    m.mediaTitle = columnText(st, 14);
    m.reaction = columnText(st, 15);
    m.edited = sqlite3_column_double(st, 16) > 0;
    m.linkSlug = slugIn(body, isOurs);
    m.stamp = times.clock(at);
    TranscriptItem item;
    item.id = "msg_" + m.id;
    item.at = at;
    item.body = std::move(m);
    return item;
}

TranscriptItem systemItem(sqlite3_stmt* st, const TranscriptTimes& times) {
    const std::string id = columnText(st, 0);
    const std::string body = columnText(st, 3);
    const double at = sqlite3_column_double(st, 7);
    TranscriptItem::System line;
    line.text = body.empty() ? "System event" : body;
    line.stamp = times.clock(at);
    line.glyph = InboxIconCatalog::sourceAsset("automation").value_or("arrow.triangle.branch");
    line.tint = kSystemTint;
    return TranscriptItem{"sys_" + id, at, std::move(line)};
}

std::vector<TranscriptItem> withDaySeparators(std::vector<TranscriptItem> items, const TranscriptTimes& times) {
    std::vector<TranscriptItem> out;
    out.reserve(items.size() + 8);
    double dayFrom = 1, dayTo = 0;  // the day of the previous line, as [from, to)
    bool first = true;
    for (auto& item : items) {
        if (first || !(item.at >= dayFrom && item.at < dayTo)) {
            const double start = times.dayStart(item.at);
            const double previous = dayFrom;
            dayFrom = start;
            dayTo = times.nextDayStart(item.at);
            if (first || start != previous) {
                char id[64];
                std::snprintf(id, sizeof id, "day_%.1f", start);
                out.push_back(TranscriptItem{id, item.at, TranscriptItem::Day{times.dayLabel(item.at)}});
            }
            first = false;
        }
        out.push_back(std::move(item));
    }
    return out;
}

void markRunEnds(std::vector<TranscriptItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* m = std::get_if<TranscriptMessage>(&items[i].body);
        if (!m || m->outbound) continue;
        const TranscriptMessage* next = i + 1 < items.size() ? items[i + 1].message() : nullptr;
        m->endsRun = !next || next->outbound;
    }
}

}  // namespace

// ---- Hooks

void LeadSource::install(LeadSource source) {
    std::lock_guard lock(hooksLock());
    leadSourceSlot() = std::move(source);
}

LeadSource LeadSource::installed() {
    std::lock_guard lock(hooksLock());
    return leadSourceSlot();
}

void TranscriptLinks::install(TranscriptLinks links) {
    std::lock_guard lock(hooksLock());
    linksSlot() = std::move(links);
}

TranscriptLinks TranscriptLinks::installed() {
    std::lock_guard lock(hooksLock());
    return linksSlot();
}

// ---- Times

struct TranscriptTimes::Impl {
    const Clock& clock;
    TimeFormat days;
    std::mutex lock;
    std::unique_ptr<icu::SimpleDateFormat> clockFmt;
    std::unique_ptr<icu::SimpleDateFormat> dayFmt;
    // Clock texts by minute since 1970: a page formats thousands of them.
    std::unordered_map<std::int64_t, std::string> clockTexts;

    Impl(const std::string& zone, const std::string& locale, const Clock& c) : clock(c), days(zone, locale, c) {
        const icu::Locale loc = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
        UErrorCode status = U_ZERO_ERROR;
        clockFmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("h:mm a"), loc, status);
        status = U_ZERO_ERROR;
        dayFmt = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("EEEE, d MMMM"), loc, status);
        if (!zone.empty()) {
            const auto id = icu::UnicodeString::fromUTF8(zone);
            clockFmt->adoptTimeZone(icu::TimeZone::createTimeZone(id));
            dayFmt->adoptTimeZone(icu::TimeZone::createTimeZone(id));
        }
    }
};

TranscriptTimes::TranscriptTimes(const std::string& zone, const std::string& locale, const Clock& clock)
    : impl_(std::make_unique<Impl>(zone, locale, clock)) {}

TranscriptTimes::~TranscriptTimes() = default;

TranscriptTimes& TranscriptTimes::shared() {
    static TranscriptTimes times("", "", Clock::system());
    return times;
}

double TranscriptTimes::now() const { return impl_->clock.now(); }

std::string TranscriptTimes::clock(double at) const {
    if (!std::isfinite(at)) return {};
    const auto minute = static_cast<std::int64_t>(std::floor(at / 60.0));
    std::lock_guard lock(impl_->lock);
    auto kept = impl_->clockTexts.find(minute);
    if (kept != impl_->clockTexts.end()) return kept->second;
    icu::UnicodeString text;
    impl_->clockFmt->format(static_cast<UDate>(minute) * 60'000.0, text);
    if (impl_->clockTexts.size() >= 8192) impl_->clockTexts.clear();
    return impl_->clockTexts.emplace(minute, transcriptUtf8(text)).first->second;
}

double TranscriptTimes::dayStart(double at) const { return impl_->days.dayStart(at); }

double TranscriptTimes::nextDayStart(double at) const {
    return impl_->days.nextDayStart(at).value_or(std::numeric_limits<double>::infinity());
}

std::string TranscriptTimes::dayLabel(double at) const {
    const double day = dayStart(at);
    const double today = dayStart(now());
    if (day == today) return "Today";
    if (day == dayStart(today - 1)) return "Yesterday";
    icu::UnicodeString text;
    {
        std::lock_guard lock(impl_->lock);
        impl_->dayFmt->format(day * 1000.0, text);
    }
    return transcriptUtf8(text.toUpper(impl_->dayFmt->getSmpFmtLocale()));
}

// ---- Query

TranscriptQuery::Page TranscriptQuery::load(TavikDB& db, const std::string& personId, const std::string& threadId,
                                            int window, const TranscriptTimes& times) {
    std::map<std::string, std::string> labels;
    for (const auto& stage : TavikSchema::stages()) labels[stage.key] = stage.label;

    std::string source, sourceDetail;
    double firstSeen = 0;
    std::vector<TranscriptItem> lines;
    int older = 0;

    const TranscriptLinks links = TranscriptLinks::installed();
    db.read([&](sqlite3* h) {
        // Lead source; fails silently and leaves the source empty.
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h,
                               "SELECT IFNULL(source,''), IFNULL(source_detail,''), IFNULL(first_seen_at,0) "
                               "FROM people WHERE id = ?",
                               -1, &st, nullptr) == SQLITE_OK) {
            bindText(st, 1, personId);
            if (sqlite3_step(st) == SQLITE_ROW) {
                source = columnText(st, 0);
                sourceDetail = columnText(st, 1);
                firstSeen = sqlite3_column_double(st, 2);
            }
        }
        sqlite3_finalize(st);

        // The newest `window` messages, oldest first.
        std::size_t read = 0;
        double oldestLoaded = 0;
        {
            KeptStatement q(h, kMessagesSql);
            if (q.ok) {
                bindText(q.st, 1, threadId);
                sqlite3_bind_int(q.st, 2, window == INT_MAX ? -1 : window);
                lines.reserve(static_cast<std::size_t>(std::clamp(window, 0, 4096)) + 16);
                while (sqlite3_step(q.st) == SQLITE_ROW) {
                    if (read == 0) oldestLoaded = sqlite3_column_double(q.st, 7);
                    ++read;
                    lines.push_back(columnText(q.st, 2) == "system" ? systemItem(q.st, times)
                                                                    : messageItem(q.st, times, links.isOurs));
                }
            }
        }

        if (window != INT_MAX && window > 0 && read == static_cast<std::size_t>(window)) {
            KeptStatement q(h, "SELECT COUNT(*) FROM messages WHERE thread_id = ?");
            if (q.ok) {
                bindText(q.st, 1, threadId);
                if (sqlite3_step(q.st) == SQLITE_ROW)
                    older = static_cast<int>(std::max<std::int64_t>(sqlite3_column_int64(q.st, 0) - window, 0));
            }
        }

        // Stage changes from the oldest loaded message on (all of them when
        // the window reaches the first message).
        KeptStatement q(h, kStagesSql);
        if (q.ok) {
            bindText(q.st, 1, personId);
            sqlite3_bind_double(q.st, 2, older >= 1 ? oldestLoaded : std::numeric_limits<double>::lowest());
            while (sqlite3_step(q.st) == SQLITE_ROW) {
                const std::string key = TavikSchema::stageKey(columnText(q.st, 1));
                const auto label = labels.find(key);
                const double at = sqlite3_column_double(q.st, 3);
                const StageTone tone = StageStyle::tone(key);
                TranscriptItem::System line{
                    "Moved to " + (label != labels.end() ? label->second : key), times.clock(at),
                    InboxIconCatalog::stageAsset(key),
                    TranscriptTint{StageToneColors::color(tone, true), StageToneColors::color(tone, false)}};
                lines.push_back(TranscriptItem{"evt_" + columnText(q.st, 0), at, std::move(line)});
            }
        }
    });

    // The earliest line so far (the first one wins a tie).
    const TranscriptItem* earliest = nullptr;
    for (const auto& line : lines)
        if (!earliest || line.at < earliest->at) earliest = &line;

    // A direct-message lead whose conversation the workspace opened.
    std::string detail = sourceDetail;
    const std::string lowSource = lower(source);
    if ((detail.empty() || detail == "instagram_dm") &&
        (lowSource.rfind('d', 0) == 0 || lowSource.find("dm") != std::string::npos) && earliest &&
        earliest->message() && earliest->message()->outbound) {
        detail = "outbound";
    }

    if (older == 0) {
        const LeadSource hook = LeadSource::installed();
        if (hook.line) {
            if (auto line = hook.line(source, detail)) {
                const double at = (earliest ? earliest->at : times.now()) - 1;
                std::string stamp = hook.stamp ? hook.stamp(firstSeen, at) : std::string();
                lines.push_back(TranscriptItem{"origin_" + personId, at,
                                               TranscriptItem::System{std::move(line->text), std::move(stamp),
                                                                      std::move(line->glyph), line->tint}});
            }
        }
    }

    // Tracked-link cards, one lookup per distinct slug.
    std::vector<std::string> slugs;
    {
        std::set<std::string> seen;
        for (const auto& line : lines)
            if (const auto* m = line.message(); m && !m->linkSlug.empty() && seen.insert(m->linkSlug).second)
                slugs.push_back(m->linkSlug);
    }
    if (!slugs.empty()) {
        if (links.cards) {
            std::map<std::string, TranscriptLinks::Card> cards;
            for (auto& [slug, card] : links.cards(db, slugs)) cards.emplace(slug, std::move(card));
            for (auto& line : lines) {
                auto* m = std::get_if<TranscriptMessage>(&line.body);
                if (!m || m->linkSlug.empty()) continue;
                const auto card = cards.find(m->linkSlug);
                if (card == cards.end()) continue;
                m->linkCard = card->second.spec;
                m->linkCardPath = card->second.imagePath;
                m->linkURL = card->second.url;
            }
        }
    }

    std::stable_sort(lines.begin(), lines.end(),
                     [](const TranscriptItem& a, const TranscriptItem& b) { return a.at < b.at; });
    lines = withDaySeparators(resolveReplies(std::move(lines)), times);
    markRunEnds(lines);
    return Page{std::move(lines), older};
}

std::vector<TranscriptItem> TranscriptQuery::resolveReplies(std::vector<TranscriptItem> items) {
    std::unordered_map<std::string, std::set<bool>> sides;
    for (auto& item : items) {
        auto* m = std::get_if<TranscriptMessage>(&item.body);
        if (!m) continue;
        if (m->replyContext && *m->replyContext != "your story") {
            const auto seen = sides.find(*m->replyContext);
            if (seen != sides.end() && seen->second.size() == 1) m->quotedOutbound = *seen->second.begin();
        }
        if (!m->text.empty()) sides[m->text].insert(m->outbound);
    }
    return items;
}

const char* TranscriptQuery::messagesSql() { return kMessagesSql; }

bool TranscriptQuery::touches(sqlite3* db, const std::string& threadId, const std::vector<std::string>& messageKeys) {
    if (messageKeys.empty()) return false;
    const std::string whole = "thread/" + threadId;
    std::vector<std::string> ids;
    ids.reserve(messageKeys.size());
    for (const auto& key : messageKeys) {
        if (key == whole ||
            (key.size() > whole.size() && key.compare(0, whole.size(), whole) == 0 && key[whole.size()] == '/'))
            return true;
        if (key.rfind("thread/", 0) != 0) ids.push_back(key);
    }
    for (std::size_t from = 0; from < ids.size(); from += kTouchChunk) {
        const std::size_t n = std::min(kTouchChunk, ids.size() - from);
        // The unary plus keeps the planner on the primary key: the thread's
        // index would walk every message of the thread once per chunk.
        std::string sql = "SELECT 1 FROM messages WHERE +thread_id = ? AND id IN (";
        sql.reserve(sql.size() + n * 2 + 12);
        for (std::size_t i = 0; i < n; ++i) sql += i ? ",?" : "?";
        sql += ") LIMIT 1";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return true;
        }
        bindText(st, 1, threadId);
        for (std::size_t i = 0; i < n; ++i) bindText(st, static_cast<int>(i + 2), ids[from + i]);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return true;
    }
    return false;
}

bool TranscriptQuery::touches(TavikDB& db, const std::string& threadId, const std::vector<std::string>& messageKeys) {
    bool hit = false;
    db.read([&](sqlite3* h) { hit = touches(h, threadId, messageKeys); });
    return hit;
}

std::string TranscriptQuery::trackedSlug(const std::string& text) {
    return slugIn(text, TranscriptLinks::installed().isOurs);
}

// ---- Message texts

std::string TranscriptMessage::replyLabel() const {
    if (replyContext && *replyContext == "your story")
        return outbound ? "You replied to their story" : "Replied to your story";
    if (!quotedOutbound) return outbound ? "You replied" : "Replied to a message";
    if (!*quotedOutbound) return outbound ? "You replied" : "Replied to themself";
    return outbound ? "You replied to yourself" : "Replied to you";
}

std::string TranscriptMessage::replyWords() const {
    std::string out;
    const std::string& context = replyContext ? *replyContext : std::string();
    std::size_t i = 0;
    while (i <= context.size() && !context.empty()) {
        const std::size_t end = context.find('\n', i);
        const std::string line = context.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (!line.empty() && line.rfind("[button: ", 0) != 0 && line.rfind("[reply: ", 0) != 0) {
            if (!out.empty()) out += '\n';
            out += line;
        }
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return out;
}

}  // namespace tavik
