#pragma once
// A memory cache of decoded pictures bounded by a total cost (decoded bytes)
// and a number of entries: storing past either limit evicts the entries used
// least recently. Safe for use from any thread.
#include "ui/design/art_picture.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavik {

class ArtCostCache {
public:
    ArtCostCache(std::size_t costLimit, std::size_t countLimit) : costLimit_(costLimit), countLimit_(countLimit) {}

    std::optional<ArtPicture> get(const std::string& key);
    void put(const std::string& key, ArtPicture picture, std::size_t cost);
    void remove(const std::string& key);
    void clear();

    std::size_t count() const;
    std::size_t totalCost() const;

private:
    struct Entry {
        std::string key;
        ArtPicture picture;
        std::size_t cost;
    };
    void evictLocked();

    const std::size_t costLimit_;
    const std::size_t countLimit_;
    mutable std::mutex mutex_;
    std::list<Entry> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
    std::size_t total_ = 0;
};

}  // namespace tavik
