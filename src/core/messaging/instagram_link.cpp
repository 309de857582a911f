#include "core/messaging/instagram_link.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/health/product_telemetry.h"
#include "core/messaging/avatar_file.h"
#include "core/messaging/ig_gateway_request.h"
#include "core/messaging/inbox_reload.h"
#include "core/platform/url_opener.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/delay_scheduler.h"
#include "core/util/notification_center.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>

namespace tavik {
namespace {

using json = nlohmann::json;

constexpr const char* kSetOwnerFace = "UPDATE team SET avatar_path = ?, updated_at = ? WHERE id = ?";
constexpr const char* kSecureAddressText = "Instagram can only be reached over a secure connection.";

// Delayed main-thread work without a toolkit: the delay runs out on a private
// queue and the work is posted to the main thread.
class PostedScheduler final : public DelayScheduler {
public:
    void after(double seconds, std::function<void()> work) override {
        const auto delay = std::chrono::milliseconds(static_cast<std::int64_t>(std::max(0.0, seconds) * 1000));
        queue_.asyncAfter(delay, [work = std::move(work)] { MainThread::post(work); });
    }
    double now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

private:
    SerialQueue queue_{"tavik.ig.delays"};
};

std::atomic<DelayScheduler*>& installedScheduler() {
    static std::atomic<DelayScheduler*> scheduler{nullptr};
    return scheduler;
}

std::atomic<InstagramLink*>& sharedOverride() {
    static std::atomic<InstagramLink*> link{nullptr};
    return link;
}

// A header value must stay one header line.
bool fitsHeader(const std::string& value) {
    for (unsigned char c : value) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

bool isStatus(const json& reply) {
    auto ok = reply.find("ok");
    auto connected = reply.find("connected");
    return ok != reply.end() && ok->is_boolean() && ok->get<bool>() && connected != reply.end() &&
           connected->is_boolean();
}

bool isLoginLink(const json& reply) {
    auto url = reply.find("url");
    if (url == reply.end() || !url->is_string()) return false;
    const auto text = url->get<std::string>();
    // Only a web page goes to the browser: another scheme would hand the
    // server's text to whatever local handler claims it.
    return text.rfind("https://", 0) == 0 && GatewayAddress::isValidUrl(text);
}

}  // namespace

// ---- IGLinkError ----

IGLinkError IGLinkError::http(int status, std::string text) { return {Kind::http, status, std::move(text)}; }
IGLinkError IGLinkError::offline(std::string text) { return {Kind::offline, 0, std::move(text)}; }
IGLinkError IGLinkError::notSignedIn() { return {Kind::notSignedIn, 0, kNotSignedInText}; }
IGLinkError IGLinkError::notConfigured() { return {Kind::notConfigured, 0, kNotConfiguredText}; }
IGLinkError IGLinkError::timedOut() { return {Kind::timedOut, 0, kTimedOutText}; }

// ---- the login flow's own state ----

struct InstagramLink::Flow {
    bool cancelled = false;
    double deadline = 0;  // on the scheduler's monotonic time line
};

// ---- construction ----

InstagramLink& InstagramLink::shared() {
    if (auto* link = sharedOverride().load()) return *link;
    static InstagramLink link;
    return link;
}

void InstagramLink::useShared(InstagramLink* link) { sharedOverride().store(link); }

DelayScheduler& InstagramLink::mainScheduler() {
    if (auto* scheduler = installedScheduler().load()) return *scheduler;
    static PostedScheduler posted;
    return posted;
}

void InstagramLink::installScheduler(DelayScheduler* scheduler) { installedScheduler().store(scheduler); }

InstagramLink::InstagramLink() : InstagramLink(Options{}) {}

InstagramLink::InstagramLink(Options options)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()),
      worker_(std::make_unique<SerialQueue>("tavik.ig.link")),
      faces_(std::make_unique<SerialQueue>("tavik.ig.link.faces")) {}

InstagramLink::~InstagramLink() {
    if (flow_) flow_->cancelled = true;
    worker_->stop();
    faces_->stop();
}

DelayScheduler& InstagramLink::scheduler() const { return options_.scheduler ? *options_.scheduler : mainScheduler(); }

void InstagramLink::settle() {
    worker_->sync([] {});
    faces_->sync([] {});
}

// ---- requests ----

std::optional<HttpRequest> InstagramLink::request(const std::string& path, const std::string& method, bool withBody,
                                                  std::optional<IGLinkError>& refused) const {
    const auto credential = AccountCredential::current();
    if (!credential || !credential->token || credential->token->empty()) {
        refused = IGLinkError::notSignedIn();
        return std::nullopt;
    }
    // The token and e-mail travel as header lines: a value that would break
    // out of its line is never sent.
    if (!fitsHeader(*credential->token) || !fitsHeader(credential->email)) {
        refused = IGLinkError::notSignedIn();
        return std::nullopt;
    }
    auto made = IGGatewayRequest::make(method, path, *credential->token, std::chrono::seconds(kRequestSeconds));
    if (!made) {
        refused = IGLinkError::offline(kSecureAddressText);
        return std::nullopt;
    }
    made->headers.emplace_back("X-Tavik-Email", credential->email);
    if (withBody) {
        made->headers.emplace_back("Content-Type", "application/json");
        made->body = json::object().dump();
    }
    return made;
}

InstagramLink::Reply InstagramLink::exchange(const HttpRequest& request) const {
    HttpResponse response;
    try {
        response = options_.transport ? options_.transport(request) : HttpClient::send(request);
    } catch (const std::exception& e) {
        return {nullptr, IGLinkError::offline(e.what())};
    }
    auto parsed = json::parse(response.body, nullptr, false);
    auto body = std::make_shared<const json>(parsed.is_object() ? std::move(parsed) : json::object());
    const auto status = static_cast<int>(response.status);
    if (status == 200) return {std::move(body), std::nullopt};
    if (status == 503) return {nullptr, IGLinkError::notConfigured()};
    auto error = body->find("error");
    if (error != body->end() && error->is_string())
        return {nullptr, IGLinkError::http(status, error->get<std::string>())};
    return {nullptr, IGLinkError::http(status, "Instagram request failed (" + std::to_string(status) + ").")};
}

void InstagramLink::send(const std::string& path, const std::string& method, bool withBody, ReplyHandler done) {
    std::optional<IGLinkError> refused;
    auto made = request(path, method, withBody, refused);
    if (!made) {
        MainThread::post(guard_, [done = std::move(done), error = *refused] {
            if (done) done(Reply{nullptr, error});
        });
        return;
    }
    worker_->async([this, made = std::move(*made), done = std::move(done)]() mutable {
        auto reply = exchange(made);
        MainThread::post(guard_, [done = std::move(done), reply = std::move(reply)] {
            if (done) done(reply);
        });
    });
}

// ---- status ----

void InstagramLink::refresh(std::function<void(const IGConnection&)> done) {
    if (disconnecting_) {
        if (done) done(connection.get());
        return;
    }
    const auto identity = Actor::accessIdentity();
    const auto revision = statusRevision.get();
    send("/ig/status", "GET", false, [this, identity, revision, done = std::move(done)](const Reply& reply) {
        // A read that outlived a sign-out, an account switch or a cancel
        // speaks of a link that is no longer the one on show.
        if (Actor::accessIdentity() == identity && statusRevision.get() == revision) {
            if (reply.error)
                lastError = reply.error->errorDescription();
            else if (!isStatus(*reply.body))
                lastError = std::string(kCheckFailedText);
            else
                applyStatus(IGConnection::parse(*reply.body));
        }
        if (done) done(connection.get());
    });
}

void InstagramLink::applyStatus(const IGConnection& status) {
    connection = status;
    connectedNow_.store(status.connected);
    hasLoadedStatus = true;
    if (Actor::isOwner()) adoptOwnerFace(status);
    lastError = std::nullopt;
}

// ---- login ----

void InstagramLink::connect() {
    if (busy.get()) return;
    ProductTelemetry::event(ProductEvent::instagramConnectStarted, json::object());
    busy = true;
    lastError = std::nullopt;
    progress = std::string(kOpeningText);
    if (flow_) flow_->cancelled = true;
    auto flow = std::make_shared<Flow>();
    flow_ = flow;
    send("/ig/start", "GET", false, [this, flow](const Reply& reply) {
        if (flow->cancelled) return;
        if (reply.error) {
            lastError = reply.error->errorDescription();
            endFlow(flow);
            return;
        }
        if (!isLoginLink(*reply.body)) {
            lastError = std::string(kNoLoginLinkText);
            endFlow(flow);
            return;
        }
        UrlOpener::current().open(reply.body->at("url").get<std::string>());
        progress = std::string(kWaitingText);
        // Monotonic: a wall clock set back or forward moves no deadline.
        flow->deadline = scheduler().now() + kLoginDeadlineSeconds;
        pollLogin(flow);
    });
}

void InstagramLink::pollLogin(std::shared_ptr<Flow> flow) {
    if (flow->cancelled) return;
    if (scheduler().now() >= flow->deadline) {
        lastError = std::string(IGLinkError::kTimedOutText);
        endFlow(flow);
        return;
    }
    scheduler().after(kPollSeconds, [this, alive = guard_.watch(), flow] {
        if (alive.expired() || flow->cancelled) return;
        refresh([this, flow](const IGConnection& status) {
            if (flow->cancelled) return;
            if (status.readyForInbox(clock_) && !lastError.get()) {
                ProductTelemetry::event(ProductEvent::instagramConnected, json::object());
                progress = std::nullopt;
                busy = false;
                NotificationCenter::defaultCenter().post(kConnectionChanged);
                return;
            }
            pollLogin(flow);
        });
    });
}

void InstagramLink::endFlow(const std::shared_ptr<Flow>& flow) {
    if (flow->cancelled) return;
    progress = std::nullopt;
    busy = false;
}

void InstagramLink::cancel() {
    statusRevision = statusRevision.get() + 1;
    if (flow_) {
        flow_->cancelled = true;
        flow_.reset();
    }
    busy = false;
    progress = std::nullopt;
}

// ---- disconnect and history ----

void InstagramLink::disconnect(std::function<void()> done) {
    if (disconnecting_) {
        if (done) done();
        return;
    }
    cancel();
    disconnecting_ = true;
    busy = true;
    const auto identity = Actor::accessIdentity();
    send("/ig/disconnect", "POST", true, [this, identity, done = std::move(done)](const Reply& reply) {
        if (Actor::accessIdentity() == identity) {
            if (reply.error) {
                lastError = reply.error->errorDescription();
            } else {
                auto ok = reply.body->find("ok");
                auto connected = reply.body->find("connected");
                const bool gone = ok != reply.body->end() && ok->is_boolean() && ok->get<bool>() &&
                                  connected != reply.body->end() && connected->is_boolean() && !connected->get<bool>();
                if (gone) {
                    IGConnection cleared;
                    cleared.configured = connection.get().configured;
                    connection = cleared;
                    connectedNow_.store(false);
                    hasLoadedStatus = true;
                    lastError = std::nullopt;
                    NotificationCenter::defaultCenter().post(kConnectionChanged);
                } else {
                    lastError = std::string(kDisconnectFailedText);
                }
            }
        }
        disconnecting_ = false;
        busy = false;
        if (done) done();
    });
}

void InstagramLink::history(bool resume, ReplyHandler done) {
    send("/ig/history", resume ? "POST" : "GET", resume, std::move(done));
}

// ---- the owner's face ----

void InstagramLink::adoptOwnerFace(const IGConnection& status) {
    if (!status.connected || status.avatar.empty() || adoptingFace_) return;
    TeamStore& team = options_.team ? *options_.team : TeamStore::shared();
    team.load();
    const auto me = team.meId();
    const TeamMember* member = nullptr;
    for (const auto& m : team.members()) {
        if (m.id == me) member = &m;
    }
    // An existing face is never replaced.
    if (!member || !member->avatarPath.empty()) return;
    adoptingFace_ = true;
    faces_->async([this, url = status.avatar, id = me] {
        auto path = options_.downloadAvatar ? options_.downloadAvatar(url, id)
                                            : AvatarFile::download(url, id, AvatarFile::kAvatarsFolder);
        bool wrote = false;
        if (path) {
            TavikDB& db = options_.db ? *options_.db : TavikDB::shared();
            const double now = clock_.now();
            wrote = db.apply("team", id, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
                return DemoSeed::exec(h, kSetOwnerFace, {*path, now, id});
            });
        }
        MainThread::post(guard_, [this, wrote] {
            adoptingFace_ = false;
            if (!wrote) return;
            TeamStore& roster = options_.team ? *options_.team : TeamStore::shared();
            roster.load();
            if (options_.reloadInbox)
                options_.reloadInbox();
            else
                InboxReload::request(false);
        });
    });
}

}  // namespace tavik
