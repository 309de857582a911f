#include "core/health/product_telemetry.h"

#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_answer.h"
#include "core/gateway/gateway_errors.h"
#include "core/gateway/gateway_request.h"
#include "core/health/analytics_client.h"
#include "core/health/test_mode.h"
#include "core/net/json_fields.h"
#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavik {
using nlohmann::json;

namespace {

bool isUuid(const json& v) {
    if (!v.is_string()) return false;
    const auto& s = v.get_ref<const std::string&>();
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    return true;
}

// Telemetry stays off whatever went wrong; nothing is shown.
const GatewayErrors& configErrors() {
    static const GatewayErrors described{
        .refusals = {{GatewayFault::badAddress,
                      {"tavik.productAnalytics", 1, "The configuration is asked only over a secure connection."}}},
        .refused = {"tavik.productAnalytics", std::nullopt, "{status}"},
        .errorFallback = "",
        .unreadable = std::nullopt,
    };
    return described;
}

}  // namespace

ProductTelemetry& ProductTelemetry::shared() {
    static ProductTelemetry telemetry(Clock::system(), Options{});
    return telemetry;
}

ProductTelemetry::ProductTelemetry(const Clock& clock, Options options)
    : options_(std::move(options)), client_(std::make_unique<AnalyticsClient>(clock)) {
    if (options_.ingestionHosts.empty()) options_.ingestionHosts = ingestionHosts();
}

ProductTelemetry::~ProductTelemetry() = default;

std::vector<std::string> ProductTelemetry::ingestionHosts() { return {kUsHost, kEuHost}; }

bool ProductTelemetry::disabled() { return Preferences::standard().boolean(kDisabledKey, false); }

void ProductTelemetry::setDisabled(bool value) {
    Preferences::standard().set(kDisabledKey, value);
    if (value) stop();
}

bool ProductTelemetry::ready() const {
    std::lock_guard lock(mutex_);
    return ready_;
}

std::optional<std::string> ProductTelemetry::session() const {
    std::lock_guard lock(mutex_);
    return session_;
}

void ProductTelemetry::stop() {
    std::lock_guard lock(mutex_);
    stopLocked();
}

void ProductTelemetry::stopLocked() {
    ++generation_;
    ready_ = false;
    session_.reset();
    pending_.clear();
    lastScreen_.reset();
    if (configured_) {
        client_->reset();
        client_->close();
        configured_ = false;
    }
}

bool ProductTelemetry::connect(const std::optional<std::string>& session, const std::string& base, bool internalBuild) {
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (internalBuild || TestMode::shared().on() || !session || session->empty() || disabled()) {
            stopLocked();
            return false;
        }
        if (session_ && *session_ == *session) return ready_;
        stopLocked();
        session_ = session;
        generation = generation_;
    }
    // The session id is the account's: never over plain HTTP to another machine.
    auto request = GatewayRequest::toAddress(GatewayAddress::join(base, "/analytics/product-config"))
                       .within(std::chrono::seconds(10));
    HttpResponse response;
    try {
        response = request.send({{"session", *session}}, configErrors());
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (generation_ == generation) stopLocked();
        return false;
    }

    std::lock_guard lock(mutex_);
    if (generation_ != generation) return false;  // stopped, or overtaken by another connect
    json answer;
    try {
        answer = GatewayAnswer::read(response, configErrors());
    } catch (...) {
        stopLocked();
        return false;
    }
    auto fail = [this] {
        stopLocked();
        return false;
    };
    if (!boolField(answer, "enabled").value_or(false)) return fail();
    auto token = textField(answer, "projectToken");
    if (!token || token->rfind(kProjectKeyPrefix, 0) != 0) return fail();
    auto host = textField(answer, "host");
    const auto& hosts = options_.ingestionHosts;
    if (!host || std::find(hosts.begin(), hosts.end(), *host) == hosts.end()) return fail();
    auto distinctId = answer.find("distinctId");
    if (distinctId == answer.end() || !isUuid(*distinctId)) return fail();
    auto workspaceId = answer.find("workspaceId");
    if (workspaceId == answer.end() || !isUuid(*workspaceId)) return fail();

    json common = {
        {"workspace_id", *workspaceId},
        {"platform", "mac"},
        {"environment", "production"},
        {"content_group", "Product"},
        {"event_source", "client"},
        {"schema_version", 1},
        {"role", textField(answer, "role").value_or("other")},
        {"plan", textField(answer, "plan").value_or("other")},
        {"subscription_state", textField(answer, "subscriptionState").value_or("other")},
        {"$geoip_disable", true},
        {"$ip", nullptr},
    };

    AnalyticsClient::Config config;
    config.projectKey = *token;
    config.host = *host;
    config.flushAt = 20;
    config.maxQueue = 500;
    config.flushIntervalSeconds = 30;
    config.beforeSend = [](const json& event) { return ProductTelemetryFields::beforeSend(event); };
    // Checked again at every send: switching analytics off, or the test-only
    // mode on, stops what is already queued too.
    config.maySend = [] { return !ProductTelemetry::disabled() && !TestMode::shared().on(); };
    client_->setup(std::move(config));
    configured_ = true;
    client_->registerSuperProperties(common);
    client_->identify(distinctId->get<std::string>());
    if (boolField(answer, "groupsEnabled").value_or(false)) {
        client_->group("workspace", workspaceId->get<std::string>());
    }
    ready_ = true;
    client_->capture(std::string(rawValue(ProductEvent::appOpened)), json::object());
    auto taken = std::move(pending_);
    pending_.clear();
    for (auto& [event, properties] : taken) client_->capture(std::string(rawValue(event)), properties);
    return true;
}

void ProductTelemetry::record(ProductEvent event, const json& properties) {
    std::lock_guard lock(mutex_);
    if (ready_) {
        client_->capture(std::string(rawValue(event)), properties);
    } else if (session_ && pending_.size() < kMaxPending) {
        pending_.emplace_back(event, properties);
    }
}

bool ProductTelemetry::exception(const json& properties) {
    std::lock_guard lock(mutex_);
    if (!ready_) return false;
    client_->capture("$exception", properties);
    return true;
}

void ProductTelemetry::showScreen(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        if (lastScreen_ == name) return;
        lastScreen_ = name;
    }
    record(ProductEvent::screenViewed, {{"screen", name}});
}

namespace {
std::mutex tapMutex;
ProductTelemetry::Tap& tapSlot() {
    static ProductTelemetry::Tap tap;
    return tap;
}
}  // namespace

void ProductTelemetry::installTap(Tap tap) {
    std::lock_guard lock(tapMutex);
    tapSlot() = std::move(tap);
}

void ProductTelemetry::event(ProductEvent event, const json& properties) {
    auto cleaned = ProductTelemetryFields::clean(properties);
    Tap tap;
    {
        std::lock_guard lock(tapMutex);
        tap = tapSlot();
    }
    if (tap) tap(event, cleaned);
    MainThread::post([event, cleaned] { shared().record(event, cleaned); });
}

void ProductTelemetry::screen(const std::string& name) {
    auto normalised = ProductTelemetryFields::screenName(name);
    MainThread::post([normalised] { shared().showScreen(normalised); });
}

}  // namespace tavik
