#include "core/util/subscription.h"

#include <algorithm>

namespace tavik {

Subscription::Subscription(Subscription&& other) noexcept
    : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        list_ = std::move(other.list_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void Subscription::cancel() {
    const auto id = std::exchange(id_, 0);
    auto list = std::exchange(list_, {}).lock();
    if (id != 0 && list) list->remove(id);
}

namespace detail {
namespace {
// The entries whose callbacks this thread is running, innermost last: an entry
// ended from inside its own callback must not wait for that call.
thread_local std::vector<const SubscriberList::Entry*> tRunning;
}  // namespace

Subscription SubscriberList::add(std::shared_ptr<Entry> entry) {
    std::lock_guard lock(mutex_);
    entry->id = next_++;
    entries_.push_back(entry);
    return Subscription(weak_from_this(), entry->id);
}

void SubscriberList::remove(std::uint64_t id) {
    std::shared_ptr<Entry> gone;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == id; });
        if (it == entries_.end()) return;
        gone = std::move(*it);
        entries_.erase(it);
    }
    // Outside the list's lock: a notification holding the entry must not
    // wait on us while we wait on it.
    end(*gone);
}

void SubscriberList::clear() {
    std::vector<std::shared_ptr<Entry>> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(entries_);
    }
    for (auto& entry : gone) end(*entry);
}

bool SubscriberList::empty() const {
    std::lock_guard lock(mutex_);
    return entries_.empty();
}

std::vector<std::shared_ptr<SubscriberList::Entry>> SubscriberList::snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool SubscriberList::enter(Entry& entry) {
    {
        std::lock_guard lock(entry.mutex);
        if (!entry.live) return false;
        ++entry.running;
    }
    tRunning.push_back(&entry);
    return true;
}

void SubscriberList::leave(Entry& entry) {
    tRunning.pop_back();
    {
        std::lock_guard lock(entry.mutex);
        --entry.running;
    }
    entry.idle.notify_all();
}

void SubscriberList::end(Entry& entry) {
    const auto own = std::count(tRunning.begin(), tRunning.end(), &entry);
    std::unique_lock lock(entry.mutex);
    entry.live = false;
    entry.idle.wait(lock, [&] { return entry.running <= own; });
}

}  // namespace detail
}  // namespace tavik
