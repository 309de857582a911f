#include "core/messaging/ig_pull.h"

#include "core/account/ai_sync.h"
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/tavik_sync.h"
#include "core/health/health_log.h"
#include "core/messaging/ig_share.h"
#include "core/messaging/instagram_link.h"
#include "core/net/http_client.h"
#include "core/platform/system_log.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/sync/os_mirror.h"
#include "core/team/actor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <memory>

namespace tavik {
namespace {

using nlohmann::json;

// Seconds the loop rests: after a failed pull, after a quick empty answer.
constexpr double kIgRestAfterFailure = 5;
constexpr double kIgRestAfterQuietAnswer = 3;
// While connected the status is read again at most this often; while not,
// every pass reads it and then rests.
constexpr double kIgStatusEvery = 900;
constexpr double kIgRestWhileDisconnected = 30;
// The status read has a time-out of its own; this only bounds a main thread
// that never answers.
constexpr auto kIgStatusWaitAtMost = std::chrono::seconds(40);
constexpr double kIgQuickAnswer = 2;
// Companion ticks: often while the workspace is busy, rarely while it rests.
constexpr double kIgBusyTickEvery = 30;
constexpr double kIgQuietTickEvery = 180;
constexpr double kIgBusyFor = 600;
constexpr double kIgMirrorOwnPullEvery = 120;

constexpr const char* kIgInsertEvent =
    "INSERT OR IGNORE INTO ig_events (id, ig_id, field, external_id, sender_id, outbound, occurred_at, received_at, "
    "payload, spam) VALUES (?,?,?,?,?,?,?,?,?,?)";
// The stored cursor keeps the larger of the two, compared as integers.
constexpr const char* kIgUpsertCursor =
    "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = CASE WHEN "
    "CAST(excluded.value AS INTEGER) > CAST(meta.value AS INTEGER) THEN excluded.value ELSE meta.value END";

void sayOnce(std::atomic<bool>& said, const char* line) {
    if (!said.exchange(true)) systemLog(line);
}

std::string igText(const json& o, const char* key, std::string fallback = "") {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

DemoSeed::B igNumber(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::monostate{};
    return it->get<double>();
}

// The event's id when it is a positive number inside the 64-bit range.
std::optional<std::int64_t> igEventId(const json& event) {
    auto it = event.find("id");
    if (it == event.end()) return std::nullopt;
    std::int64_t id = 0;
    if (it->is_number_integer() && it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        id = static_cast<std::int64_t>(u);
    } else if (it->is_number_integer()) {
        id = it->get<std::int64_t>();
    } else if (it->is_number_float()) {
        const double d = std::trunc(it->get<double>());
        if (!std::isfinite(d) || d >= 9223372036854775807.0 || d < -9223372036854775807.0) return std::nullopt;
        id = static_cast<std::int64_t>(d);
    } else {
        return std::nullopt;
    }
    if (id <= 0) return std::nullopt;
    return id;
}

// Stores one event; false when the statement failed. `inserted` is what it added.
bool igStoreRow(sqlite3* h, std::int64_t id, const json& event, double now, int& inserted) {
    std::string payload = "{}";
    if (auto it = event.find("payload"); it != event.end()) {
        try {
            payload = it->dump();
        } catch (const json::exception&) {
            payload = "{}";
        }
    }
    const auto sender = event.find("senderId");
    const auto outbound = event.find("outbound");
    const auto spam = igText(event, "spam");
    DemoSeed::B received = igNumber(event, "receivedAt");
    if (std::holds_alternative<std::monostate>(received)) received = now;
    const std::vector<DemoSeed::B> values{
        id,
        igText(event, "igId"),
        igText(event, "field", "unknown"),
        igText(event, "externalId"),
        sender != event.end() && sender->is_string() ? DemoSeed::B(sender->get<std::string>()) : std::monostate{},
        std::int64_t(outbound != event.end() && outbound->is_boolean() && outbound->get<bool>() ? 1 : 0),
        igNumber(event, "occurredAt"),
        received,
        payload,
        spam.empty() ? DemoSeed::B(std::monostate{}) : DemoSeed::B(spam),
    };
    if (!DemoSeed::exec(h, kIgInsertEvent, values)) return false;
    inserted = sqlite3_changes(h);
    return true;
}

std::string igPullUrl(std::int64_t since, int wait, std::optional<std::int64_t> os, const std::string& device) {
    std::string url = GatewayAddress::join(GatewayAddress::instagram(), "/ig/pull") +
                      "?since=" + std::to_string(since) + "&limit=" + std::to_string(IGPull::kPageSize) +
                      "&wait=" + std::to_string(wait);
    // The device tag is base-36 text, safe in a query as it stands.
    if (os) url += "&os=" + std::to_string(*os) + "&dev=" + device;
    return url;
}

}  // namespace

IGPull& IGPull::shared() {
    static IGPull pull([] {
        Options o;
        o.mirror = &OSMirror::shared();
        // Voice messages without their audio are fetched or measured on the
        // media queue while the launch goes on.
        o.voiceRepair = [](std::vector<VoiceRepair> found) { IGShare::shared().repairVoice(std::move(found)); };
        // The link's last status says whether to pull; the loop asks it to
        // read the status again on the main thread and waits for the answer.
        o.connected = [] { return InstagramLink::shared().connectedNow(); };
        o.refreshStatus = [](std::stop_token stop) {
            auto answer = std::make_shared<std::promise<bool>>();
            std::future<bool> connected = answer->get_future();
            MainThread::post([answer] {
                InstagramLink::shared().refresh([answer](const IGConnection& c) { answer->set_value(c.connected); });
            });
            const auto giveUp = std::chrono::steady_clock::now() + kIgStatusWaitAtMost;
            while (connected.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                if (stop.stop_requested() || std::chrono::steady_clock::now() > giveUp) return false;
            }
            return connected.get();
        };
        return o;
    }());
    return pull;
}

IGPull::IGPull(Options options)
    : options_(std::move(options)),
      db_(options_.db ? *options_.db : TavikDB::shared()),
      clock_(options_.clock ? *options_.clock : Clock::system()),
      readers_(options_.readers                                ? *options_.readers
               : &db_ == &TavikDB::shared() && !options_.clock ? IGReaders::standard()
                                                               : IGReaders::over(db_, clock_)),
      tickQueue_("tavik.ig.tick", clock_),
      loopQueue_("tavik.ig.pull", clock_) {}

IGPull::~IGPull() { stop(); }

void IGPull::setAutomationTick(std::function<void()> tick) {
    // The companion tick reads it on its own queue: changed there, between ticks.
    tickQueue_.sync([&] { options_.companions.automationTick = std::move(tick); });
}

void IGPull::start() {
    if (started_.exchange(true)) return;
    loopQueue_.async([this] { pass(); });
}

void IGPull::stop() {
    stopping_.request_stop();
    loopQueue_.stop();
    tickQueue_.stop();
}

void IGPull::schedulePass(double afterSeconds) {
    if (stopping_.stop_requested()) return;
    if (afterSeconds <= 0) {
        loopQueue_.async([this] { pass(); });
        return;
    }
    loopQueue_.asyncAfter(std::chrono::milliseconds(static_cast<std::int64_t>(afterSeconds * 1000)),
                          [this] { pass(); });
}

std::optional<std::int64_t> IGPull::mirrorCursor() {
    return options_.mirror ? options_.mirror->pullCursor() : std::nullopt;
}

void IGPull::pass() {
    if (stopping_.stop_requested()) return;
    const double began = clock_.now();
    bool connected = true;
    std::optional<double> statusAt;
    if (options_.connected) {
        connected = options_.connected();
        if (!connected || began - lastStatusAt_ > kIgStatusEvery) {
            statusAt = began;
            connected = options_.refreshStatus ? options_.refreshStatus(stopping_.get_token()) : options_.connected();
        }
    }
    const auto cursorBefore = cursor();
    const auto osBefore = mirrorCursor();
    // Without a connected account there is nothing to pull: the pass rests,
    // and the companion tick still runs.
    const auto result = connected ? pull(kLongestWait) : std::nullopt;
    double rest = 0;
    if (!connected) {
        rest = kIgRestWhileDisconnected;
    } else if (!result) {
        rest = kIgRestAfterFailure;
    } else if (*result > 0) {
        drain();
        TavikSync::noteActivity(clock_.now());
    } else if (clock_.now() - began < kIgQuickAnswer && cursor() == cursorBefore && mirrorCursor() == osBefore) {
        // A gateway that answers at once with nothing new must not make the loop spin.
        rest = kIgRestAfterQuietAnswer;
    }

    const double now = clock_.now();
    const double every = now - TavikSync::lastActivityAt() < kIgBusyFor ? kIgBusyTickEvery : kIgQuietTickEvery;
    if (now - lastTickAt_ >= every) {
        lastTickAt_ = now;
        const bool begin = tickRunning_.mutate([](bool& running) { return running ? false : (running = true); });
        if (begin) tickQueue_.async([this, now] { companionTick(now); });
    }
    // Counted once the next pass is on the clock, so whoever waits for this
    // pass and then moves the clock moves it past that pass's time.
    if (statusAt) lastStatusAt_ = *statusAt;
    schedulePass(rest);
    ++passes_;
}

void IGPull::companionTick(double decidedAt) {
    struct Done {
        IGPull* self;
        ~Done() {
            ++self->ticks_;
            self->tickRunning_.set(false);
        }
    } done{this};
    static std::atomic<bool> saidAutomation{false};
    static std::atomic<bool> saidPayments{false};
    const auto& c = options_.companions;
    drain();
    if (stopping_.stop_requested()) return;
    if (c.automationTick)
        c.automationTick();
    else
        sayOnce(saidAutomation, "tavik.native: the automation exchange is not built yet; the companion tick skips it");
    if (options_.mirror && !stopping_.stop_requested()) {
        options_.mirror->tick();
        // Judged at the moment the tick was decided, not when its queue got to it.
        if (decidedAt - lastOSNewerAt_.load() > kIgMirrorOwnPullEvery || !options_.mirror->pullCursor())
            options_.mirror->pullLive();
    }
    if (stopping_.stop_requested()) return;
    if (c.aiTick)
        c.aiTick(stopping_.get_token());
    else
        AISync::tick(stopping_.get_token());
    if (c.seesEverything ? c.seesEverything() : Actor::seesEverything()) {
        if (c.paymentsTick)
            c.paymentsTick();
        else
            sayOnce(saidPayments, "tavik.native: the payments tick is not built yet; the companion tick skips it");
    }
}

std::int64_t IGPull::cursor() {
    std::int64_t highest = 0;
    std::optional<std::string> stored;
    db_.read([&](sqlite3* h) {
        Statement st(h, "SELECT COALESCE(MAX(id), 0) FROM ig_events");
        if (st && st.step() == SQLITE_ROW) highest = st.int64(0);
        Statement meta(h, "SELECT value FROM meta WHERE key = ?");
        if (meta) {
            meta.bind(1, kCursorKey);
            if (meta.step() == SQLITE_ROW) stored = meta.optText(0);
        }
    });
    std::int64_t kept = 0;
    if (stored) {
        try {
            std::size_t used = 0;
            const long long v = std::stoll(*stored, &used);
            if (used == stored->size()) kept = v;
        } catch (const std::exception&) {
            kept = 0;  // unreadable counts as nothing fetched
        }
    }
    return std::max<std::int64_t>({highest, kept, 0});
}

std::optional<int> IGPull::pull(int wait) {
    const auto token = AccountCredential::currentToken();
    if (!token) return std::nullopt;
    const auto since = cursor();
    const int w = std::clamp(wait, 0, kLongestWait);
    const auto os = mirrorCursor();
    HttpRequest request;
    request.method = "GET";
    request.url = igPullUrl(since, w, os, options_.mirror ? options_.mirror->deviceTag() : std::string());
    if (!GatewayAddress::isValidUrl(request.url)) return std::nullopt;
    if (!GatewayAddress::isSafeForCredentials(request.url)) {
        HealthLog::shared().note(kHealthArea, "The Instagram gateway address is not https; no token was sent.", true);
        return std::nullopt;
    }
    request.headers = {{"Authorization", "Bearer " + *token}};
    const auto limit = std::chrono::seconds(w + 20);
    request.connectTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
    request.idleTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
    request.totalTimeout = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
    request.stop = stopping_.get_token();

    HttpResponse response;
    try {
        response = HttpClient::send(request);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The status is not consulted: the body alone decides.
    const json reply = json::parse(response.body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return std::nullopt;
    const auto events = reply.find("events");
    if (events == reply.end() || !events->is_array()) return std::nullopt;
    std::int64_t replyCursor = since;
    if (auto c = reply.find("cursor"); c != reply.end() && c->is_number_integer()) {
        if (c->is_number_unsigned() &&
            c->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        replyCursor = c->get<std::int64_t>();
    }
    if (replyCursor < since) {
        // A stale or reset log on the gateway: nothing of it is stored and the
        // cursor stays, but somebody has to hear about it.
        HealthLog::shared().note(kHealthArea,
                                 "The Instagram gateway answered from position " + std::to_string(replyCursor) +
                                     ", behind this Mac's " + std::to_string(since) + "; the reply was not stored.",
                                 true);
        cursorWarned_ = true;
        return std::nullopt;
    }
    if (stopping_.stop_requested()) return std::nullopt;
    // A reply fetched for another sign-in is never stored.
    if (AccountCredential::currentToken() != token) return std::nullopt;

    const double now = clock_.now();
    int count = 0;
    int skipped = 0;
    const bool stored = db_.writeLocal([&](sqlite3* h) {
        for (const auto& event : *events) {
            const auto id = event.is_object() ? igEventId(event) : std::nullopt;
            if (!id) {
                // One bad event must not hold back the rest of the log.
                ++skipped;
                continue;
            }
            int inserted = 0;
            if (!igStoreRow(h, *id, event, now, inserted)) return false;
            count += inserted;
        }
        return DemoSeed::exec(h, kIgUpsertCursor,
                              {std::string(kCursorKey), std::to_string(std::max(replyCursor, since))});
    });
    if (!stored) return std::nullopt;
    if (skipped > 0)
        HealthLog::shared().note(kHealthArea,
                                 "Skipped " + std::to_string(skipped) +
                                     " Instagram event(s) without a usable id; the rest of the reply was stored.",
                                 false);
    if (cursorWarned_) {
        cursorWarned_ = false;
        HealthLog::shared().clear(kHealthArea);
    }
    if (auto newer = reply.find("osNewer"); newer != reply.end() && newer->is_boolean()) {
        lastOSNewerAt_.store(clock_.now());
        if (newer->get<bool>() && options_.mirror) options_.mirror->pullLive();
    }
    return count;
}

}  // namespace tavik
