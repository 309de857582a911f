#pragma once
// The one way to be told of a change. A source keeps its listeners in a
// `Subscribers` list; whoever listens holds the `Subscription` that adding
// returned, and the listening ends when that token is cancelled, reset or
// destroyed.
//
// The list lives in shared state that the token reaches only through a weak
// reference, so a token may outlive its source. Cancelling waits for a call of
// its callback that is running on another thread, so once `cancel` returns the
// callback's captures may go; cancelling from inside the callback itself (on
// the thread running it) does not wait. A callback must therefore never wait
// for a thread that may be cancelling it. Any thread may add, notify and
// cancel; callbacks of one list may run on several threads at once.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavik {

namespace detail {
class SubscriberList;
}  // namespace detail

class Subscription {
public:
    Subscription() = default;
    ~Subscription() { cancel(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Ends the listening; nothing happens when it has ended already or the
    // source is gone.
    void cancel();
    void reset() { cancel(); }
    // True until cancelled or moved from (the source may still be gone).
    explicit operator bool() const { return id_ != 0; }

private:
    friend class detail::SubscriberList;
    Subscription(std::weak_ptr<detail::SubscriberList> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}

    std::weak_ptr<detail::SubscriberList> list_;
    std::uint64_t id_ = 0;
};

namespace detail {

// What every Subscribers list shares, whatever its callbacks take.
class SubscriberList : public std::enable_shared_from_this<SubscriberList> {
public:
    struct Entry {
        virtual ~Entry() = default;
        std::uint64_t id = 0;
        std::mutex mutex;
        std::condition_variable idle;
        bool live = true;
        int running = 0;
    };

    // Brackets one call of the entry's callback; `enter` is false once the
    // entry has ended.
    static bool enter(Entry& entry);
    static void leave(Entry& entry);

    Subscription add(std::shared_ptr<Entry> entry);
    void remove(std::uint64_t id);
    void clear();
    bool empty() const;
    // The entries as they stand now, in the order they were added.
    std::vector<std::shared_ptr<Entry>> snapshot() const;

private:
    static void end(Entry& entry);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::uint64_t next_ = 1;
};

}  // namespace detail

// The listeners of one source, told in the order they subscribed. A callback
// added or cancelled while a notification is under way is not told by it.
template <typename... Args>
class Subscribers {
public:
    using Callback = std::function<void(Args...)>;

    Subscribers() = default;
    Subscribers(const Subscribers&) = delete;
    Subscribers& operator=(const Subscribers&) = delete;

    [[nodiscard]] Subscription add(Callback callback) {
        auto entry = std::make_shared<Entry>();
        entry->callback = std::move(callback);
        return list_->add(std::move(entry));
    }

    // Calls every live callback on this thread.
    void notify(Args... args) const {
        for (const auto& base : list_->snapshot()) {
            auto& entry = static_cast<Entry&>(*base);
            if (!entry.callback || !detail::SubscriberList::enter(entry)) continue;
            struct Leave {
                Entry& entry;
                ~Leave() { detail::SubscriberList::leave(entry); }
            } leave{entry};
            entry.callback(args...);
        }
    }

    bool empty() const { return list_->empty(); }
    // Ends every subscription; their tokens then do nothing.
    void clear() { list_->clear(); }

private:
    struct Entry : detail::SubscriberList::Entry {
        Callback callback;
    };

    std::shared_ptr<detail::SubscriberList> list_ = std::make_shared<detail::SubscriberList>();
};

}  // namespace tavik
