#include "core/messaging/timeline_links.h"

#include "core/messaging/timeline_query.h"
#include "core/platform/graphemes.h"
#include "core/platform/time_format.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"

#include <curl/curl.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tavik {
namespace {

constexpr const char* kTimelineSendsSql =
    "SELECT s.id, IFNULL(l.label,''), IFNULL(l.placement,''),\n"
    "IFNULL(l.target_url,''), m.sent_at, s.link_id, IFNULL(s.sent_by,''),\n"
    "IFNULL(l.og_image_path,''),\n"
    "IFNULL(a.name,'')\n"
    "FROM link_sends s LEFT JOIN links l ON l.id = s.link_id\n"
    "JOIN messages m ON m.id = s.message_id\n"
    "JOIN threads th ON th.id = m.thread_id AND th.person_id = s.person_id\n"
    "LEFT JOIN automations a ON a.id = m.automation_id\n"
    "WHERE s.person_id = ? AND m.direction = 'out' AND m.sent_at > 0\n"
    "AND IFNULL(m.send_state,'sent') = 'sent' AND m.hidden_at IS NULL";

constexpr const char* kTimelineClicksSql =
    "SELECT c.id, IFNULL(l.label,''), c.at, IFNULL(c.link_id,''),\n"
    "CASE WHEN m.direction = 'out' AND IFNULL(m.send_state,'sent') = 'sent'\n"
    "AND m.hidden_at IS NULL AND th.person_id = c.person_id\n"
    "THEN IFNULL(m.sent_at, 0) ELSE 0 END, IFNULL(a.name,''),\n"
    "IFNULL(l.target_url,''), IFNULL(l.placement,''),\n"
    "IFNULL(l.og_image_path,'')\n"
    "FROM link_clicks c LEFT JOIN links l ON l.id = c.link_id\n"
    "LEFT JOIN link_sends s ON s.id = c.link_send_id\n"
    "LEFT JOIN messages m ON m.id = s.message_id\n"
    "LEFT JOIN threads th ON th.id = m.thread_id\n"
    "LEFT JOIN automations a ON a.id = m.automation_id\n"
    "WHERE c.person_id = ?";

constexpr const char* kTimelineVideoSql = "SELECT title, IFNULL(thumb_path,'') FROM yt_videos WHERE id = ?";

// One link row, sent or clicked.
struct TimelineLinkRow {
    std::string id;
    std::string label;
    std::string placement;
    std::string target;
    std::string linkId;
    std::string by;  // sends only
    std::string automation;
    std::string art;
    double at = 0;
    double sentAt = 0;  // clicks only
};

struct TimelineVideo {
    std::string title;
    std::string thumb;
};

// A parsed address; empty when it does not parse. No default scheme: an
// address without one has no host.
struct TimelineUrl {
    CURLU* handle = curl_url();
    bool ok = false;
    explicit TimelineUrl(const std::string& text) {
        ok = handle && curl_url_set(handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    }
    ~TimelineUrl() { curl_url_cleanup(handle); }
    TimelineUrl(const TimelineUrl&) = delete;
    TimelineUrl& operator=(const TimelineUrl&) = delete;

    std::string part(CURLUPart which, unsigned flags = 0) const {
        if (!ok) return {};
        char* out = nullptr;
        if (curl_url_get(handle, which, &out, flags) != CURLUE_OK || !out) return {};
        std::string text(out);
        curl_free(out);
        return text;
    }
};

std::string timelineUnescape(const std::string& text) {
    int length = 0;
    char* out = curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &length);
    if (!out) return text;
    std::string decoded(out, static_cast<std::size_t>(length));
    curl_free(out);
    return decoded;
}


std::optional<std::string> timelineVideoId(const std::string& candidate) {
    if (graphemeCount(candidate) >= 8) return candidate;
    return std::nullopt;
}

std::map<std::string, TimelineVideo> timelineVideos(TavikDB& db, const std::set<std::string>& ids) {
    std::map<std::string, TimelineVideo> videos;
    if (ids.empty()) return videos;
    db.read([&](sqlite3* h) {
        // Prepared directly: a store without the table simply shows no titles.
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(h, kTimelineVideoSql, -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return;
        }
        for (const auto& id : ids) {
            sqlite3_reset(raw);
            sqlite3_bind_text(raw, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(raw) == SQLITE_ROW) {
                auto text = [raw](int column) {
                    const auto* p = sqlite3_column_text(raw, column);
                    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
                };
                videos[id] = {text(0), text(1)};
            }
        }
        sqlite3_finalize(raw);
    });
    return videos;
}

std::vector<TimelineLinkRow> timelineLinkRows(TavikDB& db, const char* sql, const std::string& person, bool sends) {
    std::vector<TimelineLinkRow> rows;
    db.read([&](sqlite3* h) {
        auto st = Statement::kept(h, sql);
        if (!st) return;
        st.bind(1, person);
        while (st.step() == SQLITE_ROW) {
            TimelineLinkRow r;
            r.id = st.text(0);
            r.label = st.text(1);
            if (sends) {
                r.placement = st.text(2);
                r.target = st.text(3);
                r.at = st.real(4);
                r.linkId = st.text(5);
                r.by = st.text(6);
                r.art = st.text(7);
                r.automation = st.text(8);
            } else {
                r.at = st.real(2);
                r.linkId = st.text(3);
                r.sentAt = st.real(4);
                r.automation = st.text(5);
                r.target = st.text(6);
                r.placement = st.text(7);
                r.art = st.text(8);
            }
            rows.push_back(std::move(r));
        }
    });
    return rows;
}

// The link and video rules that sends and clicks share.
void timelineLinkLines(TavikDB& db, const std::vector<TimelineLinkRow>& rows, bool sends, const TimeFormat& format,
                       std::deque<TimelineEvent>& out) {
    // Many rows share a few links: each address is parsed once.
    struct Parsed {
        std::optional<std::string> videoId;
        std::string host;
    };
    std::map<std::string, Parsed> parsed;
    std::set<std::string> ids;
    std::vector<const Parsed*> addresses;
    for (const auto& r : rows) {
        auto [it, fresh] = parsed.try_emplace(r.target);
        if (fresh) {
            it->second.videoId = TimelineQuery::youTubeID(r.target);
            if (!it->second.videoId) it->second.host = TimelineQuery::host(r.target);
        }
        addresses.push_back(&it->second);
        if (it->second.videoId) ids.insert(*it->second.videoId);
    }
    const auto videos = timelineVideos(db, ids);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const auto& videoId = addresses[i]->videoId;
        const bool video = videoId.has_value() || r.placement == "youtube";
        const TimelineVideo* known = nullptr;
        if (videoId) {
            auto it = videos.find(*videoId);
            if (it != videos.end()) known = &it->second;
        }
        TimelineEvent e = sends ? TimelineLinks::made("lsend_" + r.id, video ? "video_sent" : "link_sent",
                                                      video ? "Video sent" : "Link sent", r.at, format)
                                : TimelineLinks::made("lclick_" + r.id, "link_click", "Link clicked", r.at, format);
        const std::string detail = known ? known->title : r.label;
        if (!detail.empty()) e.detail = detail;
        if (sends && !r.by.empty()) {
            e.actorId = r.by;
            e.actorKind = "human";
        }
        e.refTable = "links";
        e.refId = r.linkId;
        e.thumbPath = video ? (known ? known->thumb : std::string()) : r.art;
        e.linkHost = video ? std::string() : addresses[i]->host;
        e.target = r.target;
        e.automation = r.automation;
        if (!sends && r.sentAt > 0 && r.at > r.sentAt) e.sinceCause = r.at - r.sentAt;
        out.push_back(std::move(e));
    }
}

}  // namespace

