#include "core/sync/os_mirror.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/mind.h"
#include "core/gateway/tavik_sync.h"
#include "core/store/tavik_db.h"
#include "core/sync/mirror_pull.h"
#include "core/sync/mirror_push.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

namespace tavik {

OSMirror& OSMirror::shared() {
    static OSMirror* mirror = new OSMirror(TavikDB::shared());
    return *mirror;
}

OSMirror::OSMirror(TavikDB& db) : OSMirror(db, Options{}) {}

OSMirror::OSMirror(TavikDB& db, Options options)
    : pushDelay_(options.pushDelay), queue_("tavik.mirror.push", options.clock ? *options.clock : Clock::system()) {
    auto post =
        options.post
            ? std::move(options.post)
            : MirrorContext::Post([](const std::string& path, const nlohmann::json& body, std::stop_token stop) {
                  return TavikSync::callGateway(path, body, false, std::move(stop));
              });
    auto token = options.token ? std::move(options.token) : MirrorContext::Token([] { return Mind::accountToken(); });
    const Clock& clock = options.clock ? *options.clock : Clock::system();
    const auto device = options.deviceId.empty() ? AccountCredential::deviceId() : options.deviceId;
    ctx_ = std::make_unique<MirrorContext>(db, std::move(post), std::move(token), clock,
                                           MirrorTables::deviceTag(device), db.file());
    ctx_->stop = stop_.get_token();
}

OSMirror::~OSMirror() { close(); }

void OSMirror::close() {
    stop_.request_stop();
    queue_.stop();
}

void OSMirror::onCommitted(const std::string& table, const std::string& actor) {
    if (actor == "remote") return;
    pushSoon(table);
}

void OSMirror::pushSoon(const std::string& table) {
    if (MirrorTables::excluded(table)) return;
    const bool schedule = pushPending_.mutate([](bool& pending) {
        if (pending) return false;
        pending = true;
        return true;
    });
    if (!schedule) return;
    // The delay runs on the mirror's clock, so a test's clock decides when
    // the pass is due. Scheduled passes share the one queue, so a pass
    // scheduled while another runs waits for it and then runs: a commit made
    // during a pass is never left behind.
    queue_.asyncAfter(pushDelay_, [this] {
        pushPending_.set(false);
        if (stop_.stop_requested()) return;
        MirrorPush::pass(*ctx_);
    });
}

void OSMirror::settle() {
    queue_.sync([] {});
}

void OSMirror::tick() { MirrorPush::pass(*ctx_); }

int OSMirror::pullLive() { return MirrorPull::live(*ctx_); }

std::optional<std::int64_t> OSMirror::pullCursor() { return MirrorPull::cursor(*ctx_); }

OSMirror::SweepResult OSMirror::sweep() { return MirrorSweep::run(*ctx_); }

OSMirror::RestoreResult OSMirror::restore() { return MirrorRestore::run(*ctx_); }

void OSMirror::setInboxReload(std::function<void(bool)> reload) { ctx_->inboxReload.set(std::move(reload)); }

void OSMirror::setTeamLoad(std::function<void()> load) { ctx_->teamLoad.set(std::move(load)); }

}  // namespace tavik
