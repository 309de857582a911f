#include "core/board/step_card_hits.h"

#include <map>
#include <mutex>

namespace tavik {

namespace {

struct Table {
    std::mutex lock;
    std::map<std::string, std::vector<CardHit>, std::less<>> rows;
};

Table& table() {
    static Table t;
    return t;
}

// Left and top edges inside, right and bottom edges outside.
bool contains(const CardRect& r, double x, double y) {
    const double s = StepCardHits::slop;
    return x >= r.x - s && x < r.x + r.w + s && y >= r.y - s && y < r.y + r.h + s;
}

}  // namespace

void StepCardHits::set(const std::string& cardId, std::vector<CardHit> hits) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    t.rows.insert_or_assign(cardId, std::move(hits));
}

std::vector<CardHit> StepCardHits::all(const std::string& cardId) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.rows.find(cardId);
    return it == t.rows.end() ? std::vector<CardHit>{} : it->second;
}

std::optional<std::string> StepCardHits::hit(const std::string& cardId, double x, double y) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.rows.find(cardId);
    if (it == t.rows.end()) return std::nullopt;
    // Last recorded is drawn on top, so it answers first.
    for (auto h = it->second.rbegin(); h != it->second.rend(); ++h)
        if (contains(h->rect, x, y)) return h->key;
    return std::nullopt;
}

void StepCardHits::forget(const std::string& cardId) {
    auto& t = table();
    std::lock_guard guard(t.lock);
    t.rows.erase(cardId);
}

}  // namespace tavik
