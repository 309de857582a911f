#include "core/health/notice_engine.h"

#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <set>

namespace tavik {
namespace {
constexpr const char* kQuietMinutes = "tavik.notice.quietMinutes";
constexpr const char* kGapMinutes = "tavik.notice.gapMinutes";
constexpr const char* kCooldownDays = "tavik.notice.cooldownDays";
constexpr const char* kMinSeverity = "tavik.notice.minSeverity";
constexpr const char* kMaxAgeDays = "tavik.notice.maxAgeDays";
constexpr const char* kLastFiredAt = "tavik.notice.lastFiredAt";
constexpr const char* kFiredAt = "tavik.notice.firedAt";
constexpr const char* kSaid = "tavik.notice.said";

double setting(const char* key, double fallback) { return Preferences::standard().number(key).value_or(fallback); }

nlohmann::json dictionary(const char* key) {
    auto v = Preferences::standard().value(key);
    return v && v->is_object() ? *v : nlohmann::json::object();
}

}  // namespace

// Delayed work still waiting on the timer queue, so it can be cancelled from
// the queue itself before the queue stops (the worker must not be waiting for
// a time that is being removed).
struct NoticeEngine::TimerTokens {
    std::mutex mutex;
    std::set<std::uint64_t> tokens;
};

NoticeEngine& NoticeEngine::shared() {
    static NoticeEngine engine;
    return engine;
}

NoticeEngine::NoticeEngine() : NoticeEngine(Clock::system()) {}

NoticeEngine::NoticeEngine(const Clock& clock)
    : clock_(clock),
      launchedAt_(clock.now()),
      timerTokens_(std::make_shared<TimerTokens>()),
      timers_(std::make_unique<SerialQueue>("tavik.notices")) {}

NoticeEngine::~NoticeEngine() {
    auto pending = timerTokens_;
    timers_->sync([&] {
        std::lock_guard lock(pending->mutex);
        for (auto t : pending->tokens) timers_->cancelDelayed(t);
        pending->tokens.clear();
    });
    timers_->stop();
}

std::uint64_t NoticeEngine::schedule(double seconds, std::function<void()> work) {
    auto pending = timerTokens_;
    std::lock_guard lock(pending->mutex);
    auto token = std::make_shared<std::uint64_t>(0);
    auto t = timers_->asyncAfter(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)),
                                 [this, pending, token, work] {
                                     {
                                         std::lock_guard l(pending->mutex);
                                         pending->tokens.erase(*token);
                                     }
                                     MainThread::post(guard_, work);
                                 });
    *token = t;
    pending->tokens.insert(t);
    return t;
}

void NoticeEngine::setObservations(Observations source) { observations_ = std::move(source); }
void NoticeEngine::setChatOpen(ChatOpen probe) { chatOpen_ = std::move(probe); }
void NoticeEngine::setChime(std::function<void()> chime) { chime_ = std::move(chime); }
void NoticeEngine::setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

void NoticeEngine::changed() {
    if (onChange_) onChange_();
}

const std::map<std::string, std::string>& NoticeEngine::lessons() {
    static const std::map<std::string, std::string> table = {
        {"ask",
         "This is where you say what you want done — and where you'll find what ran, what it changed, and what "
         "runs without being asked."},
    };
    return table;
}

void NoticeEngine::start() {
    auto generation = ++timerGeneration_;
    schedule(kTimerSeconds, [this, generation] { tick(generation); });
}

void NoticeEngine::tick(std::uint64_t generation) {
    if (timerGeneration_ != generation) return;  // a later start replaced this timer
    consider(false, false);
    schedule(kTimerSeconds, [this, generation] { tick(generation); });
}

void NoticeEngine::refuse(const std::string& why) { lastRefusal_ = why; }

void NoticeEngine::expireUnshown(double now) {
    if (pending_ && !pendingShown_ && now - pendingSince_ >= kUnshownTimeoutSeconds) {
        pending_.reset();
        justArrived_ = false;
        changed();
    }
}

