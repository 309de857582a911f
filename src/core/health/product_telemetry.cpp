#include "core/health/product_telemetry.h"

#include "core/net/http_client.h"
#include "core/net/json_body.h"
#include "core/platform/preferences.h"
#include "core/health/analytics_client.h"
#include "core/health/test_mode.h"
#include "core/gateway/gateway_address.h"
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

std::string stringOr(const json& answer, const char* key, const char* fallback) {
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::string configUrl(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/analytics/product-config";
}

}  // namespace

ProductTelemetry& ProductTelemetry::shared() {
    static ProductTelemetry telemetry(Clock::system());
    return telemetry;
}

ProductTelemetry::ProductTelemetry(const Clock& clock) : client_(std::make_unique<AnalyticsClient>(clock)) {}

ProductTelemetry::~ProductTelemetry() = default;

std::vector<std::string> ProductTelemetry::ingestionHosts() {
    auto& prefs = Preferences::standard();
    auto us = prefs.string(kUsHostKey);
    auto eu = prefs.string(kEuHostKey);
    return {us && !us->empty() ? *us : kDefaultUsHost, eu && !eu->empty() ? *eu : kDefaultEuHost};
}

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
    const std::string url = configUrl(base);
    // The session id is the account's: never over plain HTTP to another machine.
    if (!GatewayAddress::isSafeForCredentials(url)) {
        stop();
        return false;
    }

    HttpResponse response;
    try {
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = jsonBodyText({{"session", *session}});
        request.totalTimeout = std::chrono::seconds(10);
        request.idleTimeout = std::chrono::seconds(10);
        request.connectTimeout = std::chrono::seconds(10);
        response = HttpClient::send(request);
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (generation_ == generation) stopLocked();
        return false;
    }

    std::lock_guard lock(mutex_);
    if (generation_ != generation) return false;  // stopped, or overtaken by another connect
    auto answer = json::parse(response.body, nullptr, false);
    if (response.status != 200 || !answer.is_object()) {
        stopLocked();
        return false;
    }
    auto fail = [this] {
        stopLocked();
        return false;
    };
    auto enabled = answer.find("enabled");
    if (enabled == answer.end() || !enabled->is_boolean() || !enabled->get<bool>()) return fail();
    auto token = answer.find("projectToken");
    if (token == answer.end() || !token->is_string() || token->get<std::string>().rfind(kProjectKeyPrefix, 0) != 0) {
        return fail();
    }
    auto host = answer.find("host");
    auto hosts = ingestionHosts();
    if (host == answer.end() || !host->is_string() ||
        std::find(hosts.begin(), hosts.end(), host->get<std::string>()) == hosts.end()) {
        return fail();
    }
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
        {"role", stringOr(answer, "role", "other")},
        {"plan", stringOr(answer, "plan", "other")},
        {"subscription_state", stringOr(answer, "subscriptionState", "other")},
        {"$geoip_disable", true},
        {"$ip", nullptr},
    };

    AnalyticsClient::Config config;
    config.projectKey = token->get<std::string>();
    config.host = host->get<std::string>();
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
    auto groups = answer.find("groupsEnabled");
    if (groups != answer.end() && groups->is_boolean() && groups->get<bool>()) {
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

void ProductTelemetry::showScreen(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        if (lastScreen_ == name) return;
        lastScreen_ = name;
    }
    record(ProductEvent::screenViewed, {{"screen", name}});
}

void ProductTelemetry::event(ProductEvent event, const json& properties) {
    auto cleaned = ProductTelemetryFields::clean(properties);
    MainThread::post([event, cleaned] { shared().record(event, cleaned); });
}

void ProductTelemetry::screen(const std::string& name) {
    auto normalised = ProductTelemetryFields::screenName(name);
    MainThread::post([normalised] { shared().showScreen(normalised); });
}

}  // namespace tavik
