#include "ui/design/art_cost_cache.h"

namespace tavik {

std::optional<ArtPicture> ArtCostCache::get(const std::string& key) {
    std::lock_guard guard(mutex_);
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return std::nullopt;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->picture;
}

void ArtCostCache::put(const std::string& key, ArtPicture picture, std::size_t cost) {
    std::lock_guard guard(mutex_);
    if (auto it = byKey_.find(key); it != byKey_.end()) {
        total_ -= it->second->cost;
        recent_.erase(it->second);
        byKey_.erase(it);
    }
    recent_.push_front(Entry{key, std::move(picture), cost});
    byKey_[key] = recent_.begin();
    total_ += cost;
    evictLocked();
}

void ArtCostCache::evictLocked() {
    // The newest entry stays even when it alone passes the cost limit.
    while (recent_.size() > 1 && (total_ > costLimit_ || recent_.size() > countLimit_)) {
        total_ -= recent_.back().cost;
        byKey_.erase(recent_.back().key);
        recent_.pop_back();
    }
}

void ArtCostCache::remove(const std::string& key) {
    std::lock_guard guard(mutex_);
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return;
    total_ -= it->second->cost;
    recent_.erase(it->second);
    byKey_.erase(it);
}

void ArtCostCache::clear() {
    std::lock_guard guard(mutex_);
    recent_.clear();
    byKey_.clear();
    total_ = 0;
}

std::size_t ArtCostCache::count() const {
    std::lock_guard guard(mutex_);
    return recent_.size();
}

std::size_t ArtCostCache::totalCost() const {
    std::lock_guard guard(mutex_);
    return total_;
}

}  // namespace tavik
