#include "core/messaging/instagram_connect_ask.h"

#include "core/messaging/instagram_link.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/delay_scheduler.h"

namespace tavik {

// ---- asking once ----

bool InstagramConnectAsk::shouldAsk() { return shouldAsk(InstagramLink::shared(), TavikDB::shared()); }

bool InstagramConnectAsk::shouldAsk(InstagramLink& link, TavikDB& db) {
    if (!Actor::isOwner()) return false;
    if (!link.hasLoadedStatus.get()) return false;
    if (link.ready()) return false;
    const auto asked = db.metaValue(kAskedKey);
    return !asked || *asked != "1";
}

void InstagramConnectAsk::markAsked() { markAsked(TavikDB::shared()); }

void InstagramConnectAsk::markAsked(TavikDB& db) { db.setMetaValue(kAskedKey, "1"); }

// ---- the connect card's flow ----

InstagramConnectFlow::InstagramConnectFlow(Options options) : options_(std::move(options)) {}

InstagramConnectFlow::~InstagramConnectFlow() { watchId_ = 0; }

DelayScheduler& InstagramConnectFlow::scheduler() const {
    return options_.scheduler ? *options_.scheduler : InstagramLink::mainScheduler();
}

InstagramLink& InstagramConnectFlow::link() const { return options_.link ? *options_.link : InstagramLink::shared(); }

void InstagramConnectFlow::appeared() {
    const auto shownAs = ++nextAppearance_;
    appearance_ = shownAs;
    link().refresh([this, alive = guard_.watch(), shownAs](const IGConnection& status) {
        if (alive.expired() || appearance_ != shownAs) return;
        if (status.readyForInbox(link().clock())) state = ConnectState::connected;
    });
}

void InstagramConnectFlow::beginConnection() {
    if (state.get() != ConnectState::ready) return;
    error = std::nullopt;
    state = ConnectState::connecting;
    // Joins an attempt another screen started: the link starts no second one.
    link().connect();
    watchId_ = ++nextWatch_;
    look(watchId_);
}

void InstagramConnectFlow::look(std::uint64_t id) {
    if (id != watchId_) return;
    auto& l = link();
    if (!l.busy.get()) {
        watchId_ = 0;
        if (l.ready()) {
            state = ConnectState::connected;
            return;
        }
        error = l.lastError.get() ? *l.lastError.get() : std::string(kNotReadyText);
        state = ConnectState::ready;
        return;
    }
    scheduler().after(kWatchSeconds, [this, alive = guard_.watch(), id] {
        if (!alive.expired()) look(id);
    });
}

void InstagramConnectFlow::dismiss() {
    watchId_ = 0;
    if (state.get() == ConnectState::connecting) link().cancel();
    InstagramConnectAsk::markAsked(options_.db ? *options_.db : TavikDB::shared());
    if (options_.done) options_.done();
}

void InstagramConnectFlow::disappeared() {
    watchId_ = 0;
    appearance_ = 0;
}

}  // namespace tavik
