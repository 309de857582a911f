#pragma once
// The live Instagram inbox: every conversation the signed-in teammate may
// see, split into segments, filtered, searched, counted, grouped and ranked,
// with the selection, read marking, marks for bulk actions, and the epochs
// that tell lead panels and other worlds when the store changed under them.
//
// Everything here lives on the main thread. Builds run on one worker queue
// and come back through `MainThread::post`; requests that arrive while a
// build runs collapse into one more build, and a result is published only
// when no newer request came and the signed-in identity and role are the
// same. A publish changes a property only when its value differs.
//
// Agency scale. The rows the last build loaded stay as a snapshot that
// remembers the change-log position it reflects. A reload after logged
// writes reads only the changes after that position and, when every change
// names its conversations, reloads just those rows and patches the
// published lists, counts and facets in place; anything else (team, tags,
// stages, unknown tables, another sign-in or role, writes outside the change
// log, a snapshot older than a minute) takes the full load.
#include "core/messaging/inbox_filter.h"
#include "core/messaging/inbox_grouping.h"
#include "core/messaging/inbox_presets.h"
#include "core/messaging/inbox_priority_queue.h"
#include "core/messaging/inbox_source.h"
#include "core/messaging/os_segment.h"
#include "core/messaging/thread_row_model.h"
#include "core/messaging/workspace_refresh_impact.h"
#include "core/store/tavik_db.h"
#include "core/team/team_member.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"
#include "core/util/serial_queue.h"
#include "core/util/subscription.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavik {

class Clock;
class DelayScheduler;
class TeamStore;
struct InboxRefreshImpact;

// One theme of the audience insights.
struct IntelTheme {
    std::string theme;
    std::int64_t n = 0;
    bool operator==(const IntelTheme&) const = default;
};

// The audience-insight report the inbox screens keep as view state.
struct InboxIntel {
    std::vector<IntelTheme> questions;
    std::vector<IntelTheme> complaints;
    std::vector<std::string> patterns;
    std::int64_t read = 0;
    std::int64_t total = 0;
    double generatedAt = 0;
    bool operator==(const InboxIntel&) const = default;
};

// The view settings a publish was built for; a change moves the selection
// to the first row.
struct InboxSelectionContext {
    OSSegment segment = OSSegment::all;
    std::string query;
    InboxPriorityQueue priorityQueue = InboxPriorityQueue::all;
    InboxFilter filter;
    bool operator==(const InboxSelectionContext&) const = default;
};

// Who a build was made for: the role, the member id and the leads helped on.
struct InboxScope {
    std::string role;
    std::string me;
    std::set<std::string> helping;
    bool operator==(const InboxScope&) const = default;
    static InboxScope current();
};

class InboxModel {
public:
    struct Env {
        TavikDB& db;
        const Clock& clock;
        TeamStore& team;
        // Renews the clock-dependent values every minute while shown; none
        // in tests that move the clock themselves.
        DelayScheduler* scheduler = nullptr;
        // Run after every publish, off the main thread (the avatar refresh).
        std::function<void()> afterPublish;
    };

    // The view settings of one build.
    struct Settings {
        OSSegment segment = OSSegment::all;
        InboxFilter filter;
        std::string query;
        InboxGrouping grouping = InboxGrouping::recent;
        InboxPriorityQueue priorityQueue = InboxPriorityQueue::all;
        bool operator==(const Settings&) const = default;
    };

    // The result of one build pass.
    struct Built {
        std::shared_ptr<InboxSnapshot> source;
        Settings settings;
        std::map<InboxPriorityQueue, std::int64_t> priorityCounts;
        std::vector<ThreadRowRef> rows;
        std::vector<InboxGroup> groups;
        std::map<OSSegment, std::int64_t> counts;
        InboxFacets facets;
        double now = 0;
        std::set<std::string> changed;
        // What the build decided with, so later changes can be patched in.
        InboxScope scope;
        std::set<std::string> searchPeople;

        // The row the selection may stay on although it left `rows`: the
        // person's first row among the candidates (every row of the view
        // before the unread condition), or none.
        ThreadRowRef selectionCandidate(const std::string& id) const;
    };

    explicit InboxModel(Env env);
    // On the shared store, the system clock and the shared roster.
    InboxModel();
    ~InboxModel();
    InboxModel(const InboxModel&) = delete;
    InboxModel& operator=(const InboxModel&) = delete;

    // The most recently created model while it is alive; main thread only.
    static InboxModel* live();

    // Told, on the main thread, before anything published here changes.
    [[nodiscard]] Subscription observe(std::function<void()> willChange);

