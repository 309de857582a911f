// The build pass, and the patch that carries a few changed conversations
// into a published build without building it again. Both decide with the
// same rules, one row at a time, so a patched build equals a fresh one.
#include "core/messaging/inbox_model.h"

#include "core/messaging/inbox_priority_context.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/message_search.h"
#include "core/messaging/search_fold.h"
#include "core/team/actor.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace tavik {
namespace {

// At most this many people are patched in place; more rebuild on the worker.
constexpr std::size_t kInboxPatchMost = 16;
// How many people the message search may add to a search.
constexpr int kInboxSearchPeople = 300;

std::string inboxTrimmedQuery(const std::string& query) {
    const auto first = query.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = query.find_last_not_of(" \t");
    return query.substr(first, last - first + 1);
}

bool inboxRankedBefore(const ThreadRowRef& a, const ThreadRowModel& b) {
    return InboxTriage::before(a->triage, b.triage, a->id, b.id);
}

// Which conversations a build lists, one row at a time.
class InboxRules {
public:
    InboxRules(const InboxModel::Settings& settings, const InboxScope& scope, const std::set<std::string>& searchPeople,
               double now)
        : settings_(settings),
          scope_(scope),
          searchPeople_(searchPeople),
          owner_(scope.role == "owner"),
          seesAll_(owner_ || scope.role == "manager"),
          needle_(SearchFold::fold(inboxTrimmedQuery(settings.query))),
          searching_(!needle_.empty()),
          filter_(settings.filter),
          unreadView_(settings.segment == OSSegment::unread || settings.filter.unreadOnly),
          now_(now) {
        // The unread condition is the last step, after the candidates.
        filter_.unreadOnly = false;
        filterOn_ = filter_.isOn();
    }

    double now() const { return now_; }

    // The row as the signed-in teammate sees it, or none when they may not:
    // owners see everything, others neither private nor archived
    // conversations; beyond owners and managers a teammate sees the leads
    // they set or close and the ones they help on, where the follow-up
    // fields are not theirs to act on.
    ThreadRowRef scoped(const ThreadRowRef& source) const {
        const ThreadRowModel& row = *source;
        if (!owner_ && (row.isPrivate || row.archived)) return nullptr;
        const bool mine = row.setterId == scope_.me || row.closerId == scope_.me;
        const bool helped = !owner_ && scope_.helping.count(row.id) > 0;
        if (!seesAll_ && !mine && !helped) return nullptr;
        const bool helping = helped && !mine;
        if (row.helping == helping && (!helping || (!row.followUpAt && !row.automaticFollowUp))) return source;
        auto copy = std::make_shared<ThreadRowModel>(row);
        copy->helping = helping;
        if (helping) {
            copy->followUpAt.reset();
            copy->automaticFollowUp.reset();
        }
        return copy;
    }

    // What one seen row counts in each segment (sign -1 takes it away).
    static void count(std::map<OSSegment, std::int64_t>& counts, const ThreadRowModel& row, int sign) {
        if (row.archived) {
            counts[OSSegment::archive] += sign;
            return;
        }
        counts[OSSegment::all] += sign;
        if (row.triage && row.triage->sales) counts[OSSegment::sales] += sign;
        if (row.triage && row.triage->automation) counts[OSSegment::automations] += sign;
        if (row.unread > 0) counts[OSSegment::unread] += sign;
        if (InboxPriorityQueues::includes(row)) counts[OSSegment::priority] += sign;
    }

    // A seen row the segment, filter and search keep: the rows the
    // selection may stay on.
    bool candidate(const ThreadRowModel& row) const {
        if (!inSegment(row)) return false;
        if (filterOn_ && !filter_.matches(row, now_)) return false;
        if (!searching_) return true;
        return SearchFold::contains(row.searchText, needle_) || searchPeople_.count(row.id) > 0;
    }

    // A candidate that also meets the unread condition: a row of the list.
    bool listed(const ThreadRowModel& row) const { return candidate(row) && (!unreadView_ || row.unread != 0); }

private:
    bool inSegment(const ThreadRowModel& row) const {
        if (row.archived) return settings_.segment == OSSegment::archive;
        switch (settings_.segment) {
            case OSSegment::priority:
                return InboxPriorityQueues::includes(row);
            case OSSegment::sales:
                return row.triage && row.triage->sales;
            case OSSegment::automations:
                return row.triage && row.triage->automation;
            case OSSegment::all:
            case OSSegment::unread:
                return true;
            case OSSegment::archive:
                return false;
        }
        return false;
    }

