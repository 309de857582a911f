// The selected conversation, its read mark, the marks of the bulk bar and
// the bulk stage, tag and assignment actions.
#include "core/messaging/inbox_model.h"

#include "core/health/product_telemetry.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/message_notifications.h"
#include "core/store/statement.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavik {
namespace {

void refreshNotificationsSoon() { MessageNotifications::refresh(); }

// Clears the thread's unread count only while the thread still shows the
// count and the last message the row was loaded with: a message that came
// in meanwhile keeps it unread.
bool writeInboxRead(TavikDB& db, const std::string& identity, const ThreadRowModel& row, double at) {
    if (Actor::accessIdentity() != identity) return false;
    return db.apply("threads", row.threadId, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        if (Actor::accessIdentity() != identity) return false;
        Statement st(
            h, "UPDATE threads SET unread = 0, updated_at = ?\nWHERE id = ? AND unread = ? AND last_message_at IS ?");
        if (!st) return false;
        st.bind(1, at).bind(2, row.threadId).bind(3, row.unread);
        if (row.listedAt)
            st.bind(4, *row.listedAt);
        else
            st.bindNull(4);
        return st.step() == SQLITE_DONE;
    });
}

}  // namespace

ThreadRowRef InboxModel::selectedRow() const {
    const auto& id = selection.id.get();
    if (!id) return nullptr;
    if (selectedListed_) return selectedListed_;
    if (retainedSelectedRow_ && retainedSelectedRow_->id == *id) return retainedSelectedRow_;
    return nullptr;
}

void InboxModel::setSelectedId(const std::optional<std::string>& id) {
    select(id, id && *id != selection.id.get().value_or("") ? firstRowWithId(*id) : selectedListed_);
}

void InboxModel::select(const std::optional<std::string>& id, ThreadRowRef listed) {
    const auto& current = selection.id.get();
    if (id && id != current) {
        MainThread::post([] { ProductTelemetry::event(ProductEvent::conversationOpened, nlohmann::json::object()); });
    }
    if (id == current) {
        markSelectedRead();
        return;
    }
    willChange();
    selectedListed_ = id ? std::move(listed) : nullptr;
    selection.id.set(id);
    markSelectedRead();
    refreshNotificationsSoon();
}

void InboxModel::markSelectedRead() {
    const ThreadRowRef row = selection.id.get() ? selectedListed_ : nullptr;
    if (!row || row->unread <= 0 || row->threadId.empty()) return;
    if (!pendingReadThreads_.insert(row->threadId).second) return;
    const std::string identity = Actor::accessIdentity();
    const double at = env_.clock.now();
    impactQueue_.async([this, row, identity, at] {
        writeInboxRead(env_.db, identity, *row, at);
        MainThread::post(guard_, [this, threadId = row->threadId, identity] {
            pendingReadThreads_.erase(threadId);
            if (Actor::accessIdentity() == identity) refreshNotificationsSoon();
        });
    });
}

void InboxModel::toggleMark(const std::string& id) {
    willChange();
    if (!marked_.erase(id)) marked_.insert(id);
    rangeAnchor_ = id;
}

void InboxModel::markRange(const std::string& to) {
    std::vector<std::string_view> ids;
    for (const auto& group : built_.groups)
        for (const auto& row : group.rows) ids.push_back(row->id);
    const auto anchor = rangeAnchor_ ? std::find(ids.begin(), ids.end(), *rangeAnchor_) : ids.end();
    const auto target = std::find(ids.begin(), ids.end(), to);
    if (anchor == ids.end() || target == ids.end()) {
        toggleMark(to);
        return;
    }
    willChange();
    for (auto it = std::min(anchor, target); it <= std::max(anchor, target); ++it) marked_.emplace(*it);
}

void InboxModel::clearMarks() {
    willChange();
    marked_.clear();
    rangeAnchor_.reset();
}

std::vector<ThreadRowRef> InboxModel::markedRows() const {
    std::vector<ThreadRowRef> out;
    if (marked_.empty()) return out;
    for (const auto& row : built_.rows)
        if (marked_.count(row->id)) out.push_back(row);
    return out;
}

int InboxModel::bulkStage(const std::string& stage) {
    int moved = 0;
    for (const auto& row : markedRows())
        moved += LeadServices::setStage(row->id, stage, LeadActor::human, "Changed in bulk") ? 1 : 0;
    reload(false);
    return moved;
}

int InboxModel::bulkTag(const std::string& tag) {
    int tagged = 0;
    for (const auto& row : markedRows()) tagged += LeadServices::applyTag(tag, row->id) ? 1 : 0;
    reload(false);
    return tagged;
}

int InboxModel::bulkAssign(const std::optional<std::string>& memberId, TeamSlot slot) {
    env_.team.load();
    std::optional<TeamMember> member;
    if (memberId) {
        const auto& members = env_.team.members();
        const auto found =
            std::find_if(members.begin(), members.end(), [&](const TeamMember& m) { return m.id == *memberId; });
        // A member who is not on the roster (left, or never was) assigns
        // nobody: clearing every marked lead's slot is not what was asked.
        if (found == members.end()) return 0;
        member = *found;
    }
    int assigned = 0;
    for (const auto& row : markedRows())
        assigned += env_.team.assign(member, slot, row->id, LeadActor::human, "") ? 1 : 0;
    reload(false);
    return assigned;
}

}  // namespace tavik