    // Asks for a coalesced rebuild; with false the build reads the store
    // again (only the changes since the snapshot when they can be named).
    void reload(bool reuseSnapshot);
    // A rebuild from a full load: for writes that bypass the change log
    // (access filter, restore, import).
    void reloadAll();
    // While shown, the rows' clock-dependent values are renewed each minute.
    void setShown(bool shown);
    // Whether work the model started has not come back to the main thread
    // yet (a build, a store batch's classification, a read mark).
    bool busy() const {
        return reloadScheduled_ || reloadRunning_ || reloadPending_ || impactsInFlight_ > 0 ||
               !pendingReadThreads_.empty();
    }
    // How many builds have started, and how many results were published
    // (loads and patches alike; stale results are dropped unpublished).
    std::uint64_t buildsStarted() const { return buildsStarted_; }
    std::uint64_t buildsPublished() const { return buildsPublished_; }
    // Rows the row statement has read for this model, full loads and
    // targeted reloads alike.
    std::uint64_t rowsRead() const { return rowsRead_; }

    // Published by the builds.
    const std::vector<ThreadRowRef>& rows() const { return built_.rows; }
    const std::vector<InboxGroup>& groups() const { return built_.groups; }
    const std::map<OSSegment, std::int64_t>& counts() const { return built_.counts; }
    const InboxFacets& facets() const { return built_.facets; }
    const std::map<InboxPriorityQueue, std::int64_t>& priorityCounts() const { return built_.priorityCounts; }
    OSSegment rowsSegment() const { return built_.settings.segment; }
    InboxPriorityQueue rowsPriorityQueue() const { return built_.settings.priorityQueue; }
    const std::string& rowsQuery() const { return built_.settings.query; }
    std::int64_t revision() const { return revision_; }
    bool hasLoadedRows() const { return hasLoadedRows_; }
    const Built& built() const { return built_; }
    const ThreadRowRef& retainedSelectedRow() const { return retainedSelectedRow_; }

    // The view settings; each write rebuilds from the snapshot (segment,
    // queue and search only when they change).
    OSSegment segment() const { return segment_; }
    void setSegment(OSSegment segment);
    InboxPriorityQueue priorityQueue() const { return priorityQueue_; }
    void setPriorityQueue(InboxPriorityQueue queue);
    const InboxFilter& filter() const { return filter_; }
    void setFilter(InboxFilter filter);
    InboxGrouping grouping() const { return grouping_; }
    void setGrouping(InboxGrouping grouping);
    const std::string& query() const { return search.text.get(); }
    void setQuery(const std::string& text);

    void apply(const InboxPreset& preset);
    bool matches(const InboxPreset& preset) const;
    void resetView();

    // The selection, read marking, marks and bulk actions.
    ThreadRowRef selectedRow() const;
    const std::optional<std::string>& selectedId() const { return selection.id.get(); }
    void setSelectedId(const std::optional<std::string>& id);
    void markSelectedRead();
    bool readPending(const std::string& threadId) const { return pendingReadThreads_.count(threadId) > 0; }
    const std::set<std::string>& marked() const { return marked_; }
    void toggleMark(const std::string& id);
    void markRange(const std::string& to);
    void clearMarks();
    std::vector<ThreadRowRef> markedRows() const;
    int bulkStage(const std::string& stage);
    int bulkTag(const std::string& tag);
    int bulkAssign(const std::optional<std::string>& memberId, TeamSlot slot);

    // What the store changes touched: other worlds compare these.
    std::int64_t surfaceEpoch(WorkspaceSurface surface) const;
    std::int64_t panelRevision(const std::string& person) const;

    // The build pass: a pure function of its arguments, the signed-in actor
    // and the store. `source` null loads every row first.
    static Built build(const Settings& settings, const InboxScope& scope, std::shared_ptr<InboxSnapshot> source,
                       TavikDB& db, double now);

    // Holders that views observe on their own.
    struct Selection {
        Observed<std::optional<std::string>> id;
    } selection;
    struct Search {
        Observed<std::string> text;
    } search;