TimelineEvent TimelineLinks::made(std::string id, std::string kind, std::string title, double at,
                                  const TimeFormat& format) {
    TimelineEvent e;
    e.id = std::move(id);
    e.kind = std::move(kind);
    e.title = std::move(title);
    e.occurredAt = at;
    auto texts = format.line(at);
    e.stamp = std::move(texts.clock);
    e.dayKey = texts.dayStart;
    e.dayLabel = std::move(texts.day);
    return e;
}

void TimelineLinks::load(TavikDB& db, const std::string& person, const TimeFormat& format,
                         std::deque<TimelineEvent>& out) {
    timelineLinkLines(db, timelineLinkRows(db, kTimelineSendsSql, person, true), true, format, out);
    timelineLinkLines(db, timelineLinkRows(db, kTimelineClicksSql, person, false), false, format, out);
}

std::optional<std::string> TimelineQuery::youTubeID(const std::string& address) {
    TimelineUrl url(address);
    const std::string host = url.part(CURLUPART_HOST);
    if (host.empty() || host.find("youtu") == std::string::npos) return std::nullopt;
    if (host.find("youtu.be") != std::string::npos) {
        std::string path = url.part(CURLUPART_PATH, CURLU_URLDECODE);
        const auto first = path.find_first_not_of('/');
        if (first == std::string::npos) return std::nullopt;
        path = path.substr(first, path.find_last_not_of('/') - first + 1);
        return timelineVideoId(path);
    }
    const std::string query = url.part(CURLUPART_QUERY);
    std::size_t from = 0;
    while (!query.empty() && from <= query.size()) {
        std::size_t amp = query.find('&', from);
        if (amp == std::string::npos) amp = query.size();
        const std::string item = query.substr(from, amp - from);
        const auto eq = item.find('=');
        if (timelineUnescape(item.substr(0, eq)) == "v") {
            if (eq == std::string::npos) break;
            if (auto id = timelineVideoId(timelineUnescape(item.substr(eq + 1)))) return id;
            break;
        }
        from = amp + 1;
    }
    const std::string path = url.part(CURLUPART_PATH, CURLU_URLDECODE);
    for (const std::string prefix : {"/shorts/", "/embed/", "/live/"}) {
        if (path.rfind(prefix, 0) != 0) continue;
        const std::string rest = path.substr(prefix.size());
        std::size_t start = 0;
        while (start < rest.size()) {
            std::size_t slash = rest.find('/', start);
            if (slash == std::string::npos) slash = rest.size();
            if (slash > start) return timelineVideoId(rest.substr(start, slash - start));
            start = slash + 1;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::string TimelineQuery::host(const std::string& address) {
    TimelineUrl url(address);
    std::string host = url.part(CURLUPART_HOST);
    if (host.rfind("www.", 0) == 0) host.erase(0, 4);
    return host;
}

}  // namespace tavik