    const InboxModel::Settings& settings_;
    const InboxScope& scope_;
    const std::set<std::string>& searchPeople_;
    bool owner_;
    bool seesAll_;
    std::string needle_;
    bool searching_;
    InboxFilter filter_;
    bool filterOn_ = false;
    bool unreadView_;
    double now_;
};

std::map<OSSegment, std::int64_t> inboxZeroCounts() {
    std::map<OSSegment, std::int64_t> counts;
    for (auto s : OSSegments::kAll) counts[s] = 0;
    return counts;
}

ThreadRowRef inboxWithContext(const ThreadRowRef& row, double now) {
    auto copy = std::make_shared<ThreadRowModel>(*row);
    copy->priorityContext = InboxPriorityContext::make(*row, now);
    return copy;
}

bool inboxSameRows(const std::vector<ThreadRowRef>& a, const std::vector<ThreadRowRef>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ThreadRowRef& x, const ThreadRowRef& y) { return x == y || *x == *y; });
}

}  // namespace

InboxScope InboxScope::current() {
    InboxScope scope;
    scope.role = Actor::role();
    scope.me = Actor::me();
    if (scope.role != "owner") scope.helping = LeadServices::leadsHelping();
    return scope;
}

InboxModel::Built InboxModel::build(const Settings& settings, const InboxScope& scope,
                                    std::shared_ptr<InboxSnapshot> source, TavikDB& db, double now) {
    Built b;
    b.settings = settings;
    b.scope = scope;
    b.now = now;
    b.source = source ? std::move(source) : InboxSource::load(db, now);
    const std::string needle = inboxTrimmedQuery(settings.query);
    if (!needle.empty()) b.searchPeople = MessageSearch::people(db, needle, kInboxSearchPeople);
    const InboxRules rules(b.settings, b.scope, b.searchPeople, now);

    b.counts = inboxZeroCounts();
    std::vector<ThreadRowRef> live;
    std::vector<ThreadRowRef> listed;
    live.reserve(b.source->rows.size());
    for (const auto& source : b.source->rows) {
        ThreadRowRef row = rules.scoped(source);
        if (!row) continue;
        InboxRules::count(b.counts, *row, 1);
        if (rules.listed(*row)) listed.push_back(row);
        if (!row->archived) live.push_back(std::move(row));
    }
    b.facets = InboxFacets::compute(live, now);

    if (settings.segment != OSSegment::priority) {
        b.groups = InboxGrouper::build(listed, settings.grouping, now);
        b.rows = std::move(listed);
        return b;
    }
    const auto groups = InboxPriorityQueues::groups(listed);
    b.priorityCounts = InboxPriorityQueues::counts(groups);
    auto queued = InboxPriorityQueues::rows(settings.priorityQueue, groups);
    std::stable_sort(queued.begin(), queued.end(),
                     [](const ThreadRowRef& a, const ThreadRowRef& b) { return inboxRankedBefore(a, *b); });
    b.rows.reserve(queued.size());
    for (const auto& row : queued) b.rows.push_back(inboxWithContext(row, now));
    b.groups = {InboxGroup{"priority.rows", "", b.rows, std::nullopt}};
    return b;
}

ThreadRowRef InboxModel::Built::selectionCandidate(const std::string& id) const {
    if (!source) return nullptr;
    const InboxRules rules(settings, scope, searchPeople, now);
    ThreadRowRef best;
    std::size_t bestPlace = InboxPriorityQueues::kGroupOrder.size();
    for (const auto& handle : source->rowsOf(id)) {
        ThreadRowRef row = rules.scoped(handle);
        if (!row || !rules.candidate(*row)) continue;
        if (settings.segment != OSSegment::priority) return row;
        // The queue lists each conversation at its first place in group order.
        for (std::size_t place = 0; place < bestPlace; ++place) {
            const auto q = InboxPriorityQueues::kGroupOrder[place];
            if (settings.priorityQueue != InboxPriorityQueue::all && settings.priorityQueue != q) continue;
            if (!InboxPriorityQueues::holds(q, *row)) continue;
            best = row;
            bestPlace = place;
            break;
        }
    }
    return best;
}