    // View state of the inbox screens, kept for the model's life.
    Observed<std::optional<double>> calendarJump;
    Observed<std::optional<std::string>> forcedHoverId;
    Observed<std::string> panelTab{"Profile"};
    Observed<bool> filterPanelOpen{false};
    Observed<bool> intelOpen{false};
    Observed<std::optional<InboxIntel>> intel;
    Observed<std::optional<std::string>> teamSelectedId;
    Observed<std::int64_t> teamReadStamp{0};
    Observed<std::string> channelDraft;
    Observed<std::string> teamTab{"Overview"};
    Observed<std::int64_t> channelStamp{0};
    Observed<std::int64_t> intelToggles{0};
    Observed<std::set<std::string>> collapsed;

private:
    // One build's inputs, taken on the main thread.
    struct Job {
        std::uint64_t generation = 0;
        std::string identity;
        Settings settings;
        InboxScope scope;
        bool storeDirty = false;  // read the store's changes since the snapshot
        bool fullLoad = false;    // load every row
    };
    // What the worker hands back: a whole new build, or the changed
    // conversations to patch into the published one (neither: nothing
    // changed).
    struct Outcome {
        std::uint64_t generation = 0;
        std::string identity;
        bool loadedAll = false;
        std::uint64_t rowsRead = 0;
        std::shared_ptr<Built> full;
        bool rowsDiffer = false;
        bool groupsDiffer = false;
        bool countsDiffer = false;
        bool facetsDiffer = false;
        bool readStore = false;  // `delta` holds the store's changes since the snapshot
        InboxDelta delta;
        std::set<std::string> searchPeople;
        std::set<std::string> searchMoved;  // people the message search now finds or no longer finds
    };
    struct Patched {
        bool rows = false;
        bool counts = false;
        bool facets = false;
        std::set<std::string> changed;
        std::map<std::string, ThreadRowRef> listed;  // each patched person's row in `rows` now, or null
    };

    static std::string identity();
    Settings settings() const;
    void willChange();
    void reloadBody();
    Outcome run(const Job& job) const;
    void complete(Outcome outcome);
    Patched patch(const Outcome& outcome);
    // `listed` knows, for the people a patch touched, their row in `rows`;
    // everyone else's is as before (null after a whole new build).
    void publish(bool changed, const std::map<std::string, ThreadRowRef>* listed);
    ThreadRowRef firstRowWithId(const std::string& id) const;
    // Selects `id`, whose first row in `rows` is `listed` (null: none).
    void select(const std::optional<std::string>& id, ThreadRowRef listed);

    void onChanges(const std::vector<TavikDB::Change>& batch);
    void invalidateSurfaces(const std::vector<TavikDB::Change>& batch);
    // `seq`: the batch's last change-log row.
    void applyImpact(const InboxRefreshImpact& impact, std::int64_t seq);
    bool flushPanelChanges(const std::set<std::string>& changed);
    void scheduleRenewal();

    Env env_;
    Subscribers<> observers_;
    Built built_;
    std::int64_t revision_ = 0;
    bool hasLoadedRows_ = false;

    OSSegment segment_ = OSSegment::all;
    InboxPriorityQueue priorityQueue_ = InboxPriorityQueue::all;
    InboxFilter filter_;
    InboxGrouping grouping_ = InboxGrouping::recent;

    // Reload state.
    bool reloadScheduled_ = false;
    bool reloadRunning_ = false;
    bool reloadPending_ = false;
    std::uint64_t reloadGeneration_ = 0;
    bool storeDirty_ = true;  // the store changed since the snapshot was read
    // A batch that arrived while a build ran: if that build's rows do not
    // reach this change-log row, another build follows.
    std::int64_t awaitedSeq_ = 0;
    bool fullLoad_ = true;  // the next build must load every row
    std::string sourceIdentity_;

    // Selection, marks and read marking.
    ThreadRowRef retainedSelectedRow_;
    std::optional<InboxSelectionContext> publishedSelectionContext_;
    ThreadRowRef selectedListed_;  // the selected person's first row in `rows`, kept current
    std::set<std::string> pendingReadThreads_;
    std::set<std::string> marked_;
    std::optional<std::string> rangeAnchor_;

    // Targeted refresh.
    std::map<WorkspaceSurface, std::int64_t> surfaceEpochs_;
    std::int64_t panelEpochAll_ = 0;
    std::unordered_map<std::string, std::int64_t> panelEpoch_;
    bool pendingPanelAll_ = false;
    std::set<std::string> pendingPanelLeads_;

    std::atomic<int> impactsInFlight_{0};
    std::uint64_t buildsStarted_ = 0;
    std::uint64_t buildsPublished_ = 0;
    std::uint64_t rowsRead_ = 0;
    bool shown_ = false;
    bool renewalScheduled_ = false;

    PostGuard guard_;
    Subscription storeWatch_;
    Subscription rosterWatch_;
    std::atomic<bool> afterPublishQueued_{false};
    // Last, so they stop (finishing what they run) before anything above goes.
    SerialQueue afterPublishQueue_{"tavik.inbox.avatars"};
    SerialQueue impactQueue_{"tavik.inbox.impact"};
    SerialQueue buildQueue_{"tavik.inbox.build"};
};

}  // namespace tavik
