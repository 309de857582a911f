#include "core/messaging/ig_typing.h"

#include "core/gateway/account_credential.h"
#include "core/messaging/ig_gateway_request.h"
#include "core/messaging/ig_send.h"
#include "core/messaging/instagram_link.h"
#include "core/net/http_client.h"
#include "core/store/tavik_db.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <optional>

namespace tavik {

IGTyping& IGTyping::shared() {
    static IGTyping typing([] {
        Options o;
        o.connected = [] { return InstagramLink::shared().connectedNow(); };
        return o;
    }());
    return typing;
}

IGTyping::IGTyping(Options options)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()),
      work_(std::make_unique<SerialQueue>("tavik.ig.typing")) {}

IGTyping::~IGTyping() { work_->stop(); }

bool IGTyping::connected() const { return !options_.connected || options_.connected(); }

void IGTyping::typing(const std::string& thread, const std::string& person) {
    if (thread.empty() || person.empty()) return;
    const double now = clock_.now();
    const bool due = state_.mutate([&](State& s) {
        if (s.withoutRecipient.count(thread)) return false;
        auto at = s.typingOn.find(thread);
        if (at != s.typingOn.end() && now - at->second < kThrottleSeconds) return false;
        s.typingOn[thread] = now;
        return true;
    });
    if (due) fire("typing_on", thread, person);
}

void IGTyping::stopped(const std::string& thread, const std::string& person) {
    if (thread.empty()) return;
    const bool was = state_.mutate([&](State& s) { return s.typingOn.erase(thread) > 0; });
    if (was) fire("typing_off", thread, person);
}

void IGTyping::left(const std::string& thread) {
    std::optional<std::string> igsid;
    const bool was = state_.mutate([&](State& s) {
        if (s.typingOn.erase(thread) == 0) return false;
        if (auto it = s.cached.find(thread); it != s.cached.end()) igsid = it->second;
        return true;
    });
    // Leaving makes no lookup: only a known recipient hears it.
    if (was && igsid && connected()) post("typing_off", *igsid);
}

void IGTyping::fire(const std::string& action, const std::string& thread, const std::string& person) {
    if (!connected()) return;
    std::optional<std::string> igsid = state_.mutate([&](State& s) -> std::optional<std::string> {
        if (auto it = s.cached.find(thread); it != s.cached.end()) return it->second;
        return std::nullopt;
    });
    if (igsid) {
        post(action, *igsid);
        return;
    }
    work_->async([this, action, thread, person] {
        // An earlier lookup of this thread may have answered meanwhile.
        enum class Known { no, found, none };
        std::string igsid;
        Known known = state_.mutate([&](State& s) {
            if (s.withoutRecipient.count(thread)) return Known::none;
            if (auto it = s.cached.find(thread); it != s.cached.end()) {
                igsid = it->second;
                return Known::found;
            }
            return Known::no;
        });
        if (known == Known::none) return;
        if (known == Known::no) {
            auto looked = options_.recipient
                              ? options_.recipient(person)
                              : IGSend::recipient(options_.db ? *options_.db : TavikDB::shared(), person);
            if (looked && looked->empty()) looked.reset();
            if (!looked) {
                state_.mutate([&](State& s) { s.withoutRecipient.insert(thread); });
                return;
            }
            igsid = *looked;
            state_.mutate([&](State& s) { s.cached[thread] = igsid; });
        }
        postNow(action, igsid);
    });
}

void IGTyping::post(const std::string& action, const std::string& igsid) {
    work_->async([action, igsid] { postNow(action, igsid); });
}

void IGTyping::postNow(const std::string& action, const std::string& igsid) {
    {
        const auto token = AccountCredential::currentToken();
        if (!token) return;
        auto request = IGGatewayRequest::make("POST", "/ig/typing", *token, std::chrono::seconds(kRequestSeconds));
        if (!request) return;
        request->headers.emplace_back("Content-Type", "application/json");
        request->body = nlohmann::json{{"to", igsid}, {"action", action}}.dump();
        request->maxResponseBytes = 64 * 1024;
        try {
            HttpClient::send(*request);
        } catch (const std::exception&) {
            // Best effort: a lost indicator is not worth a word.
        }
    }
}

void IGTyping::settle() {
    work_->sync([] {});
}

}  // namespace tavik
