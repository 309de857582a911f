#include "core/shell/inbox_watch.h"

#include "core/messaging/inbox_model.h"
#include "core/shell/lead_pane_services.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/delay_scheduler.h"

namespace tavik {

InboxWatch::InboxWatch(Env env) : env_(std::move(env)) {
    if (!env_.countMentions)
        env_.countMentions = [](const std::string& member) { return LeadPaneServices::mentionsFor(member); };
    if (!env_.identity) env_.identity = [] { return Actor::accessIdentity(); };
    if (!env_.me) env_.me = [] { return TeamStore::shared().meId(); };
    modelWatch_ = env_.model.observe([this] {
        if (refreshQueued_) return;
        refreshQueued_ = true;
        env_.scheduler.after(0, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            refreshQueued_ = false;
            refresh();
        });
    });
    refresh();
}

InboxWatch::~InboxWatch() {
    modelWatch_ = {};
    queue_.stop();
}

std::string InboxWatch::mentionKey() const {
    return std::to_string(env_.model.surfaceEpoch(WorkspaceSurface::team)) + "#" +
           std::to_string(env_.model.teamReadStamp.get());
}

void InboxWatch::refresh() {
    const auto& counts = env_.model.counts();
    const auto all = counts.find(OSSegment::all);
    const std::optional<int> count = all == counts.end() ? std::nullopt : std::optional<int>(int(all->second));
    if (!counted_ || count != count_) {
        counted_ = true;
        count_ = count;
        if (env_.setCount) env_.setCount(count_);
    }
    if (const std::string key = mentionKey(); key != mentionKey_) {
        mentionKey_ = key;
        countMentions();
    }
}

void InboxWatch::countMentions() {
    const std::uint64_t generation = ++generation_;
    const std::string identity = env_.identity();
    const std::string me = env_.me();
    queue_.async([this, generation, identity, me, count = env_.countMentions] {
        const std::int64_t n = me.empty() ? 0 : count(me);
        MainThread::post(guard_, [this, generation, identity, n] {
            // A newer request, or another account since: not this badge's.
            if (generation != generation_ || env_.identity() != identity) return;
            if (mentions_ == int(n)) return;
            mentions_ = int(n);
            if (env_.setMentions) env_.setMentions(mentions_);
        });
    });
}

}  // namespace tavik