void NoticeEngine::consider(bool ignoreTiming, bool ignoreQuality) {
    const double now = clock_.now();
    lastRefusal_.reset();
    expireUnshown(now);
    if (pending_) return refuse("one already pending");
    if (!ignoreTiming) {
        if (!(now - launchedAt_ > setting(kQuietMinutes, 3) * 60)) return refuse("within the launch quiet period");
        if (chatOpen_ && chatOpen_()) return refuse("the chat is already open");
        auto v = Preferences::standard().value(kLastFiredAt);
        double lastFiredAt = v && v->is_number() ? v->get<double>() : 0;
        if (lastFiredAt != 0 && !(now - lastFiredAt > setting(kGapMinutes, 45) * 60)) {
            return refuse("too soon after the last notice");
        }
    }
    auto firedAt = dictionary(kFiredAt);
    const double cooldown = setting(kCooldownDays, 7) * 86400;
    const double minSeverity = setting(kMinSeverity, 0.6);
    const double maxAge = setting(kMaxAgeDays, 1) * 86400;

    auto list = observations_ ? observations_(24) : nlohmann::json::array();
    std::optional<TavikNoticeItem> chosen;
    if (list.is_array()) {
        for (auto& o : list) {
            if (!o.is_object()) continue;
            auto id = o.find("id"), kind = o.find("kind"), claim = o.find("claim");
            if (id == o.end() || !id->is_string() || kind == o.end() || !kind->is_string() || claim == o.end() ||
                !claim->is_string() || claim->get<std::string>().empty()) {
                continue;
            }
            auto sev = o.find("severity");
            double severity = sev != o.end() && sev->is_number() ? sev->get<double>() : 0;
            if (!ignoreQuality && severity < minSeverity) continue;
            std::vector<std::string> evidence;
            auto ev = o.find("evidence");
            if (ev != o.end() && ev->is_array()) {
                bool allStrings = true;
                for (auto& e : *ev) allStrings = allStrings && e.is_string();
                if (allStrings) {
                    for (auto& e : *ev) evidence.push_back(e.get<std::string>());
                }
            }
            if (evidence.empty()) continue;
            if (!ignoreQuality) {
                auto seen = o.find("lastSeenAt");
                double lastSeen = seen != o.end() && seen->is_number() ? seen->get<double>() : 0;
                if (!(now - lastSeen < maxAge)) continue;
            }
            auto fired = firedAt.find(id->get<std::string>());
            if (fired != firedAt.end() && fired->is_number() && now - fired->get<double>() < cooldown) continue;
            chosen = TavikNoticeItem{id->get<std::string>(), kind->get<std::string>(), claim->get<std::string>(),
                                     std::move(evidence), severity};
            break;
        }
    }
    if (!chosen) return refuse("no observation passed severity/citation/cooldown");

    // Entries past the cooldown no longer hold anything back; dropping them
    // keeps the memory from growing with every observation ever shown.
    nlohmann::json kept = nlohmann::json::object();
    for (auto& [key, value] : firedAt.items()) {
        if (value.is_number() && now - value.get<double>() < cooldown) kept[key] = value;
    }
    kept[chosen->id] = now;
    Preferences::standard().set(kFiredAt, kept);
    Preferences::standard().set(kLastFiredAt, now);
    present(std::move(*chosen));
}

void NoticeEngine::present(TavikNoticeItem item) {
    pending_ = std::move(item);
    pendingSince_ = clock_.now();
    pendingShown_ = false;
    justArrived_ = true;
    auto arrival = ++arrival_;
    changed();
    if (chime_) chime_();
    schedule(kArrivalSeconds, [this, arrival] {
        if (arrival_ != arrival || !justArrived_) return;
        justArrived_ = false;
        changed();
    });
}

void NoticeEngine::offer(const std::string& id, const std::string& text, bool once) {
    const double now = clock_.now();
    expireUnshown(now);
    if (pending_) return;
    auto said = dictionary(kSaid);
    if (once && said.contains(id)) return;
    said[id] = now;
    Preferences::standard().set(kSaid, said);
    present(TavikNoticeItem{id, "scripted", text, {}, 1.0});
}

void NoticeEngine::teach(const std::string& world) {
    auto it = lessons().find(world);
    if (it == lessons().end() || it->second.empty()) return;
    offer("lesson." + world, it->second, true);
}

void NoticeEngine::shown() {
    if (pending_) pendingShown_ = true;
}

void NoticeEngine::dismiss() {
    if (!pending_) return;
    pending_.reset();
    justArrived_ = false;
    changed();
}

}  // namespace tavik
