#pragma once
// The state behind one row of suggested replies above a conversation's
// composer: the assistant's latest drafts, the fetch under way, the kind
// whose preview is open, and how a draft reaches the composer's message.
//
// Drafts are fetched on demand only, all kinds in one request. Only one
// fetch runs at a time; each fetch and each `clear` draws a new request id,
// and an answer is applied only while its id is still the current one (and
// the model still exists), so a late answer after a clear, a signal request
// or a change of conversation changes nothing.
//
// The row also answers "tavik.inbox.draftReply" from other rooms: for this
// lead (or with no person named) it opens the preview of the asked kind, with
// fresh drafts aimed at the signal when the signal has a suggested action.
//
// Main thread only. The composer model must outlive this one.
#include "core/leads/lead_env.h"
#include "core/leads/reply_drafts.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"
#include "core/util/subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class ComposerModel;

class ReplyDraftModel {
public:
    static constexpr const char* kWorkingText = "Reading the conversation\u2026";
    static constexpr const char* kFailedText = "Tavik couldn\u2019t prepare a reply. Your message is safe.";
    static constexpr const char* kNoneText = "There isn\u2019t a suggestion for this approach yet.";

    struct Env {
        // Runs the blocking fetch off the main thread; null: a thread of its own.
        std::function<void(std::function<void()>)> runTask;
        // The store privacy is read from; none: the workspace's.
        std::optional<LeadEnv> leads;
    };

    // What the open preview shows, in the order the conditions are tested.
    enum class Panel {
        closed,   // no kind picked
        working,  // a fetch is out
        draft,    // the picked kind's draft
        failed,   // the last fetch brought nothing
        none,     // drafts came, none of the picked kind
    };

    ReplyDraftModel(std::string personId, std::string threadId, ComposerModel& composer, Env env = {});
    // Leaving a conversation the composer no longer shows forgets the
    // suggestion taken into its message.
    ~ReplyDraftModel();
    ReplyDraftModel(const ReplyDraftModel&) = delete;
    ReplyDraftModel& operator=(const ReplyDraftModel&) = delete;

    const std::string& personId() const { return personId_; }
    const std::string& threadId() const { return threadId_; }

    const Observed<std::optional<ReplyDrafts::Result>>& result() const { return result_; }
    const Observed<bool>& working() const { return working_; }
    const Observed<bool>& failed() const { return failed_; }
    const Observed<std::optional<ReplyKind>>& picked() const { return picked_; }
    // Any of the above changed (once per change of each).
    [[nodiscard]] Subscription observe(std::function<void()> changed) const;

    // Starts a fetch for this row's lead unless one is out.
    void run(const std::optional<std::string>& signal = std::nullopt);
    // Forgets the drafts and the fetch state; an answer on its way is dropped.
    void clear();

    // A chip: closes its own open preview, shows a draft already here, or fetches.
    void select(ReplyKind kind);
    // The refresh chip: fresh drafts, the preview of direct answers opened if none is.
    void refresh();
    void tryAgain() { run(); }
    void close();
    // Puts the open preview's draft into the composer's message (after the
    // user's own text when there is any), then closes the preview.
    void insert();
    // Another conversation under the same row.
    void showConversation(std::string personId, std::string threadId);

    Panel panel() const;
    // The picked kind's draft while the preview shows one.
    std::optional<ReplyDraft> shownDraft() const;
    // The composer's message holds more than white space.
    bool hasDraft() const;

    // The states a chip draws.
    bool chipSelected(ReplyKind kind) const { return picked_.get() == kind; }
    bool chipWorking(ReplyKind kind) const { return working_.get() && chipSelected(kind); }
    bool chipWarn(ReplyKind kind) const;
    // The refresh chip is there while drafts are, and greyed while a fetch is out.
    bool refreshShown() const { return result_.get().has_value(); }
    bool refreshEnabled() const { return !working_.get(); }

    // The request of another room, as the notification's user info carries it.
    void answerRequest(const std::map<std::string, std::string>& info);

private:
    void notify();

    std::string personId_;
    std::string threadId_;
    ComposerModel& composer_;
    Env env_;

    Observed<std::optional<ReplyDrafts::Result>> result_;
    Observed<bool> working_{false};
    Observed<bool> failed_{false};
    Observed<std::optional<ReplyKind>> picked_;
    std::uint64_t requestId_ = 0;

    mutable Subscribers<> changed_;
    std::vector<Subscription> watch_;
    Subscription request_;
    PostGuard alive_;
};

}  // namespace tavik
