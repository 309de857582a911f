#include "core/messaging/history_import.h"

#include "core/util/delay_scheduler.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tavik {
namespace {

using json = nlohmann::json;

// A whole, non-negative count; anything else is 0.
std::int64_t count(const json& history, const char* key) {
    auto it = history.find(key);
    if (it == history.end() || !it->is_number()) return 0;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(value);
    }
    if (it->is_number_integer()) return std::max<std::int64_t>(0, it->get<std::int64_t>());
    const double value = it->get<double>();
    if (!std::isfinite(value) || value != std::trunc(value) || value <= 0) return 0;
    constexpr double kLargest = 9'223'372'036'854'774'784.0;  // the largest double below 2^63
    return value >= kLargest ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
}

double number(const json& history, const char* key) {
    auto it = history.find(key);
    return it != history.end() && it->is_number() ? it->get<double>() : 0;
}

// The record a reply carries, when the reply has the expected shape.
std::optional<HistoryImportProgress> recordOf(const InstagramLink::Reply& reply) {
    if (reply.error || !reply.body || !reply.body->is_object()) return std::nullopt;
    auto ok = reply.body->find("ok");
    auto history = reply.body->find("history");
    if (ok == reply.body->end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
    if (history == reply.body->end() || !history->is_object()) return std::nullopt;
    return HistoryImportProgress(*history);
}

}  // namespace

// ---- HistoryImportProgress ----

HistoryImportProgress::HistoryImportProgress(const json& history) {
    if (!history.is_object()) return;
    auto it = history.find("status");
    if (it != history.end() && it->is_string()) status = it->get<std::string>();
    messages = count(history, "messages");
    conversations = count(history, "conversations");
    limitedConversations = count(history, "limitedConversations");
    startedAt = number(history, "startedAt");
    retryAt = number(history, "retryAt");
}

std::string HistoryImportProgress::title() const {
    if (complete()) return "Your history is here.";
    if (needsRetry()) return "Your import is paused.";
    return "Bringing your conversations over.";
}

std::string HistoryImportProgress::detail(const Clock& clock) const {
    if (complete()) return "The recent history Instagram made available is now in your workspace.";
    if (needsRetry()) return "Your progress is saved. Resume when you’re ready, or keep using your inbox.";
    if (status == "queued")
        return "Your import is queued. We’ll bring in the recent history Instagram makes available.";
    if (retryAt > clock.now() * 1000.0) return "Waiting for Instagram. Your import will continue automatically.";
    return "Importing up to 30 days of history. New messages can still arrive while we work.";
}

// ---- SetupConnectionService ----

void SetupConnectionService::history(bool resume, InstagramLink::ReplyHandler done) {
    InstagramLink::shared().history(resume, std::move(done));
}

// ---- HistoryImportMonitor ----

struct HistoryImportMonitor::Watch {
    std::int64_t generation = 0;
    Load load;
    bool stopped = false;
    bool seenActive = false;
    int misses = 0;
};

HistoryImportMonitor::HistoryImportMonitor(DelayScheduler* scheduler, const Clock* clock)
    : scheduler_(scheduler), clock_(clock ? *clock : Clock::system()) {}

HistoryImportMonitor::~HistoryImportMonitor() { stop(); }

DelayScheduler& HistoryImportMonitor::scheduler() const {
    return scheduler_ ? *scheduler_ : InstagramLink::mainScheduler();
}

void HistoryImportMonitor::watch(Load load) {
    stop();
    auto w = std::make_shared<Watch>();
    w->generation = ++generation_;
    w->load =
        load ? std::move(load)
             : Load([](InstagramLink::ReplyHandler done) { SetupConnectionService::history(false, std::move(done)); });
    progress = std::nullopt;
    error = std::nullopt;
    resuming = false;
    minimized = false;
    dismissedJob = std::nullopt;
    current_ = w;
    watching_ = true;
    poll(w);
}

void HistoryImportMonitor::stop() {
    if (current_) current_->stopped = true;
    current_.reset();
    watching_ = false;
}

bool HistoryImportMonitor::live(const std::shared_ptr<Watch>& w) const {
    return !w->stopped && w->generation == generation_;
}

void HistoryImportMonitor::end(const std::shared_ptr<Watch>& w) {
    if (current_ == w) {
        current_.reset();
        watching_ = false;
    }
}

void HistoryImportMonitor::poll(std::shared_ptr<Watch> w) {
    if (!live(w)) return end(w);
    w->load([this, alive = guard_.watch(), w](const InstagramLink::Reply& reply) {
        if (alive.expired()) return;
        handle(w, reply);
    });
}

void HistoryImportMonitor::handle(std::shared_ptr<Watch> w, const InstagramLink::Reply& reply) {
    if (!live(w)) return end(w);
    auto record = recordOf(reply);
    if (!record) {
        // Nothing on screen needs keeping current.
        if (!progress.get()) return end(w);
        error = std::string(kUpdateErrorText);
        return pause(w);
    }
    error = std::nullopt;
    // An import that was already complete when the watch began is never shown.
    if (record->complete() && !w->seenActive) return end(w);
    if (record->visible() && (!dismissedJob.get() || *dismissedJob.get() != record->startedAt)) progress = *record;
    if (record->running() || record->needsRetry()) w->seenActive = true;
    if (record->complete()) return end(w);
    if (record->visible()) return pause(w);
    progress = std::nullopt;
    ++w->misses;
    if (record->status == "not_started" && w->misses < kMaxMisses) return pause(w);
    end(w);
}

void HistoryImportMonitor::pause(std::shared_ptr<Watch> w) {
    const bool slow = (progress.get() && progress.get()->needsRetry()) || error.get();
    scheduler().after(slow ? kSlowPollSeconds : kPollSeconds, [this, alive = guard_.watch(), w] {
        if (alive.expired()) return;
        poll(w);
    });
}

void HistoryImportMonitor::resume(Load send) {
    if (resuming.get()) return;
    const auto kept = generation_;
    resuming = true;
    if (!send) send = [](InstagramLink::ReplyHandler done) { SetupConnectionService::history(true, std::move(done)); };
    send([this, alive = guard_.watch(), kept](const InstagramLink::Reply& reply) {
        if (alive.expired() || generation_ != kept) return;
        auto record = recordOf(reply);
        if (record && record->visible()) {
            progress = *record;
            error = std::nullopt;
        } else {
            error = std::string(kResumeErrorText);
        }
        resuming = false;
    });
}

void HistoryImportMonitor::dismiss() {
    const auto& shown = progress.get();
    if (shown && shown->complete()) {
        dismissedJob = shown->startedAt;
        progress = std::nullopt;
        return;
    }
    minimized = true;
}

}  // namespace tavik
