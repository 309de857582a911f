#include "core/messaging/transcript_model.h"

#include "core/store/tavik_db.h"
#include "core/team/actor.h"

#include <algorithm>
#include <mutex>

namespace tavik {
namespace {

std::mutex& prewarmLock() {
    static std::mutex lock;
    return lock;
}

TranscriptModel::Prewarm& prewarmSlot() {
    static TranscriptModel::Prewarm slot;
    return slot;
}

TranscriptModel::Prewarm installedPrewarm() {
    std::lock_guard lock(prewarmLock());
    return prewarmSlot();
}

}  // namespace

TranscriptModel::TranscriptModel(TavikDB& db, Identity identity, const TranscriptTimes& times)
    : db_(db),
      identity_(identity ? std::move(identity) : Identity([] { return Actor::accessIdentity(); })),
      times_(times) {}

TranscriptModel::~TranscriptModel() {
    token_.cancel();
    worker_.stop();
}

void TranscriptModel::installPrewarm(Prewarm prewarm) {
    std::lock_guard lock(prewarmLock());
    prewarmSlot() = std::move(prewarm);
}

Subscription TranscriptModel::observe(std::function<void()> changed) const { return changed_.add(std::move(changed)); }

void TranscriptModel::notifyChanged() { changed_.notify(); }

void TranscriptModel::background(std::function<void()> work) {
    ++inFlight_;
    worker_.async(std::move(work));
}

bool TranscriptModel::current(std::uint64_t gen, const std::string& thread, const std::string& identity) const {
    return loadGen_ == gen && watching_ && watching_->second == thread && identity_() == identity;
}

void TranscriptModel::load(const std::string& personId, const std::string& threadId) {
    watching_ = std::make_pair(personId, threadId);
    const std::uint64_t gen = ++loadGen_;
    const std::string identity = identity_();
    window_ = kPageSize;
    loadingOlder_ = false;
    bool changed = false;
    if (!loadedThread_ || *loadedThread_ != threadId) {
        changed |= items_.set({});
        changed |= lastOutboundId_.set(std::nullopt);
        changed |= olderMessages_.set(0);
    }
    changed |= isLoading_.set(true);
    if (changed) notifyChanged();

    background([this, gen, identity, personId, threadId] {
        auto page = TranscriptQuery::load(db_, personId, threadId, kPageSize, times_);
        ++pagesLoaded_;
        MainThread::post(guard_, [this, gen, identity, threadId, page = std::move(page)] {
            --inFlight_;
            if (!current(gen, threadId, identity)) {
                // Someone else signed in while this page was read: the answer
                // is not theirs, but the conversation is still the one to show,
                // so read it again for them instead of waiting forever.
                if (loadGen_ == gen && watching_ && watching_->second == threadId) {
                    const auto [person, thread] = *watching_;
                    load(person, thread);
                }
                return;
            }
            loadedThread_ = threadId;
            const bool shown = apply(page, true);
            const bool changed = isLoading_.set(false) || shown;
            if (changed) notifyChanged();
            drainRefresh();
            if (active_) startPrewarm(page.items);
        });
    });
}

void TranscriptModel::startPrewarm(const std::vector<TranscriptItem>& items) {
    Prewarm prewarm = installedPrewarm();
    if (!prewarm) return;
    const std::size_t from = items.size() > kPrewarmItems ? items.size() - kPrewarmItems : 0;
    std::vector<TranscriptItem> newest(items.begin() + static_cast<std::ptrdiff_t>(from), items.end());
    worker_.async([prewarm = std::move(prewarm), newest = std::move(newest)] {
        const auto wants = ThreadArt::wants(newest);
        if (!wants.empty()) prewarm(wants);
    });
}

bool TranscriptModel::apply(const TranscriptQuery::Page& page, bool scroll) {
    bool changed = olderMessages_.set(page.older);
    if (items_.get() == page.items) return changed;
    items_.set(page.items);
    std::optional<std::string> last;
    for (auto it = page.items.rbegin(); it != page.items.rend(); ++it) {
        if (const auto* m = it->message(); m && m->outbound) {
            last = m->id;
            break;
        }
    }
    lastOutboundId_.set(std::move(last));
    if (scroll) stamp_.set(stamp_.get() + 1);
    return true;
}

void TranscriptModel::loadOlder() {
    if (olderMessages_.get() <= 0 || isLoading_.get() || loadingOlder_ || !watching_) return;
    loadingOlder_ = true;
    const std::uint64_t gen = ++loadGen_;
    const std::string identity = identity_();
    const int next = window_ + kPageSize;
    const std::string personId = watching_->first, threadId = watching_->second;
    background([this, gen, identity, personId, threadId, next] {
        auto page = TranscriptQuery::load(db_, personId, threadId, next, times_);
        ++pagesLoaded_;
        MainThread::post(guard_, [this, gen, identity, threadId, next, page = std::move(page)] {
            --inFlight_;
            if (!current(gen, threadId, identity)) {
                if (loadGen_ == gen && watching_ && watching_->second == threadId) {
                    loadingOlder_ = false;
                    load(watching_->first, watching_->second);
                }
                return;
            }
            loadingOlder_ = false;
            window_ = next;
            if (apply(page, false)) notifyChanged();
            drainRefresh();
        });
    });
}

void TranscriptModel::watch(const std::string& personId, const std::string& threadId) {
    watching_ = std::make_pair(personId, threadId);
    if (token_) return;
    // Cancelling the registration waits for a running handler, so `this`
    // outlives every call.
    token_ = db_.observe([this](const std::vector<TavikDB::Change>& batch) {
        std::vector<std::string> threads, messages;
        for (const auto& change : batch) {
            if (change.table == "threads")
                threads.push_back(change.key);
            else if (change.table == "messages")
                messages.push_back(change.key);
        }
        if (threads.empty() && messages.empty()) return;
        MainThread::post(guard_, [this, threads = std::move(threads), messages = std::move(messages)]() mutable {
            enqueueRefresh(std::move(threads), std::move(messages));
        });
    });
}

void TranscriptModel::unwatch() {
    token_.cancel();
    watching_.reset();
    ++loadGen_;
    pendingThreads_.clear();
    pendingMessages_.clear();
    refreshAll_ = false;
}

void TranscriptModel::setActive(bool active) {
    if (!active) {
        active_ = false;
        return;
    }
    if (active_) return;
    active_ = true;
    if (stale_ && watching_) {
        stale_ = false;
        const auto [person, thread] = *watching_;
        load(person, thread);
    }
}

void TranscriptModel::enqueueRefresh(std::vector<std::string> threadKeys, std::vector<std::string> messageKeys) {
    if (!watching_) return;
    if (!refreshAll_) {
        if (pendingThreads_.size() + pendingMessages_.size() + threadKeys.size() + messageKeys.size() <=
            kMaxPendingKeys) {
            pendingThreads_.insert(threadKeys.begin(), threadKeys.end());
            pendingMessages_.insert(messageKeys.begin(), messageKeys.end());
        } else {
            refreshAll_ = true;
            pendingThreads_.clear();
            pendingMessages_.clear();
        }
    }
    drainRefresh();
}

void TranscriptModel::drainRefresh() {
    if (refreshRunning_ || isLoading_.get() || loadingOlder_ || !watching_) return;
    const std::string personId = watching_->first, threadId = watching_->second;
    const bool full = refreshAll_ || pendingThreads_.count(threadId) > 0;
    if (!full && pendingThreads_.empty() && pendingMessages_.empty()) return;
    std::vector<std::string> keys(pendingMessages_.begin(), pendingMessages_.end());
    pendingMessages_.clear();
    pendingThreads_.clear();
    refreshAll_ = false;
    refreshRunning_ = true;
    const std::uint64_t gen = loadGen_;
    const std::string identity = identity_();
    const int window = window_;
    const bool wasActive = active_;

    background([this, gen, identity, personId, threadId, window, wasActive, full, keys = std::move(keys)] {
        const bool touched = full || TranscriptQuery::touches(db_, threadId, keys);
        std::optional<TranscriptQuery::Page> page;
        if (touched && wasActive) {
            page = TranscriptQuery::load(db_, personId, threadId, window, times_);
            ++pagesLoaded_;
        }
        MainThread::post(guard_, [this, gen, identity, threadId, touched, page = std::move(page)] {
            --inFlight_;
            refreshRunning_ = false;
            if (touched && loadGen_ == gen && watching_ && watching_->second == threadId && identity_() != identity) {
                // Read for someone who is no longer signed in: read it afresh.
                const auto [person, thread] = *watching_;
                load(person, thread);
            } else if (touched && current(gen, threadId, identity)) {
                if (active_ && page) {
                    loadedThread_ = threadId;
                    const bool shown = apply(*page, true);
                    const bool changed = isLoading_.set(false) || shown;
                    if (changed) notifyChanged();
                } else {
                    stale_ = true;
                    if (active_) {
                        stale_ = false;
                        const auto [person, thread] = *watching_;
                        load(person, thread);
                    }
                }
            }
            drainRefresh();
        });
    });
}

}  // namespace tavik