InboxModel::Outcome InboxModel::run(const Job& job) const {
    Outcome out;
    out.generation = job.generation;
    out.identity = job.identity;
    const double now = env_.clock.now();
    const Built& base = built_;
    const auto buildFrom = [&](std::shared_ptr<InboxSnapshot> source) {
        out.loadedAll = !source;
        out.full = std::make_shared<Built>(build(job.settings, job.scope, std::move(source), env_.db, now));
        const Built& b = *out.full;
        if (out.loadedAll) out.rowsRead += b.source->rows.size();
        out.rowsDiffer = !inboxSameRows(base.rows, b.rows);
        out.groupsDiffer = !(base.groups == b.groups);
        out.countsDiffer = base.counts != b.counts;
        out.facetsDiffer = !(base.facets == b.facets);
        std::unordered_map<std::string_view, const ThreadRowModel*> before;
        before.reserve(base.rows.size());
        for (const auto& row : base.rows) before.emplace(row->id, row.get());
        for (const auto& row : b.rows) {
            const auto was = before.find(row->id);
            if (was == before.end() || !(*was->second == *row)) out.full->changed.insert(row->id);
        }
    };
    if (job.fullLoad || !base.source) {
        buildFrom(nullptr);
        return out;
    }
    const bool sameView = job.settings == base.settings && job.scope == base.scope;
    if (!job.storeDirty) {
        if (!sameView) buildFrom(base.source);
        return out;
    }
    InboxDelta delta = InboxSource::since(env_.db, *base.source, now);
    out.rowsRead = static_cast<std::uint64_t>(delta.rowsStepped);
    if (delta.full) {
        buildFrom(nullptr);
        return out;
    }
    const std::string needle = inboxTrimmedQuery(job.settings.query);
    if (!needle.empty()) out.searchPeople = MessageSearch::people(env_.db, needle, kInboxSearchPeople);
    std::set_symmetric_difference(base.searchPeople.begin(), base.searchPeople.end(), out.searchPeople.begin(),
                                  out.searchPeople.end(), std::inserter(out.searchMoved, out.searchMoved.end()));
    // People with more than one conversation are rare; their places in the
    // queues depend on each other, so they take the rebuild below.
    bool patchable = sameView && delta.people.size() + out.searchMoved.size() <= kInboxPatchMost;
    for (const auto& person : delta.people) {
        if (!patchable) break;
        const auto fresh = std::count_if(delta.rows.begin(), delta.rows.end(),
                                         [&](const ThreadRowRef& row) { return row->id == person; });
        patchable = fresh <= 1 && base.source->byPerson.count(person) <= 1;
    }
    for (const auto& person : out.searchMoved) {
        if (!patchable) break;
        patchable = base.source->byPerson.count(person) <= 1;
    }
    if (patchable) {
        out.readStore = true;
        out.delta = std::move(delta);
        return out;
    }
    auto source = std::make_shared<InboxSnapshot>(*base.source);
    source->replace(delta.people, delta.rows);
    source->seq = delta.seq;
    source->review = std::move(delta.review);
    buildFrom(std::move(source));
    return out;
}

