#include "ui/design/lazy_rows_model.h"

#include <algorithm>
#include <limits>

namespace tavik {

namespace {
std::vector<std::string>& traceLines() {
    static std::vector<std::string> lines;
    return lines;
}
}  // namespace

void LazyRowsTrace::note(const std::optional<std::string>& listID, const std::string& message) {
    auto& lines = traceLines();
    if (lines.size() >= kLimit) return;
    lines.push_back(listID.value_or("-") + ": " + message);
}

std::vector<std::string> LazyRowsTrace::lines() { return traceLines(); }
void LazyRowsTrace::reset() { traceLines().clear(); }

LazyRowsModel::LazyRowsModel(Config config, DelayScheduler& scheduler)
    : config_(std::move(config)), scheduler_(scheduler), alive_(std::make_shared<bool>(true)) {}

LazyRowsModel::~LazyRowsModel() { *alive_ = false; }

int LazyRowsModel::more(int shownCount) const { return std::max(0, count_ - shownCount); }

int LazyRowsModel::revealedCount() const {
    if (config_.recycles) return count_;
    const int first = std::min(config_.page, kFirstFrameCap);
    const bool sameList = config_.listID == presentedListID_;
    const int want = (sameList && shown_ != 0) ? shown_ : first;
    return std::clamp(want, 0, count_);
}

int LazyRowsModel::remaining() const { return more(revealedCount()); }

void LazyRowsModel::note(const std::string& message) const { LazyRowsTrace::note(config_.listID, message); }

void LazyRowsModel::setShown(int value) {
    if (value == shown_) return;
    shown_ = value;
    if (onShown) onShown(shown_);
    if (changed) changed();
}

void LazyRowsModel::appear() {
    appeared_ = true;
    if (config_.recycles) {
        if (onShown) onShown(count_);
        if (changed) changed();
        return;
    }
    note("appeared shown=" + std::to_string(shown_) + " of " + std::to_string(count_));
    presentedListID_ = config_.listID;
    if (shown_ == 0) reveal(std::min(config_.page, count_));
    if (changed) changed();
}

void LazyRowsModel::setItemCount(int count) {
    count = std::max(0, count);
    const int old = count_;
    if (count == old) return;
    count_ = count;
    if (config_.recycles) {
        if (onShown) onShown(count_);
        if (changed) changed();
        return;
    }
    if (!appeared_) {
        if (changed) changed();
        return;
    }
    if (!config_.listID) {
        setShown(0);
    } else if (count > old && shown_ != 0) {
        setShown(std::min(shown_ + std::min(config_.page, count - old), count));
        note("grew " + std::to_string(old) + "->" + std::to_string(count) + " shown=" + std::to_string(shown_));
    } else if (count > old) {
        note("first rows " + std::to_string(old) + "->" + std::to_string(count));
        reveal(std::min(config_.page, count));
    }
    // A shrink changes nothing: the revealed rows are simply all items.
    if (changed) changed();
}

void LazyRowsModel::setListID(const std::optional<std::string>& id) {
    if (id == config_.listID) return;
    config_.listID = id;
    if (config_.recycles || !appeared_) {
        if (changed) changed();
        return;
    }
    note("listID changed");
    presentedListID_ = config_.listID;
    setShown(0);
    reveal(std::min(config_.page, count_));
    if (changed) changed();
}

void LazyRowsModel::valveReleased() {
    if (config_.recycles) return;
    // Back to the first page; the next page waits for the sentinel, so a
    // reveal still under way stops here too.
    ++revealToken_;
    setShown(0);
    if (changed) changed();
}

void LazyRowsModel::sentinelFired() {
    if (config_.recycles) return;
    note("sentinel reached shown=" + std::to_string(shown_) + " of " + std::to_string(count_));
    const int target = shown_ != 0 ? shown_ + config_.page : 2 * config_.page;
    reveal(std::min(target, count_));
}

void LazyRowsModel::reveal(int target) {
    note("reveal to " + std::to_string(target) + " from " + std::to_string(shown_));
    ++revealToken_;
    step(target, revealToken_);
}

void LazyRowsModel::step(int target, int token) {
    if (token != revealToken_) return;  // a newer reveal took over
    const int base = std::max(shown_, std::min(config_.page, kFirstFrameCap));
    const int next = base + kBatch;
    setShown(std::min(next, target));
    if (next < target) {
        std::weak_ptr<bool> alive = alive_;
        scheduler_.after(kBatchInterval, [this, alive, target, token] {
            if (auto a = alive.lock(); a && *a) step(target, token);
        });
    }
}

SentinelTrigger::SentinelTrigger(bool hasSpace, double height, std::function<void()> fire, DelayScheduler& scheduler)
    : hasSpace_(hasSpace),
      height_(height),
      fire_(std::move(fire)),
      scheduler_(scheduler),
      alive_(std::make_shared<bool>(true)),
      lastY_(std::numeric_limits<double>::infinity()) {}

SentinelTrigger::~SentinelTrigger() { *alive_ = false; }

void SentinelTrigger::appeared() {
    if (hasSpace_) return;
    std::weak_ptr<bool> alive = alive_;
    scheduler_.after(kSettle, [this, alive] {
        if (auto a = alive.lock(); a && *a && fire_) fire_();
    });
}

void SentinelTrigger::measured(double minY, double frameHeight) {
    if (!hasSpace_) return;
    if (!(frameHeight > 0)) return;
    lastY_ = minY;
    if (minY < height_) {
        // Fire only if the footer is still inside the viewport once things settle.
        std::weak_ptr<bool> alive = alive_;
        scheduler_.after(kSettle, [this, alive] {
            if (auto a = alive.lock(); a && *a && lastY_ < height_ && fire_) fire_();
        });
    }
}

}  // namespace tavik
