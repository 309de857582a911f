#include "core/leads/assignment_editor.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/tavik_sync.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/error.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace tavik {

namespace {

// The last snapshot an account loaded or saved, kept for the life of the
// process so a reopened settings window shows the policy at once. Touched on
// the main thread only.
struct RememberedSnapshot {
    std::string key;
    AssignmentSnapshot snapshot;
    double at = 0;
};

std::optional<RememberedSnapshot>& remembered() {
    static std::optional<RememberedSnapshot> value;
    return value;
}

bool holdsSlot(const AssignmentPerson& person, const std::string& slot) {
    return person.role == "owner" || person.role == "both" || person.role == slot;
}

}  // namespace

AssignmentEditor::AssignmentEditor() : AssignmentEditor(Env{}) {}

AssignmentEditor::AssignmentEditor(Env env) : env_(std::move(env)) {
    if (!env_.runTask) env_.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
    scope_ = identity();
    const auto& kept = remembered();
    if (!scope_.empty() && kept && kept->key == scope_) adopt(kept->snapshot, kept->at);
}

AssignmentEditor::~AssignmentEditor() = default;

void AssignmentEditor::forgetRemembered() { remembered().reset(); }

std::string AssignmentEditor::identity() {
    const auto account = AccountCredential::current();
    if (!account) return {};
    // Any change of account, team or role gives another key; the workspace
    // access identity makes a switch of workspace count too.
    return account->id.value_or("") + "#" + account->email + "#" + account->team.value_or("") + "#" +
           account->role.value_or("") + "#" + Actor::accessIdentity();
}

const Clock& AssignmentEditor::clock() const { return env_.clock ? *env_.clock : Clock::system(); }

void AssignmentEditor::setDraft(AssignmentPolicy draft) {
    if (draft == draft_) return;
    draft_ = std::move(draft);
    changed();
}

void AssignmentEditor::setSlot(std::string slot) {
    if (slot == slot_) return;
    slot_ = std::move(slot);
    changed();
}

void AssignmentEditor::clearNotice() {
    if (!notice_) return;
    notice_.reset();
    changed();
}

void AssignmentEditor::clearPreview() {
    if (!preview_) return;
    preview_.reset();
    changed();
}

void AssignmentEditor::setSource(std::string source) {
    if (source == source_) return;
    source_ = std::move(source);
    changed();
}

void AssignmentEditor::setOpening(std::string opening) {
    if (opening == opening_) return;
    opening_ = std::move(opening);
    changed();
}

bool AssignmentEditor::dirty() const { return snapshot_ && !(draft_ == snapshot_->policy); }

const AssignmentPlan& AssignmentEditor::plan() const { return slot_ == "setter" ? draft_.setter : draft_.closer; }

void AssignmentEditor::setPlan(AssignmentPlan plan) {
    (slot_ == "setter" ? draft_.setter : draft_.closer) = std::move(plan);
    notice_.reset();
    preview_.reset();
    changed();
}

std::optional<AssignmentPerson> AssignmentEditor::person(const std::string& id) const {
    if (!snapshot_) return std::nullopt;
    for (const auto& p : snapshot_->team)
        if (p.id == id) return p;
    return std::nullopt;
}

nlohmann::json AssignmentEditor::payload() const {
    try {
        // Written out and read back as it will travel, so text that cannot
        // be sent (invalid UTF-8) fails here rather than in the call.
        auto parsed = nlohmann::json::parse(draft_.toJson().dump());
        return parsed.is_object() ? parsed : nlohmann::json::object();
    } catch (const nlohmann::json::exception& e) {
        throw Error("tavik.json", e.id, std::string("The assignment policy could not be written: ") + e.what());
    }
}

