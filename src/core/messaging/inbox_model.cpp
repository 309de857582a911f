// The inbox model's life, coalesced rebuilds, publishing, view settings and
// the epochs that store changes advance.
#include "core/messaging/inbox_model.h"

#include "core/messaging/inbox_alerts.h"
#include "core/messaging/inbox_refresh_impact.h"
#include "core/team/actor.h"
#include "core/team/presence_service.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"

#include <unordered_set>
#include <utility>

namespace tavik {
namespace {

// Clock-dependent values (ages, urgency, triage and follow-up acceptance)
// of rows no change touched are worked out again at least this often.
constexpr double kInboxRenewSeconds = 60;

InboxModel*& liveInboxModel() {
    static InboxModel* model = nullptr;
    return model;
}

}  // namespace

InboxModel::InboxModel() : InboxModel(Env{TavikDB::shared(), Clock::system(), TeamStore::shared(), nullptr, {}}) {}

InboxModel::InboxModel(Env env) : env_(std::move(env)) {
    liveInboxModel() = this;
    // Start-up owns the store's write gate, fault callback and opening; the
    // model only uses the open store.
    MainThread::post(guard_, [this] {
        env_.team.seedOwnerIfEmpty();
        PresenceService::shared().start();
    });
    reload(false);
    // A roster load can make the signed-in teammate another member, whose
    // leads are others.
    rosterWatch_ = env_.team.observe([this] { reload(true); });
    storeWatch_ = env_.db.observe([this, alive = guard_.watch()](const std::vector<TavikDB::Change>& batch) {
        if (alive.expired()) return;
        ++impactsInFlight_;
        impactQueue_.async([this, batch] {
            const auto impact = InboxRefreshImpact::resolve(env_.db, batch);
            MainThread::post(guard_, [this, batch, impact] {
                --impactsInFlight_;
                invalidateSurfaces(batch);
                applyImpact(impact, batch.empty() ? 0 : batch.back().seq);
            });
        });
    });
}

InboxModel::~InboxModel() {
    storeWatch_.cancel();
    rosterWatch_.cancel();
    if (liveInboxModel() == this) liveInboxModel() = nullptr;
}

InboxModel* InboxModel::live() { return liveInboxModel(); }

Subscription InboxModel::observe(std::function<void()> willChange) { return observers_.add(std::move(willChange)); }

void InboxModel::willChange() { observers_.notify(); }

std::string InboxModel::identity() { return Actor::accessIdentity() + "|" + Actor::role(); }

InboxModel::Settings InboxModel::settings() const {
    Settings s;
    s.segment = segment_;
    s.filter = filter_;
    s.query = search.text.get();
    s.grouping = segment_ == OSSegment::priority ? InboxGrouping::priority : grouping_;
    s.priorityQueue = priorityQueue_;
    return s;
}

void InboxModel::reload(bool reuseSnapshot) {
    if (!reuseSnapshot) storeDirty_ = true;
    ++reloadGeneration_;
    if (reloadRunning_) {
        reloadPending_ = true;
        return;
    }
    if (reloadScheduled_) return;
    reloadScheduled_ = true;
    MainThread::post(guard_, [this] { reloadBody(); });
}

void InboxModel::reloadAll() {
    fullLoad_ = true;
    reload(false);
}

void InboxModel::reloadBody() {
    reloadScheduled_ = false;
    reloadRunning_ = true;
    ++buildsStarted_;
    Job job;
    job.generation = reloadGeneration_;
    job.identity = identity();
    job.settings = settings();
    job.scope = InboxScope::current();
    job.storeDirty = storeDirty_;
    job.fullLoad = fullLoad_ || !built_.source || sourceIdentity_ != job.identity ||
                   env_.clock.now() - built_.source->loadedAt >= kInboxRenewSeconds;
    buildQueue_.async([this, job] {
        auto outcome = std::make_shared<Outcome>(run(job));
        MainThread::post(guard_, [this, outcome] { complete(std::move(*outcome)); });
    });
}

void InboxModel::complete(Outcome outcome) {
    reloadRunning_ = false;
    rowsRead_ += outcome.rowsRead;
    if (outcome.generation == reloadGeneration_ && outcome.identity == identity()) {
        ++buildsPublished_;
        sourceIdentity_ = outcome.identity;
        storeDirty_ = false;
        if (outcome.loadedAll) fullLoad_ = false;
        if (outcome.full) {
            willChange();
            const bool changed =
                outcome.rowsDiffer || outcome.groupsDiffer || outcome.countsDiffer || outcome.facetsDiffer;
            // The build it replaces can hold every row of the workspace:
            // freeing it is left to a worker, not the main thread.
            auto old = std::make_shared<Built>(std::exchange(built_, std::move(*outcome.full)));
            impactQueue_.async([old = std::move(old)]() mutable { old.reset(); });
            publish(changed, nullptr);
        } else {
            if (!outcome.delta.people.empty() || !outcome.searchMoved.empty()) willChange();
            auto patched = patch(outcome);
            built_.changed = patched.changed;
            publish(patched.rows || patched.counts || patched.facets, &patched.listed);
        }
    }
    const bool awaited = awaitedSeq_ > 0 && (!built_.source || built_.source->seq < awaitedSeq_);
    awaitedSeq_ = 0;
    if (awaited) {
        reloadPending_ = false;
        reload(false);
    } else if (reloadPending_) {
        reloadPending_ = false;
        reload(true);
    }
}

ThreadRowRef InboxModel::firstRowWithId(const std::string& id) const {
    for (const auto& row : built_.rows)
        if (row->id == id) return row;
    return nullptr;
}

void InboxModel::publish(bool changed, const std::map<std::string, ThreadRowRef>* listed) {
    if (env_.afterPublish && !afterPublishQueued_.exchange(true)) {
        afterPublishQueue_.async([this] {
            afterPublishQueued_ = false;
            env_.afterPublish();
        });
    }
    hasLoadedRows_ = true;
    const bool advanced = flushPanelChanges(built_.changed);

    const auto& s = built_.settings;
    const InboxSelectionContext context{s.segment, s.query, s.priorityQueue, s.filter};
    const bool contextChanged = !publishedSelectionContext_ || !(*publishedSelectionContext_ == context);
    const bool unreadView = s.segment == OSSegment::unread || s.filter.unreadOnly;

    // The selected person's row in the list now: a patch knows it for the
    // people it touched; everyone else's stayed where it was.
    const auto& current = selection.id.get();
    if (current && !listed) {
        selectedListed_ = firstRowWithId(*current);
    } else if (current) {
        if (const auto known = listed->find(*current); known != listed->end()) selectedListed_ = known->second;
    }
    ThreadRowRef chosen;
    bool retain = false;
    if (current && selectedListed_) {
        chosen = selectedListed_;
    } else if (contextChanged || !unreadView || !current) {
        chosen = built_.rows.empty() ? nullptr : built_.rows.front();
    } else {
        // The person left the list (read in an unread view): stay on them
        // while they are still a candidate, shown through the retained row.
        chosen = built_.selectionCandidate(*current);
        retain = chosen != nullptr;
    }
    const ThreadRowRef retained = retain ? chosen : nullptr;
    const bool sameRetained =
        retained == retainedSelectedRow_ || (retained && retainedSelectedRow_ && *retained == *retainedSelectedRow_);
    if (!sameRetained) {
        retainedSelectedRow_ = retained;
        changed = true;
    }
    publishedSelectionContext_ = context;
    select(chosen ? std::optional<std::string>(chosen->id) : std::nullopt, retain ? nullptr : chosen);
    if (!changed) return;

    MainThread::post(guard_, [this] { InboxAlerts::run(built_.rows, built_.now); });
    if (!marked_.empty()) {
        // Marks on rows that left the list go.
        std::unordered_set<std::string_view> ids;
        for (const auto& row : built_.rows) ids.insert(row->id);
        for (auto it = marked_.begin(); it != marked_.end();) it = ids.count(*it) ? std::next(it) : marked_.erase(it);
    }
    if (!advanced) ++revision_;
    markSelectedRead();
}

void InboxModel::setSegment(OSSegment segment) {
    if (segment == segment_) return;
    willChange();
    segment_ = segment;
    reload(true);
}

void InboxModel::setPriorityQueue(InboxPriorityQueue queue) {
    if (queue == priorityQueue_) return;
    willChange();
    priorityQueue_ = queue;
    reload(true);
}

void InboxModel::setFilter(InboxFilter filter) {
    willChange();
    filter_ = std::move(filter);
    reload(true);
}

void InboxModel::setGrouping(InboxGrouping grouping) {
    willChange();
    grouping_ = grouping;
    reload(true);
}

void InboxModel::setQuery(const std::string& text) {
    if (text == search.text.get()) return;
    willChange();
    search.text.set(text);
    reload(true);
}

namespace {

InboxFilter inboxPresetFilter(const InboxPreset& preset) {
    InboxFilter filter = preset.filter;
    if (preset.assigneeIsMe.value_or(false)) filter.assignee = Actor::me();
    return filter;
}

OSSegment inboxPresetSegment(const InboxPreset& preset) {
    if (!preset.segmentRaw) return OSSegment::all;
    return OSSegments::parse(*preset.segmentRaw).value_or(OSSegment::all);
}

std::string inboxTrimmedSearch(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\n\r\v\f") - first + 1);
}

}  // namespace

void InboxModel::apply(const InboxPreset& preset) {
    setFilter(inboxPresetFilter(preset));
    setGrouping(preset.grouping);
    setPriorityQueue(preset.priorityQueue.value_or(InboxPriorityQueue::all));
    setQuery(preset.query.value_or(""));
    setSegment(inboxPresetSegment(preset));
}

bool InboxModel::matches(const InboxPreset& preset) const {
    if (!(inboxPresetFilter(preset) == filter_)) return false;
    const OSSegment segment = inboxPresetSegment(preset);
    if (segment != segment_) return false;
    if (segment == OSSegment::priority) {
        if (preset.priorityQueue.value_or(InboxPriorityQueue::all) != priorityQueue_) return false;
    } else if (preset.grouping != grouping_) {
        return false;
    }
    return preset.query.value_or("") == inboxTrimmedSearch(search.text.get());
}

void InboxModel::resetView() {
    setFilter(InboxFilter{});
    setQuery("");
    setGrouping(InboxGrouping::recent);
    setPriorityQueue(InboxPriorityQueue::all);
    setSegment(OSSegment::all);
}

void InboxModel::setShown(bool shown) {
    shown_ = shown;
    if (shown) scheduleRenewal();
}

void InboxModel::scheduleRenewal() {
    if (!env_.scheduler || renewalScheduled_) return;
    renewalScheduled_ = true;
    env_.scheduler->after(kInboxRenewSeconds, [this, alive = guard_.watch()] {
        if (alive.expired()) return;
        renewalScheduled_ = false;
        if (!shown_) return;
        reloadAll();
        scheduleRenewal();
    });
}

// What store changes touched.

void InboxModel::invalidateSurfaces(const std::vector<TavikDB::Change>& batch) {
    const auto surfaces = WorkspaceRefreshImpact::classify(batch);
    if (surfaces.empty()) return;
    willChange();
    for (auto surface : surfaces) ++surfaceEpochs_[surface];
}

void InboxModel::applyImpact(const InboxRefreshImpact& impact, std::int64_t seq) {
    if (impact.allPanels) pendingPanelAll_ = true;
    pendingPanelLeads_.insert(impact.panels.begin(), impact.panels.end());
    if (impact.reloadRows) {
        // The writer usually asked for the rebuild already. Rows that
        // already reflect this batch need none; a build under way that will
        // read past it is awaited instead of being thrown away.
        const bool idle = !reloadScheduled_ && !reloadRunning_ && !storeDirty_ && !fullLoad_;
        if (idle && built_.source && built_.source->seq >= seq && sourceIdentity_ == identity()) {
            flushPanelChanges({});
            return;
        }
        if (reloadRunning_ && !reloadPending_) {
            awaitedSeq_ = std::max(awaitedSeq_, seq);
            return;
        }
        reload(false);
        return;
    }
    if (impact.allPanels || !impact.panels.empty()) flushPanelChanges({});
}

bool InboxModel::flushPanelChanges(const std::set<std::string>& changed) {
    if (!pendingPanelAll_ && changed.empty() && pendingPanelLeads_.empty()) return false;
    willChange();
    if (pendingPanelAll_) ++panelEpochAll_;
    // Each lead once, whether it changed, waited, or both.
    for (const auto& lead : changed) ++panelEpoch_[lead];
    for (const auto& lead : pendingPanelLeads_)
        if (!changed.count(lead)) ++panelEpoch_[lead];
    pendingPanelAll_ = false;
    pendingPanelLeads_.clear();
    ++revision_;
    return true;
}

std::int64_t InboxModel::surfaceEpoch(WorkspaceSurface surface) const {
    const auto found = surfaceEpochs_.find(surface);
    return found == surfaceEpochs_.end() ? 0 : found->second;
}

std::int64_t InboxModel::panelRevision(const std::string& person) const {
    const auto found = panelEpoch_.find(person);
    if (found != panelEpoch_.end()) return found->second + panelEpochAll_;
    return panelEpochAll_ * 1000003;
}

}  // namespace tavik
