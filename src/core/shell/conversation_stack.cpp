#include "core/shell/conversation_stack.h"

#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"

#include <algorithm>

namespace tavik {

InboxWorldLayout InboxWorldLayout::of(double width) {
    InboxWorldLayout layout;
    layout.panel = width < 1250 ? 310 : 340;
    layout.list = std::clamp(width * 0.25, 260.0, 340.0);
    return layout;
}

ConversationStack::ConversationStack(Env env) : env_(std::move(env)) {}

void ConversationStack::keep(const std::optional<std::string>& key) {
    cancelPrefill();
    if (!key) return;
    const std::string k = *key;
    if (ThreadRowRef row = env_.selectedRow ? env_.selectedRow() : nullptr; row && row->id == k) lastRow_[k] = row;
    usedAt_[k] = env_.clock.now();
    const bool added = std::find(kept_.begin(), kept_.end(), k) == kept_.end();
    if (added) kept_.push_back(k);
    const std::size_t before = kept_.size();
    trim({k});
    if (added || kept_.size() != before) changed_.notify();

    const std::uint64_t generation = ++prefillGeneration_;
    prefillPending_ = true;
    env_.scheduler.after(kPrefillDelay, [this, alive = std::weak_ptr<bool>(alive_), generation, k] {
        if (alive.expired() || generation != prefillGeneration_) return;
        prefillPending_ = false;
        prefill(k);
    });
}

void ConversationStack::cancelPrefill() {
    ++prefillGeneration_;
    prefillPending_ = false;
}

void ConversationStack::prefill(const std::string& key) {
    // Skipped for good when the user moved on or is busy: it is not retried.
    if (!env_.selected || env_.selected() != key) return;
    if (env_.busy && env_.busy()) return;
    const std::vector<ThreadRowRef>& rows = env_.rows();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const ThreadRowRef& r) { return r->id == key; });
    if (at == rows.end() || std::next(at) == rows.end()) return;
    const ThreadRowRef& next = *std::next(at);
    if (std::find(kept_.begin(), kept_.end(), next->id) != kept_.end()) return;
    lastRow_[next->id] = next;
    // One second older than the conversation on screen, so a trim drops it
    // first. Counted from that conversation's own last use: the clock has
    // moved on by the wait, and "now" less a second would make the
    // conversation nobody looked at outlive the one on screen.
    const auto shown = usedAt_.find(key);
    usedAt_[next->id] = (shown == usedAt_.end() ? env_.clock.now() : shown->second) - 1;
    kept_.push_back(next->id);
    trim({key, next->id});
    changed_.notify();
}

void ConversationStack::trim(const std::set<std::string>& sparing) {
    if (kept_.size() <= kBound) return;
    while (kept_.size() > kBound) {
        const std::string* oldest = nullptr;
        double oldestAt = 0;
        for (const std::string& k : kept_) {
            if (sparing.count(k)) continue;
            const auto used = usedAt_.find(k);
            const double at = used == usedAt_.end() ? 0 : used->second;
            // Strictly smaller only: among equal times the earliest kept goes.
            if (!oldest || at < oldestAt) {
                oldest = &k;
                oldestAt = at;
            }
        }
        if (!oldest) return;
        drop(std::string(*oldest));
    }
}

void ConversationStack::drop(const std::string& key) {
    kept_.erase(std::remove(kept_.begin(), kept_.end(), key), kept_.end());
    usedAt_.erase(key);
    lastRow_.erase(key);
}

void ConversationStack::relieve() {
    cancelPrefill();
    const std::optional<std::string> selected = env_.selected ? env_.selected() : std::nullopt;
    const std::size_t before = kept_.size();
    std::vector<std::string> dropped;
    for (const std::string& k : kept_)
        if (k != selected) dropped.push_back(k);
    for (const std::string& k : dropped) drop(k);
    if (kept_.size() != before) changed_.notify();
}

std::vector<std::string> ConversationStack::stack() const {
    const std::optional<std::string> selected = env_.selected ? env_.selected() : std::nullopt;
    if (!selected || std::find(kept_.begin(), kept_.end(), *selected) != kept_.end()) return kept_;
    std::vector<std::string> keys;
    keys.reserve(kept_.size() + 1);
    keys.push_back(*selected);
    keys.insert(keys.end(), kept_.begin(), kept_.end());
    return keys;
}

ThreadRowRef ConversationStack::lastRow(const std::string& key) const {
    const auto it = lastRow_.find(key);
    return it == lastRow_.end() ? nullptr : it->second;
}

void ConversationStack::noteShown(const ThreadRowRef& row) {
    if (row && usedAt_.count(row->id)) lastRow_[row->id] = row;
}

}  // namespace tavik