void AssignmentEditor::request(const std::string& action) {
    const std::string key = identity();
    bool emptied = false;
    if (key != scope_) {
        // Another account, team or role: nothing loaded belongs to it.
        scope_ = key;
        snapshot_.reset();
        draft_ = AssignmentPolicy{};
        loadedAt_ = kDistantPast;
        remembered().reset();
        preview_.reset();
        emptied = true;
    }
    const bool skip = busy_ || (action == "load" && snapshot_ && (dirty() || clock().now() - loadedAt_ < kReloadAfter));
    if (skip) {
        if (emptied) changed();
        return;
    }

    AssignmentPolicy before = draft_;
    busy_ = true;
    refreshing_ = action == "load";
    error_.reset();
    notice_.reset();

    nlohmann::json body = {{"action", action}};
    if (action != "load") {
        try {
            body["policy"] = payload();
        } catch (const std::exception& e) {
            error_ = e.what();
            busy_ = false;
            refreshing_ = false;
            changed();
            return;
        }
        // The stamp of the policy the edits started from, not its version.
        body["expectedVersion"] = snapshot_ ? nlohmann::json(snapshot_->policy.updatedAt) : nlohmann::json(0);
        if (action == "preview") {
            body["slot"] = slot_;
            body["source"] = source_;
            body["text"] = opening_;
        }
    }
    changed();

    env_.runTask(
        [this, alive = alive_.watch(), action, key, before = std::move(before), body = std::move(body)]() mutable {
            std::optional<nlohmann::json> reply;
            std::optional<std::string> failure;
            try {
                reply = TavikSync::callGateway(kPath, body);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            MainThread::post([this, alive, action = std::move(action), key = std::move(key), before = std::move(before),
                              reply = std::move(reply), failure = std::move(failure)]() mutable {
                if (alive.expired()) return;
                land(action, key, before, std::move(reply), std::move(failure));
            });
        });
}

void AssignmentEditor::land(const std::string& action, const std::string& key, const AssignmentPolicy& before,
                            std::optional<nlohmann::json> reply, std::optional<std::string> failure) {
    if (failure) {
        error_ = std::move(failure);
    } else if (identity() != key) {
        // Asked for an account no longer signed in: dropped without a word.
    } else if (action == "preview") {
        const nlohmann::json* found = nullptr;
        if (reply->is_object()) {
            const auto it = reply->find("preview");
            if (it != reply->end() && it->is_object()) found = &*it;
        }
        std::string name = "Unassigned";
        std::string why = "No eligible teammate";
        if (found) {
            const auto n = found->find("memberName");
            if (n != found->end() && n->is_string() && !n->get_ref<const std::string&>().empty())
                name = n->get<std::string>();
            const auto w = found->find("why");
            if (w != found->end() && w->is_string()) why = w->get<std::string>();
        }
        preview_ = name + " \u00B7 " + why;
    } else {
        std::string problem;
        auto decoded = AssignmentSnapshot::fromJson(*reply, problem);
        if (!decoded) {
            error_ = "The assignment settings could not be read. " + problem;
        } else {
            const double now = clock().now();
            if (!key.empty()) remembered() = RememberedSnapshot{key, *decoded, now};
            // A load that the user edited past is not adopted: it would
            // overwrite their edits.
            if (action != "load" || draft_ == before) {
                adopt(std::move(*decoded), now);
                if (action == "save") notice_ = kSaved;
            }
        }
    }
    busy_ = false;
    refreshing_ = false;
    changed();
}

void AssignmentEditor::adopt(AssignmentSnapshot snapshot, double at) {
    snapshot_ = std::move(snapshot);
    draft_ = snapshot_->policy;
    loadedAt_ = at;
    reconcile();
}

void AssignmentEditor::reconcile() {
    if (!snapshot_) return;
    for (const char* slot : {"setter", "closer"}) {
        AssignmentPlan plan = std::string(slot) == "setter" ? draft_.setter : draft_.closer;
        std::vector<std::string> ids;
        for (const auto& person : snapshot_->team)
            if (holdsSlot(person, slot)) ids.push_back(person.id);
        const auto isEligible = [&](const std::string& id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };

        std::erase_if(plan.members, [&](const AssignmentMember& m) { return !isEligible(m.id); });
        for (const auto& id : ids) {
            const bool present = std::any_of(plan.members.begin(), plan.members.end(),
                                             [&](const AssignmentMember& m) { return m.id == id; });
            if (!present) plan.members.push_back(AssignmentMember::forTeammate(id));
        }
        std::erase_if(plan.rules, [&](const AssignmentException& r) { return !isEligible(r.target); });

        std::int64_t total = 0;
        for (const auto& m : plan.members) total += m.share;
        if (!plan.members.empty() && total != 100) {
            const int n = static_cast<int>(plan.members.size());
            for (int i = 0; i < n; ++i) {
                auto& m = plan.members[static_cast<std::size_t>(i)];
                m.locked = false;
                m.min = 0;
                m.max = 100;
                m.share = 100 / n + (i < 100 % n ? 1 : 0);
            }
            notice_ = kTeamChanged;
        }
        (std::string(slot) == "setter" ? draft_.setter : draft_.closer) = std::move(plan);
    }
}

Subscription AssignmentEditor::observe(std::function<void()> changed) const { return changed_.add(std::move(changed)); }

}  // namespace tavik
