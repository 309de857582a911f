#pragma once
// The product-analytics client: queues events and sends them in batches to
// the analytics service's ingestion host ("/batch/"). It captures nothing by
// itself: only the events handed to it and those its own operations make
// ("$identify", "$groupidentify"). Every outgoing event passes the
// configuration's before-send filter first.
//
// A batch goes out once `flushAt` events are queued, and everything queued
// goes out every `flushInterval`; at most `maxQueue` events wait, the oldest
// dropped first. A batch the service does not take goes back into the queue in
// its place, and nothing more is sent before the next interval. Sends run on
// the client's own queue.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavik {

class Clock;
class SerialQueue;

class AnalyticsClient {
public:
    struct Config {
        std::string projectKey;
        std::string host;
        std::size_t flushAt = 20;
        std::size_t maxQueue = 500;
        double flushIntervalSeconds = 30;
        std::function<std::optional<nlohmann::json>(const nlohmann::json& event)> beforeSend;
        // Asked right before anything is sent; false drops what is queued.
        std::function<bool()> maySend;
    };

    explicit AnalyticsClient(const Clock& clock);
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    void setup(Config config);
    bool isSetUp() const;
    void registerSuperProperties(const nlohmann::json& properties);
    void identify(const std::string& distinctId);
    void group(const std::string& type, const std::string& key);
    void capture(const std::string& event);
    void capture(const std::string& event, const nlohmann::json& properties);
    // Forgets identity, groups and super-properties.
    void reset();
    // Shuts the client down; what is still queued is dropped.
    void close();

    // Sends what is due by the clock; the client's timer calls it every second.
    void tick();
    // Waits until the sends queued so far have ended (tests).
    void waitForSends();
    std::size_t queued() const;

private:
    // What the client has gathered: super-properties, groups, the queue.
    struct State;
    void enqueueLocked(nlohmann::json event);
    void sendDueLocked(bool everything);
    void sendBatch(std::vector<std::pair<std::uint64_t, nlohmann::json>> batch, std::uint64_t session);
    void trimLocked();
    void scheduleTick();

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::optional<Config> config_;
    std::uint64_t session_ = 0;  // changes at every setup and close
    std::unique_ptr<State> state_;
    std::string distinctId_;
    std::string anonymousId_;
    std::uint64_t nextSeq_ = 0;
    bool heldBack_ = false;  // a send failed: wait for the next interval
    double lastFlush_ = 0;
    bool stopping_ = false;
    std::uint64_t tickToken_ = 0;
    std::unique_ptr<SerialQueue> sender_;
};

}  // namespace tavik