InboxModel::Patched InboxModel::patch(const Outcome& outcome) {
    Built& b = built_;
    Patched result;
    const InboxDelta& delta = outcome.delta;
    std::set<std::string> people = delta.people;
    people.insert(outcome.searchMoved.begin(), outcome.searchMoved.end());
    const InboxRules before(b.settings, b.scope, b.searchPeople, b.now);
    const InboxRules after(b.settings, b.scope, outcome.searchPeople, b.now);
    const auto countsBefore = b.counts;
    const auto facetsBefore = b.facets;
    const bool ranked = b.settings.segment == OSSegment::priority;
    const auto queue = b.settings.priorityQueue;

    // First what each person's row was and is now, and their counts; then
    // the lists: rows that stay are moved in place, the others leave before
    // any arrive (a conversation that moved to another person is briefly
    // the same thread twice otherwise).
    struct Shown {
        std::string person;
        ThreadRowRef before;                  // as listed
        const ThreadRowModel* was = nullptr;  // alive while `before` is not replaced
        ThreadRowRef after;
        bool stays = false;  // the same conversation is listed before and after
    };
    std::vector<Shown> shown;
    for (const auto& person : people) {
        const auto oldRows = b.source->rowsOf(person);
        std::vector<ThreadRowRef> newRows;
        if (delta.people.count(person)) {
            std::copy_if(delta.rows.begin(), delta.rows.end(), std::back_inserter(newRows),
                         [&](const ThreadRowRef& row) { return row->id == person; });
        } else {
            newRows = oldRows;
        }
        const ThreadRowRef was = oldRows.empty() ? nullptr : before.scoped(oldRows.front());
        const ThreadRowRef now = newRows.empty() ? nullptr : after.scoped(newRows.front());
        if (was) {
            InboxRules::count(b.counts, *was, -1);
            if (!was->archived) b.facets.adjust(*was, b.now, -1);
        }
        if (now) {
            InboxRules::count(b.counts, *now, 1);
            if (!now->archived) b.facets.adjust(*now, b.now, 1);
        }
        // Priority counts follow every row of the list; the ranked rows only
        // those of the chosen queue.
        const bool wasListed = was && before.listed(*was);
        const bool nowListed = now && after.listed(*now);
        if (ranked) {
            for (auto q : InboxPriorityQueues::kGroupOrder) {
                if (wasListed && InboxPriorityQueues::holds(q, *was)) --b.priorityCounts[q];
                if (nowListed && InboxPriorityQueues::holds(q, *now)) ++b.priorityCounts[q];
            }
            b.priorityCounts[InboxPriorityQueue::all] += int(nowListed) - int(wasListed);
        }
        Shown entry{person, nullptr, nullptr, nullptr};
        if (wasListed && (!ranked || InboxPriorityQueues::holds(queue, *was))) {
            entry.before = was;
            entry.was = was.get();
        }
        if (nowListed && (!ranked || InboxPriorityQueues::holds(queue, *now)))
            entry.after = ranked ? inboxWithContext(now, b.now) : now;
        entry.stays = entry.was && entry.after && entry.was->threadId == entry.after->threadId;
        shown.push_back(std::move(entry));
    }

    const auto rankedLess = [](const ThreadRowModel& x, const ThreadRowModel& y) {
        return InboxTriage::before(x.triage, y.triage, x.id, y.id);
    };
    const bool oneGroup = ranked || b.settings.grouping == InboxGrouping::recent;
    const auto edit = [&](const ThreadRowModel* was, const ThreadRowRef& after) {
        ThreadRowRef taken = ranked ? InboxListOrder::replace(b.rows, was, after, rankedLess)
                                    : InboxListOrder::replace(b.rows, was, after, InboxListOrder::before);
        if (oneGroup) {
            if (ranked)
                InboxListOrder::replace(b.groups.front().rows, was, after, rankedLess);
            else
                InboxListOrder::replace(b.groups.front().rows, was, after, InboxListOrder::before);
        } else {
            if (was) InboxGrouper::remove(b.groups, *was, b.settings.grouping);
            if (after) InboxGrouper::insert(b.groups, after, b.settings.grouping);
        }
        return taken;
    };
    for (auto& s : shown)
        if (s.stays) s.before = edit(s.was, s.after);
    for (auto& s : shown)
        if (!s.stays && s.was) s.before = edit(s.was, nullptr);
    for (auto& s : shown)
        if (!s.stays && s.after) edit(nullptr, s.after);

    for (const auto& s : shown) {
        const bool differs =
            static_cast<bool>(s.before) != static_cast<bool>(s.after) || (s.before && !(*s.before == *s.after));
        if (differs) result.rows = true;
        if (s.after && differs) result.changed.insert(s.person);
        result.listed[s.person] = s.after;
    }

    if (outcome.readStore) {
        b.source->replace(delta.people, delta.rows);
        b.source->seq = delta.seq;
        b.source->review = delta.review;
        b.searchPeople = outcome.searchPeople;
    }
    result.counts = countsBefore != b.counts;
    result.facets = !(facetsBefore == b.facets);
    return result;
}

}  // namespace tavik
