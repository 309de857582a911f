#pragma once
// Which conversations the inbox world keeps built. Up to six recent
// conversations stay mounted, each with its lead panel, and only the selected
// one shows, so switching back to one of them flips visibility instead of
// building it again. The stack is kept in order of first use and trimmed by
// least recent use; while the user rests on a conversation it mounts the
// next one of the list in advance; under memory pressure it collapses to the
// selected conversation.
//
// Main thread only. The pre-fill waits on the injected scheduler; last-use
// times come from the injected clock (seconds since 1970).
#include "core/messaging/thread_row_model.h"
#include "core/util/subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class DelayScheduler;

// The widths of the inbox world's side cards for the width it has.
struct InboxWorldLayout {
    double list = 0;
    double panel = 0;
    static InboxWorldLayout of(double width);
};

class ConversationStack {
public:
    static constexpr std::size_t kBound = 6;
    static constexpr double kPrefillDelay = 1.5;

    struct Env {
        DelayScheduler& scheduler;
        const Clock& clock;
        // The selected conversation's key, and its row while the model has it.
        std::function<std::optional<std::string>()> selected;
        std::function<ThreadRowRef()> selectedRow;
        // The inbox's rows in display order.
        std::function<const std::vector<ThreadRowRef>&()> rows;
        // Whether the user is scrolling or moving the pointer right now.
        std::function<bool()> busy;
    };

    explicit ConversationStack(Env env);
    ConversationStack(const ConversationStack&) = delete;
    ConversationStack& operator=(const ConversationStack&) = delete;

    // Makes `key` the most recently used member and schedules the pre-fill
    // of the conversation after it. None: only cancels a pending pre-fill.
    void keep(const std::optional<std::string>& key);
    // Drops least recently used entries not in `sparing` until six remain
    // (or only spared entries are left).
    void trim(const std::set<std::string>& sparing);
    // Memory pressure: only the selected conversation stays.
    void relieve();
    // The pending pre-fill, if any, will not run.
    void cancelPrefill();
    bool prefillPending() const { return prefillPending_; }

    // The keys to mount, in order: the selected key first when it is not
    // kept yet, then `kept`.
    std::vector<std::string> stack() const;
    const std::vector<std::string>& kept() const { return kept_; }
    const std::map<std::string, double>& usedAt() const { return usedAt_; }
    // The row a parked conversation shows: its snapshot, or null.
    ThreadRowRef lastRow(const std::string& key) const;
    // The selected conversation showed `row` (the live row): its snapshot
    // follows, so parking it later shows what it last showed.
    void noteShown(const ThreadRowRef& row);

    // The stack changed (a key was added or dropped).
    Subscribers<>& changed() { return changed_; }

private:
    void prefill(const std::string& key);
    void drop(const std::string& key);

    Env env_;
    std::vector<std::string> kept_;
    std::map<std::string, double> usedAt_;
    std::map<std::string, ThreadRowRef> lastRow_;
    std::uint64_t prefillGeneration_ = 0;
    bool prefillPending_ = false;
    Subscribers<> changed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavik
