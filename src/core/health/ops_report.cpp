#include "core/health/ops_report.h"

#include "core/gateway/account_credential.h"
#include "core/net/http_client.h"
#include "core/net/json_body.h"
#include "core/platform/app_info.h"
#include "core/platform/preferences.h"
#include "core/health/health_log.h"
#include "core/health/test_mode.h"
#include "core/store/usage_counters.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/mind.h"
#include "core/util/serial_queue.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cwctype>
#include <fstream>
#include <locale.h>

namespace tavik {
namespace {

// Unicode letter and digit classes, independent of the process's own locale.
locale_t unicodeLocale() {
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

OpsReport& OpsReport::shared() {
    static OpsReport report(Options{});
    return report;
}

OpsReport::OpsReport(Options options) : options_(options), q_(std::make_unique<SerialQueue>("tavik.vitals")) {}

OpsReport::~OpsReport() {
    // Cancelled from the queue itself, so its worker is not waiting on that time.
    q_->sync([this] {
        stopping_ = true;
        if (pending_) q_->cancelDelayed(pending_);
    });
    q_->stop();
}

UsageCounters& OpsReport::counters() const {
    return options_.counters ? *options_.counters : UsageCounters::shared();
}

void OpsReport::start() {
    q_->async([this] {
        if (started_) return;
        started_ = true;
        scheduleLocked(options_.firstDelay);
    });
}

void OpsReport::scheduleLocked(std::chrono::milliseconds delay) {
    pending_ = q_->asyncAfter(delay, [this] {
        pending_ = 0;
        if (stopping_) return;
        report();
        // The hour counts from the end of this report.
        if (!stopping_) scheduleLocked(options_.interval);
    });
}

std::string OpsReport::url() {
    auto set = Preferences::standard().string(kUrlKey);
    if (set && !set->empty()) return *set;
    return Mind::builtInGateway() + "/vitals";
}

std::string OpsReport::code(const std::string& message) {
    std::vector<std::string> pieces;
    std::string piece;
    locale_t loc = unicodeLocale();
    auto alnum = [loc](char32_t cp) {
        if (cp < 0x80) return std::isalnum(static_cast<int>(cp)) != 0;
        return loc && iswalnum_l(static_cast<wint_t>(cp), loc) != 0;
    };
    auto lower = [loc](char32_t cp) -> char32_t {
        if (cp < 0x80) return static_cast<char32_t>(std::tolower(static_cast<int>(cp)));
        return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc)) : cp;
    };
    for (char32_t cp : utf8::decode(message, U' ') + U" ") {
        if (alnum(cp)) {
            utf8::append(piece, lower(cp));
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
            if (pieces.size() == 4) break;
        }
    }
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) out += (i ? "-" : "") + pieces[i];
    return out;
}

void OpsReport::report() {
    try {
        auto account = AccountCredential::current();
        if (!account || !account->token || account->token->empty()) return;
        if (TestMode::shared().on()) return;
        const std::string target = url();
        // The token is in the body: never over plain HTTP to another machine.
        if (!GatewayAddress::isSafeForCredentials(target)) return;

        auto& c = counters();
        c.bump("launches", 0);
        nlohmann::json body;
        body["token"] = *account->token;
        body["machineId"] = AccountCredential::deviceId();
        body["version"] = AppInfo::version();
        body["os"] = AppInfo::osVersion();
        body["launches"] = c.count("launches");
        body["degraded"] = HealthLog::shared().degraded();
        nlohmann::json counts = nlohmann::json::object();
        for (auto& [name, value] : c.counts()) counts[name] = value;
        body["counters"] = counts;
        auto errors = nlohmann::json::array();
        for (auto& note : HealthLog::shared().recent()) {
            auto at = note.find("at");
            auto subsystem = note.find("subsystem");
            auto message = note.find("message");
            errors.push_back({{"subsystem", subsystem != note.end() && subsystem->is_string() ? *subsystem : ""},
                              {"code", message != note.end() && message->is_string()
                                           ? code(message->get<std::string>())
                                           : std::string()},
                              {"at", at != note.end() && at->is_number() ? at->get<double>() * 1000.0 : 0.0}});
        }
        body["errors"] = errors;

        HttpRequest request;
        request.method = "POST";
        request.url = target;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = jsonBodyText(body);
        request.totalTimeout = std::chrono::seconds(12);
        request.idleTimeout = std::chrono::seconds(12);
        request.connectTimeout = std::chrono::seconds(12);
        HttpClient::send(request);
    } catch (...) {
        // Fire-and-forget: whatever happened, the next report comes in an hour.
    }
}

}  // namespace tavik
