#include "core/health/analytics_client.h"

#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_errors.h"
#include "core/gateway/gateway_request.h"
#include "core/platform/app_info.h"
#include "core/util/clock.h"
#include "core/util/iso_time.h"
#include "core/util/serial_queue.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <deque>

namespace tavik {
using nlohmann::json;

namespace {

// A batch the service does not take is kept for later; nothing is shown.
const GatewayErrors& analyticsErrors() {
    static const GatewayErrors described{
        .refusals = {{GatewayFault::badAddress,
                      {"tavik.productAnalytics", 1, "The batch goes only over a secure connection."}}},
        .refused = {"tavik.productAnalytics", std::nullopt, "{status}"},
        .errorFallback = "",
        .unreadable = std::nullopt,
    };
    return described;
}

}  // namespace

struct AnalyticsClient::State {
    using Queued = std::pair<std::uint64_t, json>;  // capture order, event
    json super = json::object();
    json groups = json::object();
    std::deque<Queued> queue;
};

AnalyticsClient::AnalyticsClient(const Clock& clock)
    : clock_(clock),
      state_(std::make_unique<State>()),
      anonymousId_(uuidV4()),
      sender_(std::make_unique<SerialQueue>("tavik.analytics")) {
    distinctId_ = anonymousId_;
}

AnalyticsClient::~AnalyticsClient() {
    // The timer is cancelled from the sender's own queue, so its worker is not
    // waiting on the very time that is removed.
    sender_->sync([this] {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (tickToken_) sender_->cancelDelayed(tickToken_);
        tickToken_ = 0;
    });
    sender_->stop();
}

void AnalyticsClient::setup(Config config) {
    {
        std::lock_guard lock(mutex_);
        config_ = std::move(config);
        ++session_;
        lastFlush_ = clock_.now();
    }
    sender_->async([this] {
        std::lock_guard lock(mutex_);
        if (!tickToken_ && !stopping_) scheduleTick();
    });
}

void AnalyticsClient::scheduleTick() {
    // Runs on the sender queue with the lock held.
    tickToken_ = sender_->asyncAfter(std::chrono::seconds(1), [this] {
        {
            std::lock_guard lock(mutex_);
            tickToken_ = 0;
            if (stopping_) return;
        }
        tick();
        std::lock_guard lock(mutex_);
        if (!stopping_ && config_) scheduleTick();
    });
}

bool AnalyticsClient::isSetUp() const {
    std::lock_guard lock(mutex_);
    return config_.has_value();
}

void AnalyticsClient::registerSuperProperties(const json& properties) {
    std::lock_guard lock(mutex_);
    if (!properties.is_object()) return;
    for (auto& [k, v] : properties.items()) state_->super[k] = v;
}

void AnalyticsClient::identify(const std::string& distinctId) {
    std::lock_guard lock(mutex_);
    if (!config_) return;
    std::string previous = distinctId_;
    distinctId_ = distinctId;
    enqueueLocked({{"event", "$identify"}, {"properties", {{"$anon_distinct_id", previous}}}});
}

void AnalyticsClient::group(const std::string& type, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!config_) return;
    state_->groups[type] = key;
    enqueueLocked({{"event", "$groupidentify"},
                   {"properties", {{"$group_type", type}, {"$group_key", key}, {"$group_set", json::object()}}}});
}

void AnalyticsClient::capture(const std::string& event) { capture(event, json::object()); }

void AnalyticsClient::capture(const std::string& event, const json& properties) {
    std::lock_guard lock(mutex_);
    if (!config_) return;
    enqueueLocked({{"event", event}, {"properties", properties.is_object() ? properties : json::object()}});
}

void AnalyticsClient::enqueueLocked(json event) {
    static const json library = {{"$lib", "tavik-native"},
                                 {"$lib_version", AppInfo::version()},
                                 {"$app_version", AppInfo::version()},
                                 {"$app_name", "Tavik"},
                                 {"$os", "Linux"},
                                 {"$os_version", AppInfo::osVersion()}};
    json properties = state_->super;
    for (auto& [k, v] : library.items()) properties[k] = v;
    properties["$is_identified"] = distinctId_ != anonymousId_;
    if (!state_->groups.empty()) properties["$groups"] = state_->groups;
    for (auto& [k, v] : event["properties"].items()) properties[k] = v;
    event["properties"] = properties;
    if (config_->beforeSend) {
        auto kept = config_->beforeSend(event);
        if (!kept) return;
        event = std::move(*kept);
    }
    event["distinct_id"] = distinctId_;
    event["timestamp"] = isoTimeMillis(clock_.now());
    event["uuid"] = uuidV4();
    state_->queue.emplace_back(nextSeq_++, std::move(event));
    trimLocked();
    if (state_->queue.size() >= config_->flushAt) sendDueLocked(false);
}

void AnalyticsClient::trimLocked() {
    while (state_->queue.size() > config_->maxQueue) state_->queue.pop_front();
}

void AnalyticsClient::tick() {
    std::lock_guard lock(mutex_);
    if (!config_) return;
    if (clock_.now() - lastFlush_ >= config_->flushIntervalSeconds) {
        lastFlush_ = clock_.now();
        heldBack_ = false;
        sendDueLocked(true);
    }
}

void AnalyticsClient::sendDueLocked(bool everything) {
    if (heldBack_) return;
    if (config_->maySend && !config_->maySend()) {
        state_->queue.clear();
        return;
    }
    while (!state_->queue.empty() && (everything || state_->queue.size() >= config_->flushAt)) {
        std::vector<State::Queued> batch;
        while (!state_->queue.empty() && batch.size() < config_->flushAt) {
            batch.push_back(std::move(state_->queue.front()));
            state_->queue.pop_front();
        }
        sender_->async(
            [this, batch = std::move(batch), session = session_]() mutable { sendBatch(std::move(batch), session); });
    }
}

void AnalyticsClient::sendBatch(std::vector<State::Queued> batch, std::uint64_t session) {
    std::string url, key;
    {
        std::lock_guard lock(mutex_);
        if (!config_ || session != session_ || stopping_) return;
        if (config_->maySend && !config_->maySend()) return;
        url = GatewayAddress::join(config_->host, "/batch/");
        key = config_->projectKey;
    }
    bool taken = false;
    try {
        json events = json::array();
        for (auto& [seq, event] : batch) events.push_back(event);
        auto response = GatewayRequest::toAddress(url)
                            .within(std::chrono::seconds(30))
                            .send({{"api_key", key}, {"batch", events}}, analyticsErrors());
        taken = response.status >= 200 && response.status < 300;
    } catch (...) {
        taken = false;
    }
    if (taken) return;
    std::lock_guard lock(mutex_);
    if (!config_ || session != session_) return;
    heldBack_ = true;
    for (auto& item : batch) state_->queue.push_back(std::move(item));
    std::stable_sort(state_->queue.begin(), state_->queue.end(),
                     [](const State::Queued& a, const State::Queued& b) { return a.first < b.first; });
    trimLocked();
}

void AnalyticsClient::waitForSends() {
    sender_->sync([] {});
}

std::size_t AnalyticsClient::queued() const {
    std::lock_guard lock(mutex_);
    return state_->queue.size();
}

void AnalyticsClient::reset() {
    std::lock_guard lock(mutex_);
    state_->super = json::object();
    state_->groups = json::object();
    anonymousId_ = uuidV4();
    distinctId_ = anonymousId_;
}

void AnalyticsClient::close() {
    std::lock_guard lock(mutex_);
    config_.reset();
    ++session_;
    state_->queue.clear();
}

}  // namespace tavik
