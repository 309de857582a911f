#pragma once
// The model behind the lead-assignment settings screens: a draft of the
// workspace's assignment policy, the last snapshot the gateway sent, and the
// state of the one request in flight. It loads, saves and previews through
// "/team/assignments" and keeps the draft in step with the team the server
// reports: each slot's members are exactly the teammates eligible for it, and
// a split that no longer totals 100 is reset to an even one with a notice.
//
// The data belongs to the signed-in account (its id, e-mail, team, role and
// workspace access identity): a change of any of them empties the editor at
// its next request, and a reply that lands after the change is dropped. The
// last snapshot of an account is remembered for the life of the process, so
// an editor made again for the same account starts loaded without a call.
//
// Only one request runs at a time; another asked meanwhile is dropped, not
// queued. A "load" is skipped while the draft has unsaved edits or within 30
// seconds of the last snapshot's arrival.
//
// The editor checks no role: its hosts decide who sees it and the server
// decides whether a save is accepted. Main thread only.
#include "core/leads/assignment_policy.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace tavik {

class Clock;

class AssignmentEditor {
public:
    static constexpr const char* kPath = "/team/assignments";
    static constexpr const char* kTeamChanged = "Your team changed. Review the updated split before saving.";
    static constexpr const char* kSaved = "Saved. Applies to future assignments.";
    static constexpr double kReloadAfter = 30;  // seconds
    static constexpr double kDistantPast = std::numeric_limits<double>::lowest();

    struct Env {
        // Runs the blocking gateway call off the main thread; null: a thread of its own.
        std::function<void(std::function<void()>)> runTask;
        // Stamps arrivals and times the reload window; null: the system clock.
        const Clock* clock = nullptr;
    };

    AssignmentEditor();
    explicit AssignmentEditor(Env env);
    ~AssignmentEditor();
    AssignmentEditor(const AssignmentEditor&) = delete;
    AssignmentEditor& operator=(const AssignmentEditor&) = delete;

    const std::optional<AssignmentSnapshot>& snapshot() const { return snapshot_; }
    const AssignmentPolicy& draft() const { return draft_; }
    // Replaces the draft (discarding edits sets it back to the snapshot's policy).
    void setDraft(AssignmentPolicy draft);
    double loadedAt() const { return loadedAt_; }
    bool refreshing() const { return refreshing_; }
    bool busy() const { return busy_; }
    const std::optional<std::string>& error() const { return error_; }
    const std::optional<std::string>& notice() const { return notice_; }
    const std::optional<std::string>& preview() const { return preview_; }
    // The page drops these one at a time: a slot tab the preview line,
    // "Discard changes" the notice.
    void clearNotice();
    void clearPreview();

    // The slot edited and previewed: "setter" or "closer".
    const std::string& slot() const { return slot_; }
    void setSlot(std::string slot);
    // The lead source and opening message a preview asks about.
    const std::string& source() const { return source_; }
    void setSource(std::string source);
    const std::string& opening() const { return opening_; }
    void setOpening(std::string opening);

    // A snapshot is loaded and the draft differs from its policy.
    bool dirty() const;
    // The draft's setter plan for the slot "setter", its closer plan otherwise.
    const AssignmentPlan& plan() const;
    // Stores the plan there; clears the notice and the preview, even when the
    // plan is unchanged.
    void setPlan(AssignmentPlan plan);
    // The first teammate of the snapshot with this id.
    std::optional<AssignmentPerson> person(const std::string& id) const;
    // The draft as the JSON object sent; throws when it cannot be encoded.
    nlohmann::json payload() const;

    // Runs "load", "save" or "preview"; the outcome lands in the fields above.
    void request(const std::string& action);
    void load() { request("load"); }
    void save() { request("save"); }
    // The "preview" action; `preview()` is its result line.
    void previewDraft() { request("preview"); }

    // Any field above changed.
    [[nodiscard]] Subscription observe(std::function<void()> changed) const;

    // Tests only: forgets the snapshot remembered for the process.
    static void forgetRemembered();

private:
    static std::string identity();
    const Clock& clock() const;
    void adopt(AssignmentSnapshot snapshot, double at);
    void reconcile();
    void land(const std::string& action, const std::string& key, const AssignmentPolicy& before,
              std::optional<nlohmann::json> reply, std::optional<std::string> failure);
    void changed() { changed_.notify(); }

    Env env_;
    std::string scope_;
    double loadedAt_ = kDistantPast;
    bool refreshing_ = false;
    std::optional<AssignmentSnapshot> snapshot_;
    AssignmentPolicy draft_;
    bool busy_ = false;
    std::optional<std::string> error_;
    std::optional<std::string> notice_;
    std::optional<std::string> preview_;
    std::string slot_ = "setter";
    std::string source_ = "dm";
    std::string opening_;
    mutable Subscribers<> changed_;
    PostGuard alive_;
};

}  // namespace tavik
