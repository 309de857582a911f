#include "core/account/apple_web_auth.h"

#include "core/gateway/gateway_address.h"
#include "core/net/json_fields.h"
#include "core/platform/url_opener.h"
#include "core/util/ascii.h"
#include "core/util/error.h"
#include "core/util/hex.h"
#include "core/util/locked.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <condition_variable>
#include <mutex>

namespace tavik {
namespace {

constexpr const char* kUnavailable = "Apple sign-in is not available right now.";
constexpr const char* kCouldNotOpen = "Apple sign-in could not open.";
constexpr const char* kNoAnswer = "Apple didn’t answer. Try again.";

Error failure(const std::string& message) { return Error(AppleWebAuth::kErrorDomain, 1, message); }
Error stopped() { return Error(AppleWebAuth::kErrorDomain, 2, "Apple sign-in was stopped."); }

Locked<std::function<std::unique_ptr<AppleBrowserWait>()>>& waitMaker() {
    static Locked<std::function<std::unique_ptr<AppleBrowserWait>()>> cell;
    return cell;
}

// One browse in progress: the worker waits on it; the main thread, the
// callback link and a cancel end it.
struct Browse {
    enum class End { none, callback, cancelled, notOpened };
    std::mutex mutex;
    std::condition_variable_any ended;
    End end = End::none;
    std::unique_ptr<AppleBrowserWait> wait;  // touched on the main thread only

    bool finish(End how) {
        {
            std::lock_guard lock(mutex);
            if (end != End::none) return false;
            end = how;
        }
        ended.notify_all();
        return true;
    }
};

Locked<std::shared_ptr<Browse>>& openBrowse() {
    static Locked<std::shared_ptr<Browse>> cell;
    return cell;
}

// Only a secure web page is opened: an address of another kind (a file, a
// custom scheme) would start a local handler on the gateway's word.
bool isWebPage(const std::string& url) {
    return GatewayAddress::isValidUrl(url) && asciiLower(url.substr(0, 8)) == "https://";
}

// True when the browser part ended through the callback; false when the
// user cancelled. Throws when the page could not open or the run stopped.
bool browse(const std::string& url, std::stop_token stop) {
    auto state = std::make_shared<Browse>();
    openBrowse().set(state);
    struct Clear {
        std::shared_ptr<Browse> state;
        ~Clear() {
            openBrowse().mutate([&](std::shared_ptr<Browse>& slot) {
                if (slot == state) slot.reset();
            });
            MainThread::post([state = state] {
                if (state->wait) state->wait->close();
                state->wait.reset();
            });
        }
    } clear{state};

    MainThread::post([state, url] {
        if (!UrlOpener::current().open(url)) {
            state->finish(Browse::End::notOpened);
            return;
        }
        auto make = waitMaker().get();
        if (!make) return;
        {
            std::lock_guard lock(state->mutex);
            if (state->end != Browse::End::none) return;
        }
        state->wait = make();
        if (state->wait) {
            std::weak_ptr<Browse> weak = state;
            state->wait->show([weak] {
                if (auto s = weak.lock()) s->finish(Browse::End::cancelled);
            });
        }
    });

    std::unique_lock lock(state->mutex);
    state->ended.wait(lock, stop, [&] { return state->end != Browse::End::none; });
    switch (state->end) {
        case Browse::End::callback:
            return true;
        case Browse::End::cancelled:
            return false;
        case Browse::End::notOpened:
            throw failure(kCouldNotOpen);
        case Browse::End::none:
            break;
    }
    throw stopped();
}

void realPause(std::chrono::milliseconds wait, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    if (cv.wait_for(lock, stop, wait, [] { return false; }) || stop.stop_requested()) throw stopped();
}

}  // namespace

std::string AppleWebAuth::randomVerifier() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw failure(kUnavailable);
    unsigned char encoded[48] = {};
    int n = EVP_EncodeBlock(encoded, bytes, sizeof bytes);
    std::string out;
    for (int i = 0; i < n; ++i) {
        char c = static_cast<char>(encoded[i]);
        if (c == '=') continue;
        out.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
    }
    return out;
}

std::string AppleWebAuth::challenge(const std::string& verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &len, EVP_sha256(), nullptr);
    return hexLower(digest, len);
}

nlohmann::json AppleWebAuth::run(const std::optional<std::string>& session, const Post& post, const Pause& pause,
                                 std::stop_token stop) {
    const auto verifier = randomVerifier();
    nlohmann::json start{{"challenge", challenge(verifier)}};
    if (session) start["session"] = *session;
    const auto answer = post("/auth/apple/web/start", start);

    const auto url = textField(answer, "url");
    const auto state = textField(answer, "state");
    if (boolField(answer, "ok") != true || !url || !GatewayAddress::isValidUrl(*url) || !state || !isWebPage(*url)) {
        throw failure(textField(answer, "error").value_or(kUnavailable));
    }

    if (!browse(*url, stop)) return nlohmann::json{{"ok", false}, {"cancelled", true}};

    for (int attempt = 1;; ++attempt) {
        auto collected = post("/auth/apple/web/collect", {{"state", *state}, {"verifier", verifier}});
        if (boolField(collected, "pending") != true) return collected;
        if (pause) {
            pause(kCollectPause);
        } else {
            realPause(kCollectPause, stop);
        }
        if (attempt == kMaxCollects) throw failure(kNoAnswer);
    }
}

void AppleWebAuth::installBrowserWait(std::function<std::unique_ptr<AppleBrowserWait>()> make) {
    waitMaker().set(std::move(make));
}

bool AppleWebAuth::callbackReceived(const std::string& url) {
    const std::string prefix = std::string(kCallbackScheme) + ":";
    if (asciiLower(url.substr(0, prefix.size())) != prefix) return false;
    auto state = openBrowse().get();
    return state && state->finish(Browse::End::callback);
}

bool AppleWebAuth::cancelBrowse() {
    auto state = openBrowse().get();
    return state && state->finish(Browse::End::cancelled);
}

bool AppleWebAuth::browsing() { return openBrowse().get() != nullptr; }

}  // namespace tavik
