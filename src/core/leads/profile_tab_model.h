#pragma once
// The state behind a lead's profile tab: the contact record and the stored
// conversation read, which read sections are unfolded, and the right/wrong
// marks the user gave the read's items.
//
// A load is keyed by the person id and the host's revision; it runs off the
// main thread and its answer is dropped when a newer load overtook it or
// another account signed in meanwhile. A private or archived conversation
// loads no read. The unfolded sections are seeded once per lead, from the
// first read that loads, and emptied when the tab moves to another lead.
//
// Main thread only.
#include "core/leads/chat_summary.h"
#include "core/leads/lead_env.h"
#include "core/leads/profile_query.h"
#include "core/messaging/corrections.h"
#include "core/messaging/thread_row_model.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

class ProfileTabModel {
public:
    static constexpr const char* kQuotes = "quotes";
    static constexpr const char* kQuestions = "questions";

    struct Env {
        // Runs the blocking load off the main thread; null: a thread of its own.
        std::function<void(std::function<void()>)> runTask;
        // The store read and written, and the clock corrections are stamped
        // with; none: the workspace's.
        std::optional<LeadEnv> leads;
    };

    explicit ProfileTabModel(Env env = {});
    ~ProfileTabModel();
    ProfileTabModel(const ProfileTabModel&) = delete;
    ProfileTabModel& operator=(const ProfileTabModel&) = delete;

    // Shows the row's lead at the host's revision: a new key starts a load
    // (the one out is dropped); another lead also empties the unfolded set.
    void show(const ThreadRowModel& row, std::int64_t revision);

    const ThreadRowModel& thread() const { return row_; }
    const std::string& personId() const { return row_.id; }
    // The person id, "#" and the revision; empty before the first `show`.
    const std::string& key() const { return key_; }

    // The empty profile until a load lands (and when the lead has no row).
    const PersonProfile& person() const { return person_; }
    const std::optional<ChatSummary>& chat() const { return chat_; }
    // A load has landed for the current lead.
    bool loaded() const { return loaded_; }
    // Replaces the read (a fresh read from the engine).
    void setChat(std::optional<ChatSummary> chat);

    const std::set<std::string>& open() const { return open_; }
    bool isOpen(const std::string& key) const { return open_.count(key) > 0; }
    void toggle(const std::string& key);

    // The private card replaces the read: a private or archived conversation.
    bool isPrivate() const { return row_.isPrivate || row_.archived; }
    // The business started the conversation (see `outboundOrigin`).
    bool isOutbound() const { return outboundOrigin(row_.tags); }
    // The handle cell: "@" and the bare handle, or empty.
    std::string handleText() const { return handleText(person_.handle); }

    // The verdict given to items of this text, if any.
    std::optional<Corrections::Verdict> marked(const std::string& text) const;
    // Records the correction by the current member; the item counts as
    // marked only when it was written, else the failure goes to the health
    // log and the menu offers both verdicts again. Answers whether it was.
    bool mark(Corrections::Subject subject, const std::string& text, Corrections::Verdict verdict);

    // A slot menu saved a change: the contact record is read again now, on
    // this thread; a failed read keeps what is shown.
    void reloadPerson();

    // Anything above changed.
    [[nodiscard]] Subscription observe(std::function<void()> changed) const;

    // A tag with the id "tag_origin_outbound", or the facet "origin" (exact)
    // with a label that trimmed and lower-cased is "outbound".
    static bool outboundOrigin(const std::vector<ThreadTag>& tags);
    static std::string handleText(const std::string& handle);

private:
    LeadEnv leads() const;
    void land(std::uint64_t generation, const std::string& identity, PersonProfile person,
              std::optional<ChatSummary> chat);

    Env env_;
    ThreadRowModel row_;
    std::string key_;
    PersonProfile person_;
    std::optional<ChatSummary> chat_;
    bool loaded_ = false;
    std::set<std::string> open_;
    bool openSeeded_ = false;
    std::map<std::string, Corrections::Verdict> marked_;
    std::uint64_t generation_ = 0;
    mutable Subscribers<> changed_;
    PostGuard alive_;
};

}  // namespace tavik
