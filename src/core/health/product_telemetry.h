#pragma once
// Reports how the product is used (which features are opened and used, and
// whether sending works) to the product-analytics service. Off unless the
// gateway switches it on for the signed-in account: at sign-in and at every
// launch the program asks for this account's analytics configuration, and
// only a complete, well-formed positive answer sets the analytics client up.
// Everything that leaves passes the allow-lists of `ProductTelemetryFields`.
//
// The user can switch it off: the preference "tavik.productAnalytics.disabled"
// (set through `setDisabled`); while it is set nothing is sent at all, and
// nothing is sent while the test-only mode is on either.
#include "core/health/product_telemetry_fields.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavik {

class AnalyticsClient;
class Clock;

class ProductTelemetry {
public:
    static constexpr const char* kDisabledKey = "tavik.productAnalytics.disabled";
    // The analytics service's two ingestion addresses (its US and EU regions).
    static constexpr const char* kUsHost = "https://us.i.posthog.com";
    static constexpr const char* kEuHost = "https://eu.i.posthog.com";
    // The service's public project keys begin with this.
    static constexpr const char* kProjectKeyPrefix = "phc_";
    static constexpr std::size_t kMaxPending = 50;

    struct Options {
        // The hosts an answer may name; empty: `ingestionHosts()`.
        std::vector<std::string> ingestionHosts;
    };

    static ProductTelemetry& shared();
    ProductTelemetry(const Clock& clock, Options options);
    ~ProductTelemetry();
    ProductTelemetry(const ProductTelemetry&) = delete;
    ProductTelemetry& operator=(const ProductTelemetry&) = delete;

    // Asks the gateway at `base` for this session's configuration and sets the
    // client up; true when it is ready. Blocks while it asks: not for the main thread.
    bool connect(const std::optional<std::string>& session, const std::string& base, bool internalBuild);
    // Forgets the connection; an answer still on its way is ignored.
    void stop();

    // Entry points for feature code, callable from any thread: the properties
    // are cleaned at once and the event is recorded on the main thread.
    static void event(ProductEvent event, const nlohmann::json& properties);
    static void screen(const std::string& name);
    // Hears every event as it leaves feature code, properties cleaned, on
    // the caller's thread: what a feature reported, for those who check it.
    // Null removes it.
    using Tap = std::function<void(ProductEvent event, const nlohmann::json& properties)>;
    static void installTap(Tap tap);

    // Sends or buffers one event whose properties are already clean.
    void record(ProductEvent event, const nlohmann::json& properties);
    // Reports a screen (already normalised) unless it is the last one sent.
    void showScreen(const std::string& name);
    // Hands a report of the program's own failure to the client as one
    // "$exception" event, which the before-send filter scrubs like any other;
    // true when it was taken. Only while ready: nothing is buffered.
    bool exception(const nlohmann::json& properties);

    // The user's switch.
    void setDisabled(bool disabled);
    static bool disabled();

    // The service's own hosts.
    static std::vector<std::string> ingestionHosts();

    bool ready() const;
    std::optional<std::string> session() const;
    AnalyticsClient& client() { return *client_; }

private:
    void stopLocked();

    Options options_;
    mutable std::mutex mutex_;
    std::optional<std::string> session_;
    std::uint64_t generation_ = 1;
    bool ready_ = false;
    bool configured_ = false;
    std::deque<std::pair<ProductEvent, nlohmann::json>> pending_;
    std::optional<std::string> lastScreen_;
    std::unique_ptr<AnalyticsClient> client_;
};

}  // namespace tavik
